// The local game service under faults and hostile input: I/O errors reach the game, one attempt
// per exchange, and nothing a client sends brings the service down.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <functional>

#include "platform/testing/scripted_random.h"
#include "service/local_service.h"
#include "service/protocol.h"
#include "service/score_form.h"
#include "service/service_answer.h"
#include "service/xml_answers.h"
#include "support/case_name.h"
#include "tools/lib/demo_data.h"
#include "tools/lib/game_service.h"
#include "tools/lib/tile_server.h"

using namespace quorvel;
using quorvel::LocalTileServer;
using quorvel::dev::GameService;
using quorvel::testing::exchange;

namespace {

// ioError tells whether the exchange itself must fail. Garbage is not an I/O error: the answer
// arrives as usual and fails when it is decoded.
struct FaultCase {
    const char* what;
    GameService::Fault fault;
    bool ioError;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's text instead of a dump
// of the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class GameServiceFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(GameServiceFaults, TopListFaultReachesTheGameOnceAndAsExpected) {
    qv::TestRuntime t;
    GameService svc;
    dev::seedDemoData(svc);
    svc.keepRequests();  // the test reads what the game sent
    ASSERT_TRUE(svc.listen());
    svc.setFault(script::kTopList, GetParam().fault, 200);
    const auto r = exchange(t, topListRequest(svc.baseAddress(), 1767225600123));
    // An empty optional would mean the exchange never ended; a failed one still has a value, with
    // ok false.
    ASSERT_TRUE(r.has_value()) << "every exchange ends in an answer or an I/O error";
    EXPECT_EQ(r->ok, !GetParam().ioError);
    if (!r->ok) {
        // This holds for status 500 too: no body from a server error is handed on to the game.
        EXPECT_TRUE(r->body.isEmpty());
    }
    // One attempt: the HTTP layer never sends the request again by itself.
    EXPECT_EQ(svc.requestsTo(script::kTopList).size(), 1u);
    if (GetParam().fault == GameService::Fault::Garbage) {
        EXPECT_FALSE(readTopList(r->body).has_value());
    }
    if (GetParam().fault == GameService::Fault::Late) {
        // A late answer must still be a complete one, with all twelve rows of the seeded list.
        const auto rows = readTopList(r->body);
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(rows->size(), 12u);
    }
}

// Test names come from the texts: "status 500" becomes "Status500". GoogleTest needs unique names
// within a suite, so two texts that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(EveryFault, GameServiceFaults,
                         ::testing::Values(FaultCase{"status 500", GameService::Fault::Status500, true},
                                           FaultCase{"dropped connection", GameService::Fault::DropConnection, true},
                                           FaultCase{"garbage", GameService::Fault::Garbage, false},
                                           FaultCase{"late", GameService::Fault::Late, false}),
                         quorvel::test::NameByWhat());

TEST(GameServiceFaultsOnPost, DroppedScoreSubmissionIsOneAttemptAndStoresNothing) {
    qv::TestRuntime t;
    GameService svc;
    dev::seedDemoData(svc);
    svc.keepRequests();  // the test reads what the game sent
    ASSERT_TRUE(svc.listen());
    // A warm connection first, so a dropped one could tempt the client into sending again.
    ASSERT_TRUE(exchange(t, recoveryRequest(svc.baseAddress(), "nobody@quorvel.test"))->ok);
    // Counted after seeding and after the warm-up request, so the checks below compare against the
    // games already there.
    const std::size_t games = svc.games().size();
    qv::ScriptedRandom random;
    const ScoreForm form = buildScoreForm({dev::kDemoName, dev::kDemoPassword, 240, 3, 1}, 1767225600123, random);
    // Set only now, so that the warm-up request above went through without a fault.
    svc.setFault(script::kScore, GameService::Fault::DropConnection);
    const auto r = exchange(t, scoreRequest(svc.baseAddress(), form.slotTexts));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(svc.requestsTo(script::kScore).size(), 1u);
    EXPECT_EQ(svc.games().size(), games) << "a dropped submission keeps no game";
    // The same form without the fault is kept: the drop, not the form, stored nothing.
    svc.setFault(script::kScore, GameService::Fault::None);
    const auto kept = exchange(t, scoreRequest(svc.baseAddress(), form.slotTexts));
    ASSERT_TRUE(kept && kept->ok);
    EXPECT_EQ(svc.games().size(), games + 1);
    // One dropped and one kept: the service records a request even when it drops the connection
    // instead of answering.
    EXPECT_EQ(svc.requestsTo(script::kScore).size(), 2u);
}

TEST(GameServiceFaultsOnPost, GarbageAnswerDecodesToNoAnswer) {
    qv::TestRuntime t;
    GameService svc;
    svc.keepRequests();  // the test reads what the game sent
    ASSERT_TRUE(svc.listen());
    svc.setFault(script::kOwnStanding, GameService::Fault::Garbage);
    const auto r = exchange(t, ownStandingRequest(svc.baseAddress(), "Any", "one"));
    // The transport reports success here, so decoding is the one place where the game can notice
    // the garbage.
    ASSERT_TRUE(r && r->ok);
    EXPECT_FALSE(ServiceAnswer::decode(r->body).has_value());
}

// Raw bytes to the service; returns its first answer (status line, headers and body).
QByteArray rawExchange(quint16 port, const QByteArray& bytes, int waitMs = 3000) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // One clock covers connecting and reading, so waitMs bounds the whole call. The loops process
    // events instead of blocking, which lets a server living in this thread do its work meanwhile.
    // If no connection comes in time, the result is empty and fails the callers' check of the
    // status line.
    QElapsedTimer timer;
    timer.start();
    while (s.state() != QAbstractSocket::ConnectedState && timer.elapsed() < waitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    s.write(bytes);
    QByteArray got;
    while (timer.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // An answer may come in pieces, so they are gathered and the whole buffer is searched
        // again on each pass.
        got += s.readAll();
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end >= 0) {
            const qsizetype cl = got.indexOf("Content-Length: ");
            // The header name with its colon and space is 16 characters long. If it starts at 40
            // and its line ends at 58, the value starts at 56 and is 58 - 40 - 16 = 2 digits long.
            // Without the header the length is 0 and the answer ends at the blank line.
            const qsizetype n = cl >= 0 ? got.mid(cl + 16, got.indexOf("\r\n", cl) - cl - 16).toLongLong() : 0;
            // The 4 is the blank line's own bytes: with end at 100 and a body of 25, reading goes
            // on until 129 bytes are there.
            if (got.size() >= end + 4 + n) break;
        }
        // Checked after reading, so bytes that arrived just before the server closed are already
        // in the result.
        if (s.state() == QAbstractSocket::UnconnectedState) break;
    }
    return got;
}

// The status holds the digits alone; the test puts the HTTP version in front and compares the
// beginning of the answer.
struct HostileCase {
    const char* what;
    QByteArray bytes;
    QByteArray status;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

class GameServiceHostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(GameServiceHostileInput, IsRefusedAndTheServiceGoesOn) {
    qv::TestRuntime t;
    GameService svc;
    dev::seedDemoData(svc);
    svc.keepRequests();  // the test reads what the game sent
    ASSERT_TRUE(svc.listen());
    // The raw socket is used because a regular HTTP client would not send most of these malformed
    // requests.
    const QByteArray got = rawExchange(svc.port(), GetParam().bytes);
    EXPECT_TRUE(got.startsWith("HTTP/1.1 " + GetParam().status)) << GetParam().what << ": " << got.left(80).constData();
    // Still serving.
    const auto r = exchange(t, topListRequest(svc.baseAddress(), 1));
    ASSERT_TRUE(r && r->ok);
    // The full list of twelve shows that the refused request neither stopped the service nor
    // damaged its seeded list.
    EXPECT_EQ(readTopList(r->body)->size(), 12u);
}

// Builds a request whose length header matches its body: a body of "abc" gives Content-Length: 3.
// The extra headers are inserted as they are, so each must end with its own line break or it would
// run into the length header.
QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& extra = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + extra + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// The cases written out in full mostly break the request line, the headers or the path, while
// those built with post() have a correct length and fail on their content. The huge header is
// finished by a blank line, but the endless one is not, so it must be refused without waiting for
// the end of the head. A text such as "HTTP/2 preface" gives the test name "HTTP2Preface".
INSTANTIATE_TEST_SUITE_P(
    Cases, GameServiceHostileInput,
    ::testing::Values(
        HostileCase{"no request line", "\r\n\r\n", "400"}, HostileCase{"not HTTP", "HELLO THERE\r\n\r\n", "400"},
        HostileCase{"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", "400"},
        HostileCase{"bare line feeds", "GET /tarvolin/tr.php5 HTTP/1.1\nHost: x\n\n\r\n\r\n", "400"},
        HostileCase{"header without colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", "400"},
        HostileCase{"huge header", "GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n", "431"},
        HostileCase{"endless header", "GET / HTTP/1.1\r\nX: " + QByteArray(40000, 'a'), "431"},
        HostileCase{"post without length", "POST /tarvolin/ua.php HTTP/1.1\r\nHost: x\r\n\r\nvar1=a", "411"},
        HostileCase{"chunked body", "POST /tarvolin/ua.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
                    "501"},
        HostileCase{"negative length", "POST /tarvolin/ua.php HTTP/1.1\r\nContent-Length: -5\r\n\r\n", "400"},
        HostileCase{"oversized body", "POST /tarvolin/ua.php HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n", "413"},
        HostileCase{"two different lengths",
                    "GET /tarvolin/tr.php5 HTTP/1.1\r\nContent-Length: 0\r\ncontent-length: 3\r\n\r\nabc", "400"},
        HostileCase{"unknown script", "GET /tarvolin/../../etc/passwd HTTP/1.1\r\n\r\n", "404"},
        HostileCase{"picture path outside the store", "GET /upload/..%2F..%2Fetc%2Fpasswd.jpg HTTP/1.1\r\n\r\n", "404"},
        HostileCase{"unknown picture", "GET /tarvolin/upload/1767225600000nosuchpicture.jpg HTTP/1.1\r\n\r\n", "404"},
        HostileCase{"wrong method", "DELETE /tarvolin/tr.php5 HTTP/1.1\r\n\r\n", "405"},
        HostileCase{"login without fields", post("/tarvolin/ua.php", "x"), "400"},
        HostileCase{"registration not wrapped", post("/tarvolin/ra.php5", "var1=%%%&var2=&var3=="), "400"},
        HostileCase{"profile of a non-number", "GET /tarvolin/pp.php5?var1=getprofile HTTP/1.1\r\n\r\n", "400"},
        HostileCase{"upload without boundary", post("/tarvolin/uploadpicture.php", "--x\r\n"), "400"},
        HostileCase{
            "upload of broken multipart",
            post("/tarvolin/uploadpicture.php", "--b\r\nContent-Disposition: form-data; name=\"Filename\"\r\n\r\nx",
                 "Content-Type: multipart/form-data; boundary=b\r\n"),
            "400"}),
    quorvel::test::NameByWhat());

// The tile server reads requests with the service's own reader, so it refuses alike.
TEST(TileServerHostileInput, IsRefusedLikeTheServiceAndTheServerGoesOn) {
    qv::TestRuntime t;
    LocalTileServer tiles;
    ASSERT_TRUE(tiles.listen());
    // All cases go to the same server, one connection each, so every refusal also shows that the
    // one before it left the server running.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"HELLO THERE\r\n\r\n", "400"},
        {"GET /tiles/1/0/0.png HTTP/1.1\nHost: x\n\n\r\n\r\n", "400"},
        {"GET /tiles/1/0/0.png HTTP/1.1\r\nHost x\r\n\r\n", "400"},
        {"GET /tiles/1/0/0.png HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n", "431"},
        {"GET /tiles/1/0/0.png HTTP/1.1\r\nContent-Length: 0\r\ncontent-length: 3\r\n\r\nabc", "400"},
        {"POST /tiles/1/0/0.png HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "405"},
        {"GET /tiles/1/2/0.png HTTP/1.1\r\n\r\n", "404"},
    };
    for (const auto& [bytes, status] : cases)
        EXPECT_TRUE(rawExchange(tiles.port(), bytes).startsWith("HTTP/1.1 " + status)) << bytes.left(40).constData();
    const QByteArray tile = rawExchange(tiles.port(), "GET /tiles/1/0/0.png?key=k%20one HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(tile.startsWith("HTTP/1.1 200")) << tile.left(40).constData();
    EXPECT_TRUE(tile.contains("Content-Type: image/png\r\n"));
    // The key is read back decoded: %20 in the query has become a space.
    EXPECT_EQ(tiles.lastKey(), "k one");
    // The seven refused requests above are not counted, only the tile that was delivered.
    EXPECT_EQ(tiles.requestsServed(), 1);
}

TEST(GameServiceHostileInputScore, BrokenScoreFormsAreRefusedWithoutStoringAnything) {
    qv::TestRuntime t;
    GameService svc;
    dev::seedDemoData(svc);
    svc.keepRequests();  // the test reads what the game sent
    ASSERT_TRUE(svc.listen());
    const size_t games = svc.games().size();
    // The forms range from no fields through two to eleven; those with eleven vary the text, up to
    // 5000 characters in each field.
    const std::vector<std::vector<QString>> forms = {
        {},
        {"a", "b"},
        std::vector<QString>(11, "xyz"),
        std::vector<QString>(11, "abcQUJDYWJj"),
        std::vector<QString>(11, QString(5000, 'A')),
    };
    for (const auto& f : forms) {
        const auto r = exchange(t, scoreRequest(svc.baseAddress(), f));
        // A broken form is refused inside a normal answer: the exchange succeeds, and the result
        // code is what says that nothing was completed.
        ASSERT_TRUE(r && r->ok);
        const auto a = ServiceAnswer::decode(r->body);
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->codeIs("resultData", code::kCompleted));
    }
    // Compared once after the loop, so a game stored for any of the forms would show here.
    EXPECT_EQ(svc.games().size(), games);
}

}  // namespace

namespace {

// Real time passes (bounded) until the condition holds.
bool within(qv::TestRuntime& t, int ms, const std::function<bool()>& done) {
    // The condition is tested before the clock, so one that already holds returns at once. It is
    // tested again at the end, so a change made by the last round of events still counts.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) t.pumpEvents(10);
    return done();
}

TEST(GameServiceConnections, KeepsRequestsOnlyWhenAskedAndIdleClientsLockNoOneOut) {
    qv::TestRuntime t;
    GameService svc;
    dev::seedDemoData(svc);
    ASSERT_TRUE(svc.listen());
    // value_or keeps an exchange that never ended from being read through an empty optional.
    ASSERT_TRUE(exchange(t, topListRequest(svc.baseAddress(), 1767225600123)).value_or(qv::HttpResponse{}).ok);
    EXPECT_TRUE(svc.requests().empty()) << "a service run without a test keeps no one's requests";
    svc.keepRequests();
    ASSERT_TRUE(exchange(t, loginRequest(svc.baseAddress(), "a@b.co", "pw")).has_value());
    // Just the login is there: the list request sent before keeping was switched on is not added
    // afterwards.
    ASSERT_EQ(svc.requests().size(), 1u);
    EXPECT_TRUE(svc.requests()[0].body.contains("var2=pw"));
    // Switching off must also drop what was kept, which here includes the password from the login.
    svc.keepRequests(false);
    EXPECT_TRUE(svc.requests().empty());

    // Every connection taken by a client that sends nothing: a new client is still answered.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < GameService::kMaxConnections; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, svc.port());
    }
    // The service takes connections as events are processed. Without this wait the next request
    // could get in before every place is taken and would prove nothing.
    ASSERT_TRUE(within(t, 5000, [&] { return svc.openConnections() == GameService::kMaxConnections; }));
    const auto answered = exchange(t, topListRequest(svc.baseAddress(), 1767225600123));
    ASSERT_TRUE(answered.has_value());
    EXPECT_TRUE(answered->ok);

    // Idle connections are closed after the time-out.
    svc.setIdleTimeout(100);
    // Connected after the short time-out is set, so the new limit of 100 ms is in force from its
    // first moment.
    auto late = std::make_unique<QTcpSocket>();
    late->connectToHost(QHostAddress::LocalHost, svc.port());
    // Needed for the check below: a socket that never connected is also in the unconnected state
    // and would pass at once.
    ASSERT_TRUE(late->waitForConnected(2000));
    EXPECT_TRUE(within(t, 3000, [&] { return late->state() == QAbstractSocket::UnconnectedState; }))
        << "an idle connection stays open";
}

}  // namespace
