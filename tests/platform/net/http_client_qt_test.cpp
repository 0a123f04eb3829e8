// The socket HTTP client against a scripted server on 127.0.0.1: answers cut into small pieces,
// chunked bodies, missing, huge or conflicting lengths, broken framing, dropped connections.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "platform/net/http_client.h"
#include "platform/runtime.h"
#include "platform/testing/test_runtime.h"
#include "support/case_name.h"

namespace {

// Writes its pieces one by one, a few real milliseconds apart, once the whole request is in;
// then hangs up (or keeps the line open when told to).
class ScriptedServer {
public:
    // Played from the first piece for each complete request, so several requests get the same
    // answer. play() reads the list as it goes, so set it before the request is sent.
    std::vector<QByteArray> pieces;
    bool hangUp = true;
    // Each piece waits for its own timer, which lets the client's event loop run between writes.
    // Even 0 goes through the event loop.
    int gapMs = 3;

    ScriptedServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    // Port 0 lets the system pick a free port, so address() is of use only after this has
    // succeeded.
    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    QString address(const QString& path = "/x") const {
        return "http://127.0.0.1:" + QString::number(server_.serverPort()) + path;
    }
    // Counts accepted connections, including those that never send a complete request.
    int connections() const { return connections_; }
    const QByteArray& lastRequest() const { return request_; }

private:
    void accept() {
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            ++connections_;
            // The socket belongs to the server object and would otherwise stay until that is
            // destroyed.
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            // One buffer per connection, shared by all calls of the handler below, because a
            // request may arrive over several reads.
            auto in = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, in] {
                *in += s->readAll();
                const qsizetype end = in->indexOf("\r\n\r\n");
                if (end < 0) return;
                qsizetype length = 0;
                // 16 is the length of "Content-Length: ", so "Content-Length: 16" yields 16 from
                // the characters up to the line end. A match past the head is ignored, since the
                // same text could stand in the body. Without the header the length stays 0.
                if (const qsizetype at = in->indexOf("Content-Length: "); at >= 0 && at < end)
                    length = in->mid(at + 16, in->indexOf("\r\n", at) - at - 16).toLongLong();
                // The head, the 4 bytes of the blank line and the body must all be in. Answering
                // earlier would leave lastRequest() with a partial request.
                if (in->size() < end + 4 + length) return;
                request_ = *in;
                in->clear();
                play(s, 0);
            });
        }
    }
    // Sends piece i after the gap and then schedules the next one, so at most one timer per answer
    // is pending. When the pieces run out it hangs up or leaves the connection open.
    void play(QTcpSocket* s, size_t i) {
        // The client may drop the connection between two pieces. The pointer turns null when the
        // socket is deleted, and the timer, bound to the socket, is then not delivered.
        QPointer<QTcpSocket> g(s);
        QTimer::singleShot(gapMs, s, [this, g, i] {
            if (!g) return;
            if (i < pieces.size()) {
                g->write(pieces[i]);
                g->flush();
                play(g, i + 1);
            } else if (hangUp) {
                // Qt closes only after the pending bytes are written, so the last piece is not
                // lost.
                g->disconnectFromHost();
            }
        });
    }
    QTcpServer server_;
    int connections_ = 0;
    QByteArray request_;
};

// Sends one request and runs until the network is idle or waitMs is over. An empty result means
// that the callback never ran, which differs from an answer whose ok is false. The callback writes
// to a local variable, so it must not run after the return.
std::optional<qv::HttpResponse> fetch(qv::TestRuntime& t, const qv::HttpRequest& request, int waitMs = 8000) {
    auto guard = std::make_shared<int>(0);
    std::optional<qv::HttpResponse> got;
    qv::rt().http().send(request, guard, [&got](const qv::HttpResponse& r) { got = r; });
    t.waitNetworkIdle(waitMs);
    return got;
}

qv::HttpRequest getOf(const QString& url) {
    qv::HttpRequest r;
    r.url = url;
    return r;
}

// Cuts bytes into pieces of n, so that every boundary of the framing falls between two reads.
std::vector<QByteArray> cut(const QByteArray& bytes, int n) {
    std::vector<QByteArray> out;
    // n must be above 0 or the loop never ends. Empty input gives no pieces, which makes the
    // server hang up without sending a byte.
    for (qsizetype i = 0; i < bytes.size(); i += n) out.push_back(bytes.mid(i, n));
    return out;
}

struct AnswerCase {
    const char* what;
    QByteArray bytes;
    int pieceSize;
    bool ok;
    QByteArray body;  // when ok
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of AnswerCase.
// Without it, failures would print the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.what; }

class HttpClientAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(HttpClientAnswers, ReadsWhatIsWellFramedAndRefusesTheRest) {
    const AnswerCase& c = GetParam();
    qv::TestRuntime t;
    ScriptedServer server;
    ASSERT_TRUE(server.listen());
    server.pieces = cut(c.bytes, c.pieceSize);
    const auto r = fetch(t, getOf(server.address()));
    ASSERT_TRUE(r.has_value()) << c.what << ": every exchange ends in an answer or an I/O error";
    EXPECT_EQ(r->ok, c.ok) << c.what;
    // A refused answer must not hand over the part that did arrive, such as the 20 bytes received
    // of a promised 50.
    if (c.ok) EXPECT_EQ(r->body, c.body) << c.what;
    else EXPECT_TRUE(r->body.isEmpty()) << c.what;
    // A silent retry after a failure would make this 2.
    EXPECT_EQ(server.connections(), 1) << c.what << ": one attempt only";
}

// In the good chunked case the sizes 4, A (10) and 7 add up to the 21 bytes of
// "resultData=completed\n"; the extension after the semicolon and the trailer do not reach the
// body. In the case without a closing line end, "XY" stands where the CRLF after the 2 data bytes
// belongs. The piece size of 1 << 20 exceeds the 70 KB answer, so that one goes out in a single
// write.
INSTANTIATE_TEST_SUITE_P(
    HostileServers, HttpClientAnswers,
    ::testing::Values(
        AnswerCase{"length, byte by byte", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nresultData=", 1, true,
                   "resultData="},
        AnswerCase{"no length: to the end of the connection", "HTTP/1.1 200 OK\r\n\r\nabc&d=e", 4, true, "abc&d=e"},
        AnswerCase{"chunked, cut inside sizes and line ends",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nresu\r\nA;ext=1\r\nltData=com\r\n"
                   "7\r\npleted\n\r\n0\r\nX-Trailer: y\r\n\r\n",
                   3, true, "resultData=completed\n"},
        AnswerCase{"interim answer first",
                   "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 5, true, "ok"},
        AnswerCase{"cut short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nresultData=completed", 7,
                   false, ""},
        AnswerCase{"a length beyond any answer", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nx", 64, false,
                   ""},
        AnswerCase{"two different lengths",
                   "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 20\r\n\r\n"
                   "resultData=completed",
                   64, false, ""},
        AnswerCase{"chunked, cut off before the last chunk",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nresu\r\n", 64, false, ""},
        AnswerCase{"chunk size that is no number",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", 64, false, ""},
        AnswerCase{"chunk size with a 0x in front",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x4\r\nresu\r\n0\r\n\r\n", 64, false, ""},
        AnswerCase{"a 70 KB header in one piece",
                   "HTTP/1.1 200 OK\r\nX-Pad: " + QByteArray(70 * 1024, 'p') + "\r\nContent-Length: 2\r\n\r\nok",
                   1 << 20, false, ""},
        AnswerCase{"chunk data not closed by its line end",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY3\r\ncde\r\n0\r\n\r\n", 64, false,
                   ""},
        AnswerCase{"server error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\noops!", 64, false,
                   ""},
        AnswerCase{"no HTTP at all", "<html>busy</html>", 64, false, ""},
        AnswerCase{"hang-up without a byte", "", 64, false, ""}),
    quorvel::test::NameByWhat());

TEST(HttpClientRequests, CredentialsTravelOnlyOverHttpsOrToThisMachine) {
    qv::TestRuntime t;
    // Every connection goes through a "proxy" on 127.0.0.1, so a request for another machine
    // shows up there and nothing leaves this one.
    ScriptedServer proxy;
    // No pieces are set, so this proxy only counts the connection and hangs up once a request is
    // in.
    ASSERT_TRUE(proxy.listen());
    const quint16 proxyPort = quint16(QUrl(proxy.address()).port());
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxyPort));
    qv::HttpRequest login = getOf("http://198.51.100.7:9/tarvolin/ua.php");
    login.method = qv::HttpRequest::Method::Post;
    login.body = "var1=a&var2=secret";
    login.carriesCredentials = true;
    const auto refused = fetch(t, login, 3000);
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(proxy.connections(), 0);
    // Without this check the loop below would pass on an empty trace and prove nothing.
    EXPECT_FALSE(t.traces().lines.isEmpty());
    for (const QString& l : t.traces().lines) EXPECT_FALSE(l.contains("secret")) << l.toStdString();
    // The same request without credentials is sent, so the proxy would have seen the one above.
    login.carriesCredentials = false;
    // The result is ignored because the proxy gives no answer; only the connection count matters.
    fetch(t, login, 3000);
    EXPECT_EQ(proxy.connections(), 1);
    // The proxy setting is global to the application, so it is put back for the tests that follow.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

TEST(HttpClientRequests, AHeaderWithALineBreakIsNeverSent) {
    qv::TestRuntime t;
    ScriptedServer server;
    ASSERT_TRUE(server.listen());
    server.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    // Tries both ways a caller can bring in a line break: a header value and the content type. The
    // server has a good answer ready, so a request that was sent could come back ok.
    for (int which = 0; which < 2; ++which) {
        qv::HttpRequest r;
        r.method = qv::HttpRequest::Method::Post;
        r.url = server.address();
        r.body = "var1=a";
        if (which == 0) r.headers = {{"Cache-Control", "no-cache\r\nX-Injected: 1"}};
        else r.contentType = "text/plain\r\nX-Injected: 1";
        const auto got = fetch(t, r);
        ASSERT_TRUE(got.has_value());
        EXPECT_FALSE(got->ok) << which;
    }
    EXPECT_EQ(server.connections(), 0) << "a request that would smuggle a header does not leave the game";
}

TEST(HttpClientRequests, HeadersGoInTheirOrderAndTheBodyUnchanged) {
    qv::TestRuntime t;
    ScriptedServer server;
    ASSERT_TRUE(server.listen());
    server.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    qv::HttpRequest r;
    r.method = qv::HttpRequest::Method::Post;
    r.url = server.address("/tarvolin/uploadpicture.php");
    r.headers = {{"Cache-Control", "no-cache"}, {"Content-Type", "multipart/form-data; boundary=abc"}};
    // The explicit size is needed because the data holds a zero byte, where a plain C string would
    // end. 7 + 2 + 7 = 16 bytes, the Content-Length expected below.
    r.body = QByteArray("--abc\r\n\x00\xFF--abc--", 16);
    const auto got = fetch(t, r);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->ok);
    // Splitting the address at colons leaves the port and path in the third part, and the cut at
    // the slash keeps the port.
    const QByteArray host = "127.0.0.1:" + server.address().section(':', 2).section('/', 0, 0).toLatin1();
    // Compares the whole request byte for byte, so an extra, missing or reordered header fails
    // too. The caller's headers stand between Host and Content-Length, and Content-Type appears
    // only once.
    EXPECT_EQ(server.lastRequest(), "POST /tarvolin/uploadpicture.php HTTP/1.1\r\nHost: " + host +
                                        "\r\nCache-Control: no-cache\r\nContent-Type: multipart/form-data; boundary=abc"
                                        "\r\nContent-Length: 16\r\nConnection: close\r\n\r\n" +
                                        r.body);
}

// A long answer fed as a stream of one-byte chunks comes whole. (That reading it stays linear is
// measured by tools/http_bench.)
TEST(HttpClientAnswersAtLength, ManyTinyChunksAreReadWhole) {
    qv::TestRuntime t;
    ScriptedServer server;
    ASSERT_TRUE(server.listen());
    // With 258 pieces, the default gap of 3 ms would add at least 0.7 seconds of waiting.
    server.gapMs = 0;
    QByteArray chunk;
    // Each chunk takes 6 bytes to carry one, so a piece is 24 KiB and holds 4096 bytes of body.
    for (int i = 0; i < 4096; ++i) chunk += "1\r\nx\r\n";
    server.pieces.push_back("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    for (int i = 0; i < 256; ++i) server.pieces.push_back(chunk);  // 1 MiB of body in 6 MiB of framing
    server.pieces.push_back("0\r\n\r\n");
    const auto r = fetch(t, getOf(server.address()), 60000);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->ok);
    EXPECT_EQ(r->body, QByteArray(256 * 4096, 'x'));
}

}  // namespace
