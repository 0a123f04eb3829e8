// The HTTP answer reader: status line, headers, and a body framed by length, chunks or close.
#include "platform/net/http_answer_reader.h"

#include <QList>

namespace qv {

namespace {

bool allDigits(const QByteArray& s, bool hex) {
    if (s.isEmpty()) return false;
    for (const char c : s) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && hexLetter)) return false;
    }
    return true;
}

}  // namespace

HttpAnswerReader::State HttpAnswerReader::feed(const QByteArray& bytes) {
    if (state_ != State::NeedMore) return state_;
    in_ += bytes;
    parse(false);
    // What waits in the buffer is never more than one answer's worth.
    if (state_ == State::NeedMore && in_.size() > kMaxBodyBytes + 2 * kMaxHeaderBytes + 16) return fail();
    return state_;
}

HttpAnswerReader::State HttpAnswerReader::close() {
    if (state_ != State::NeedMore) return state_;
    parse(true);
    if (state_ == State::NeedMore) return fail();  // the connection closed before the whole answer came
    return state_;
}

HttpAnswerReader::State HttpAnswerReader::parse(bool closed) {
    for (;;) {
        if (status_ != 0) break;
        const qsizetype end = in_.indexOf("\r\n\r\n");
        if (end < 0) {
            // Up to three bytes of the blank line may be in: only more than that proves the
            // head too long, so the limit holds alike for any cut of the bytes.
            if (in_.size() > kMaxHeaderBytes + 3) return fail();
            return state_;
        }
        if (end > kMaxHeaderBytes) return fail();
        if (!readHead(in_.left(end))) return fail();
        in_.remove(0, end + 4);
        if (status_ >= 100 && status_ < 200) status_ = 0;  // an interim answer: the real one follows
    }
    QByteArray body;
    if (chunked_) {
        // Whole chunks leave the buffer as they are read, so every byte is looked at once
        // however finely a server cuts its answer.
        qsizetype pos = 0;
        bool last = false;
        for (;;) {
            const qsizetype lineEnd = in_.indexOf("\r\n", pos);
            if (lineEnd < 0) {
                if (in_.size() - pos > kMaxHeaderBytes + 1) return fail();  // no chunk line is that long
                break;
            }
            if (lineEnd - pos > kMaxHeaderBytes) return fail();
            QByteArray sizeText = in_.mid(pos, lineEnd - pos);
            if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
            while (sizeText.endsWith(' ') || sizeText.endsWith('\t')) sizeText.chop(1);
            // Hex digits only: no sign, blank or "0x" in front.
            while (sizeText.size() > 1 && sizeText.startsWith('0')) sizeText.remove(0, 1);
            if (!allDigits(sizeText, true) || sizeText.size() > 8) return fail();
            const qlonglong size = sizeText.toLongLong(nullptr, 16);
            if (size > kMaxBodyBytes) return fail();
            if (size == 0) {  // trailers are not read
                last = true;
                break;
            }
            if (in_.size() < lineEnd + 2 + size + 2) break;
            if (in_.mid(lineEnd + 2 + size, 2) != "\r\n") return fail();  // the framing is lost
            body_ += in_.mid(lineEnd + 2, size);
            if (body_.size() > kMaxBodyBytes) return fail();
            pos = lineEnd + 2 + size + 2;
        }
        in_.remove(0, pos);
        if (!last) return state_;
        body = std::move(body_);
    } else if (length_ >= 0) {
        if (in_.size() < length_) return state_;
        body = in_.left(length_);
    } else {
        if (!closed) {
            if (in_.size() > kMaxBodyBytes) return fail();
            return state_;  // the answer runs to the end of the connection
        }
        body = in_;
    }
    response_.status = status_;
    response_.ok = status_ >= 200 && status_ < 300;
    if (response_.ok) response_.body = std::move(body);
    in_.clear();
    return state_ = State::Done;
}

bool HttpAnswerReader::readHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.first().trimmed();
    if (!statusLine.startsWith("HTTP/1.")) return false;
    const QList<QByteArray> parts = statusLine.split(' ');
    if (parts.size() < 2 || !allDigits(parts[1], false) || parts[1].size() != 3) return false;
    status_ = parts[1].toInt();
    if (status_ < 100) return false;
    length_ = -1;
    chunked_ = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) return false;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length") {
            if (!allDigits(value, false) || value.size() > 12) return false;
            const qlonglong n = value.toLongLong();
            if (n > kMaxBodyBytes) return false;
            if (length_ >= 0 && length_ != n) return false;  // two lengths: no telling where it ends
            length_ = qsizetype(n);
        } else if (name == "transfer-encoding") {
            chunked_ = value.toLower().endsWith("chunked");
        }
    }
    if (status_ == 204 || status_ == 304) length_ = 0;
    return true;
}

}  // namespace qv
