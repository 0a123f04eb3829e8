// Reading requests and writing answers on the development servers' sockets.
#include "tools/lib/http_wire.h"

#include <QList>

namespace quorvel::dev {

// The first header of that name wins, compared without regard to case. An absent header gives
// nullopt, while one sent empty gives an empty value.
std::optional<QByteArray> WireRequest::header(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

bool WireRequest::keepAlive() const {
    const auto c = header("Connection");
    return !(c && c->trimmed().compare("close", Qt::CaseInsensitive) == 0);
}

// A refusal is final: poll() tests the stored status first and answers Refused from then on,
// whatever bytes arrive later.
RequestReader::State RequestReader::refuse(int status) {
    refusalStatus_ = status;
    return State::Refused;
}

namespace {

bool isToken(const QByteArray& s) {
    if (s.isEmpty()) return false;
    for (const char c : s) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.' || c == '!' || c == '#' || c == '$' || c == '%' || c == '&' || c == '\'' ||
                        c == '*' || c == '+' || c == '^' || c == '`' || c == '|' || c == '~';
        if (!ok) return false;
    }
    return true;
}

// Takes only targets that begin with "/", so a full URL or "*" is refused, as are spaces, control
// bytes and everything from 0x7f up.
bool isTarget(const QByteArray& s) {
    if (!s.startsWith('/')) return false;
    for (const char c : s)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    return true;
}

}  // namespace

// Parses from the start of the buffer on each call and removes nothing until head and body are
// both in, so NeedMore costs no state and the next call simply begins again.
RequestReader::State RequestReader::poll() {
    if (refusalStatus_ != 0) return State::Refused;
    if (ready_) return State::Ready;
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    // Up to three bytes of the blank line may be in: only more than that proves the head too
    // long, so the limit holds alike however the client cuts its bytes.
    if (end < 0) return buffer_.size() > kMaxHeaderBytes + 3 ? refuse(431) : State::NeedMore;
    if (end > kMaxHeaderBytes) return refuse(431);

    WireRequest r;
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    // The first line is the request line, so it does not count as a header.
    if (int(lines.size()) - 1 > kMaxHeaders) return refuse(431);
    // Splitting at LF leaves a CR on each line but the last, whose CR was cut off with the blank
    // line. A missing CR elsewhere means a bare LF, which is refused.
    for (const QByteArray& l : lines)
        if (!l.endsWith('\r') && &l != &lines.last()) return refuse(400);
    const QByteArray requestLine = lines.first().chopped(lines.size() > 1 ? 1 : 0);
    const QList<QByteArray> parts = requestLine.split(' ');
    // Two spaces in a row give an empty fourth part and so a 400.
    if (parts.size() != 3 || !isToken(parts[0]) || !isTarget(parts[1])) return refuse(400);
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") return refuse(505);
    r.method = parts[0];
    r.target = parts[1];
    const qsizetype q = r.target.indexOf('?');
    // Only the first "?" divides: "/a?b=1?c" gives path "/a" and query "b=1?c".
    r.path = q < 0 ? r.target : r.target.left(q);
    r.query = q < 0 ? QByteArray() : r.target.mid(q + 1);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        if (l.endsWith('\r')) l.chop(1);
        const qsizetype colon = l.indexOf(':');
        // Catches both a line without a colon (-1) and an empty name (0).
        if (colon <= 0) return refuse(400);
        const QByteArray name = l.left(colon);
        if (!isToken(name)) return refuse(400);
        const QByteArray value = l.mid(colon + 1).trimmed();
        for (const char c : value)
            if (c == '\r' || c == '\0') return refuse(400);
        r.headers.emplace_back(name, value);
    }

    if (r.header("Transfer-Encoding")) return refuse(501);  // our clients always send a length
    qsizetype length = 0;
    // Two different lengths leave no telling where this request ends and the next begins.
    for (const auto& [k, v] : r.headers)
        if (k.compare("Content-Length", Qt::CaseInsensitive) == 0 && v != r.header("Content-Length"))
            return refuse(400);
    if (const auto cl = r.header("Content-Length")) {
        bool ok = false;
        const qlonglong n = cl->toLongLong(&ok);
        if (!ok || n < 0 || cl->isEmpty() || cl->startsWith('+')) return refuse(400);
        if (n > kMaxBodyBytes) return refuse(413);
        length = qsizetype(n);
    } else if (r.method == "POST") {
        // Other methods may leave the length out and then have an empty body.
        return refuse(411);
    }
    // The 4 is the blank line's CRLF CRLF: a head of 40 bytes with a length of 10 needs 54 bytes.
    const qsizetype total = end + 4 + length;
    if (buffer_.size() < total) return State::NeedMore;
    r.body = buffer_.mid(end + 4, length);
    r.raw = buffer_.left(total);
    // Bytes beyond this request stay buffered as the start of the next one, which is parsed only
    // after take().
    buffer_.remove(0, total);
    ready_ = std::move(r);
    return State::Ready;
}

// Call only after poll() has returned Ready. The reset matters because a moved-from optional still
// holds a value, and poll() would go on reporting Ready.
WireRequest RequestReader::take() {
    WireRequest r = std::move(*ready_);
    ready_.reset();
    return r;
}

QByteArray statusText(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

QByteArray answerBytes(int status, const QByteArray& contentType, const QByteArray& body, bool keepAlive,
                       const QByteArray& cacheControl) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
    if (!contentType.isEmpty()) out += "Content-Type: " + contentType + "\r\n";
    // Counts the body's bytes, which tells a client on a kept connection where the answer ends.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: " + cacheControl + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

std::vector<std::pair<QString, QString>> decodeFormFields(const QByteArray& encoded) {
    std::vector<std::pair<QString, QString>> out;
    if (encoded.isEmpty()) return out;
    for (const QByteArray& piece : encoded.split('&')) {
        // Leading, trailing or doubled "&" yield no field.
        if (piece.isEmpty()) continue;
        const qsizetype eq = piece.indexOf('=');
        QByteArray k = eq < 0 ? piece : piece.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        // Must come before percent-decoding, so that "a+b%2Bc" becomes "a b+c". Splitting at "&"
        // and "=" likewise comes first, which lets "%26" stand inside a value.
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.emplace_back(QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
                         QString::fromUtf8(QByteArray::fromPercentEncoding(v)));
    }
    return out;
}

// Names match by exact case, and the first of several equal names wins.
std::optional<QString> formField(const std::vector<std::pair<QString, QString>>& fields, const QString& name) {
    for (const auto& [k, v] : fields)
        if (k == name) return v;
    return std::nullopt;
}

}  // namespace quorvel::dev
