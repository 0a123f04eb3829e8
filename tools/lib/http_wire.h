#pragma once
// A small, strict HTTP/1.1 request reader and answer writer for the development servers.
//
// Bytes come in as they arrive; the reader says when one whole request stands in its buffer,
// or that the client sent something it will not read (then the server answers and hangs up).
// Limits keep a stray client from filling memory.

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel::dev {

struct WireRequest {
    QByteArray raw;     // every byte of the request as it came: request line, headers, body
    QByteArray method;  // "GET", "POST"
    QByteArray target;  // as sent: path and query
    QByteArray path;    // before "?"
    QByteArray query;   // after "?", without it
    std::vector<std::pair<QByteArray, QByteArray>> headers;  // in order, names as sent
    QByteArray body;

    // The first header of that name (compared without letter case), or nothing.
    std::optional<QByteArray> header(const QByteArray& name) const;
    bool keepAlive() const;
};

class RequestReader {
public:
    static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 4 * 1024 * 1024;
    static constexpr int kMaxHeaders = 64;

    enum class State { NeedMore, Ready, Refused };

    void feed(const QByteArray& bytes) { buffer_ += bytes; }
    // Ready: take() gives the request and keeps what follows it. Refused: refusal() says why.
    State poll();
    WireRequest take();
    int refusalStatus() const { return refusalStatus_; }

private:
    State refuse(int status);
    QByteArray buffer_;
    std::optional<WireRequest> ready_;
    int refusalStatus_ = 0;
};

QByteArray statusText(int status);
// cacheControl is the answer's Cache-Control value.
QByteArray answerBytes(int status, const QByteArray& contentType, const QByteArray& body, bool keepAlive,
                       const QByteArray& cacheControl = "no-store");

// "a=1&b=2" as a PHP script sees it: "+" is a blank, "%41" is "A"; later names do not replace
// earlier ones. Values are taken as UTF-8.
std::vector<std::pair<QString, QString>> decodeFormFields(const QByteArray& encoded);
std::optional<QString> formField(const std::vector<std::pair<QString, QString>>& fields, const QString& name);

}  // namespace quorvel::dev
