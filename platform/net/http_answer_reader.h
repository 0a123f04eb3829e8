#pragma once
// Reads one HTTP/1.1 answer from the bytes of a connection as they arrive.
//
// The outcome depends only on the bytes, never on how the connection cut them into reads: a
// well-framed answer (a length, chunks or the end of the connection) is Done, anything else,
// or anything past the limits, Failed. Interim 1xx answers are skipped.

#include <QByteArray>

#include "platform/net/http_client.h"

namespace qv {

class HttpAnswerReader {
public:
    static constexpr qsizetype kMaxBodyBytes = 32 * 1024 * 1024;
    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;  // status line and headers

    enum class State { NeedMore, Done, Failed };

    // The next bytes of the connection.
    State feed(const QByteArray& bytes);
    // The connection closed: no more bytes come.
    State close();
    State state() const { return state_; }
    // Once Done: the answer; ok and the body only for a 2xx status.
    const HttpResponse& response() const { return response_; }

private:
    State parse(bool closed);
    bool readHead(const QByteArray& head);
    State fail() { return state_ = State::Failed; }

    State state_ = State::NeedMore;
    HttpResponse response_;
    QByteArray in_;    // bytes not yet taken
    QByteArray body_;  // chunked: the chunks read so far
    int status_ = 0;
    qsizetype length_ = -1;
    bool chunked_ = false;
};

}  // namespace qv
