// Every exchange against the local game service over real HTTP on 127.0.0.1: the game's own
// requests go out, the service's answers come back through the game's own readers.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include "platform/app/qt_driver.h"
#include "platform/testing/scripted_random.h"
#include "service/local_service.h"
#include "service/protocol.h"
#include "service/score_form.h"
#include "service/service_answer.h"
#include "service/upload_body.h"
#include "service/xml_answers.h"
#include "tools/lib/demo_data.h"
#include "tools/lib/game_service.h"

using namespace quorvel;
using quorvel::dev::GameService;
using quorvel::testing::exchange;

namespace {

// Runs the game's request builders and answer readers against a GameService on this machine, so
// both sides of the protocol are checked together. A built request goes out through exchange, the
// service answers from its demo data, and the body is decoded as name and value pairs or read as a
// top list or history. The service also keeps accounts, games, pictures and raw requests, which
// the tests read to see what arrived. Each test gets a fresh fixture, so stored changes do not
// carry over. The last tests check the clock stamp and when an answer's handler runs.
class GameServiceRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed day matches the January 2026 expected in the login and registration answers,
        // so the results do not depend on the real date.
        svc.setClock([] { return QDateTime(QDate(2026, 1, 20), QTime(9, 30), Qt::UTC); });
        dev::seedDemoData(svc);
        svc.keepRequests();  // the test reads what the game sent
        ASSERT_TRUE(svc.listen());
        base = svc.baseAddress();
    }
    // Sends a request and decodes its answer as pairs. ASSERT cannot be used in a function that
    // returns a value, so a failed exchange is recorded with EXPECT and an answer holding only
    // "none" comes back; later lookups then find nothing instead of reading an empty optional.
    ServiceAnswer urlAnswer(const qv::HttpRequest& r) {
        const auto got = exchange(t, r);
        EXPECT_TRUE(got && got->ok);
        if (!got || !got->ok) return *ServiceAnswer::decode("none=");
        const auto a = ServiceAnswer::decode(got->body);
        EXPECT_TRUE(a) << got->body.constData();
        return a ? *a : *ServiceAnswer::decode("none=");
    }
    qv::TestRuntime t;
    GameService svc;
    QString base;
};

TEST_F(GameServiceRoundTrip, LoginByClientVersion) {
    // The capitals in the address must not matter to the service, yet they travel as typed, as the
    // body check below shows.
    const auto ok = urlAnswer(loginRequest(base, "DEMO@quorvel.test", dev::kDemoPassword));
    EXPECT_TRUE(ok.codeIs("resultAuthentication", code::kVerified));
    EXPECT_EQ(ok.text("resultName"), QString(dev::kDemoName));
    EXPECT_EQ(ok.number("resultScore"), 1370.0);
    EXPECT_EQ(ok.text("resultMonth"), QString("January 2026"));
    EXPECT_TRUE(urlAnswer(loginRequest(base, dev::kDemoEmail, "wrong")).codeIs("resultAuthentication", code::kError));
    // loginRequest sends the client's own version, so this login is built by hand. Address and
    // password are right; the version alone brings the expired answer.
    const auto old = formPost(scriptAddress(base, script::kLogin), {dev::kDemoEmail, dev::kDemoPassword, "0.9.0"});
    EXPECT_TRUE(urlAnswer(old).codeIs("resultAuthentication", code::kExpired));
    // What travelled: the three form variables, and the client version among them.
    const auto sent = svc.requestsTo(script::kLogin);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].body, "var1=DEMO%40quorvel.test&var2=demo1234&var3=1.0.0");
    EXPECT_TRUE(sent[0].raw.startsWith("POST /tarvolin/ua.php HTTP/1.1\r\n"));
    EXPECT_EQ(sent[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

TEST_F(GameServiceRoundTrip, RegistrationWithItsFourCodesThenLogin) {
    qv::ScriptedRandom random;
    struct Case {
        QString name, email, password;
        const char* code;
    };
    // The order matters: the first row creates the account that the next two collide with. The
    // second row repeats its address and the third its name, both in other letter case, while
    // their remaining fields are free, so each refusal has one cause.
    const std::vector<Case> cases = {
        {"NewRunner", "new+runner@mail.example", "Pass99", code::kCreated},
        {"Other", "NEW+runner@mail.example", "x", code::kEmailExists},
        {"newrunner", "second@mail.example", "x", code::kNameExists},
        {"Third", "not-an-address", "x", code::kEmailInvalid},
    };
    for (const auto& c : cases) {
        const auto a = urlAnswer(registrationRequest(base, c.name, c.email, c.password, random));
        EXPECT_TRUE(a.codeIs("resultRegistration", c.code)) << c.code;
        if (QString(c.code) == code::kCreated) {
            EXPECT_EQ(a.text("resultMonth"), QString("January 2026"));
        }
    }
    // The newest account is still the one from the first row, so the three refusals added none.
    const auto& made = svc.accounts().back();
    EXPECT_EQ(made.name, "NewRunner");
    // In a form body a bare plus sign reads as a space, so without escaping the account would be
    // stored under a different address.
    EXPECT_EQ(made.email, "new+runner@mail.example") << "\"+\" travels as %2B and comes back as \"+\"";
    EXPECT_EQ(made.password, "Pass99");
    EXPECT_TRUE(
        urlAnswer(loginRequest(base, "new+runner@mail.example", "Pass99")).codeIs("resultAuthentication", "verified"));
}

TEST_F(GameServiceRoundTrip, RecoverySendsMailOnlyToKnownAddresses) {
    EXPECT_TRUE(urlAnswer(recoveryRequest(base, dev::kDemoEmail)).codeIs("resultRecover", code::kSent));
    EXPECT_TRUE(urlAnswer(recoveryRequest(base, "who@nowhere.example")).codeIs("resultRecover", code::kError));
    EXPECT_EQ(svc.recoveryMails(), QStringList{dev::kDemoEmail});
}

TEST_F(GameServiceRoundTrip, OwnStandingTopListProfileAndHistoryAgree) {
    const auto mine = urlAnswer(ownStandingRequest(base, dev::kDemoName, dev::kDemoPassword));
    ASSERT_TRUE(mine.has("resultPlayerID"));
    EXPECT_EQ(mine.number("resultTotalRanks"), 12.0);
    EXPECT_EQ(mine.number("resultScore"), 1370.0);
    EXPECT_EQ(mine.number("resultGames"), 2.0);
    EXPECT_EQ(mine.number("resultStars"), 1.5);
    EXPECT_EQ(mine.number("resultTrophies"), 0.0);
    // With a wrong password the refusal shows as a missing player id.
    EXPECT_FALSE(urlAnswer(ownStandingRequest(base, dev::kDemoName, "wrong")).has("resultPlayerID"));

    const auto list = exchange(t, topListRequest(base, qv::rt().scheduler().wallNow()));
    ASSERT_TRUE(list && list->ok);
    const auto rows = readTopList(list->body);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 12u);
    EXPECT_EQ(rows->front().rank, "1");
    const auto own =
        std::find_if(rows->begin(), rows->end(), [](const TopListRow& r) { return r.playerName == dev::kDemoName; });
    ASSERT_NE(own, rows->end());
    EXPECT_EQ(own->rank, mine.text("resultRank")) << "the rank screen finds its row by the rank's text";
    EXPECT_EQ(own->playerId, mine.text("resultPlayerID"));

    const double id = mine.number("resultPlayerID");
    // The last argument is the nocache stamp. A fixed value lets the whole request target be
    // compared further down.
    const auto profile = urlAnswer(profileRequest(base, id, 1767225600000));
    EXPECT_EQ(profile.text("resultName"), QString(dev::kDemoName));
    EXPECT_EQ(profile.text("resultGames"), QString("2"));
    EXPECT_EQ(profile.text("resultRank"), own->rank);
    EXPECT_FALSE(urlAnswer(profileRequest(base, 999999, 1)).has("resultName"));

    const auto history = exchange(t, gameHistoryRequest(base, id, 1767225600000));
    ASSERT_TRUE(history && history->ok);
    const auto games = readGameHistory(history->body);
    ASSERT_TRUE(games);
    ASSERT_EQ(games->size(), 2u);
    EXPECT_EQ((*games)[0].score, "1130") << "newest first";
    EXPECT_TRUE((*games)[0].dateCreated.startsWith("2026-01-02"));
    EXPECT_EQ(svc.requestsTo(script::kProfile).back().target,
              "/tarvolin/pp.php5?var1=getgames&var2=" + QByteArray::number(qint64(id)) + "&nocache=1767225600000");

    // The key comes from the history row, so this also checks its way from the stored game to the
    // picture's address.
    const auto picture =
        quorvel::testing::loadPicture(t, storedPictureAddress(base, (*games)[0].picture, 1767225600000));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->first);
    EXPECT_EQ(picture->second.size(), QSize(480, 480));
}

TEST_F(GameServiceRoundTrip, SevenDigitPlayerIdsGoBackAsPlainDigits) {
    // Ids are read from answers as doubles. Qt's default conversion of a double keeps six
    // significant digits and would write this one as 1.23457e+06, so seven digits are the first
    // length to show a wrong conversion.
    svc.setNextPlayerId(1234567);
    const qint64 id = svc.addAccount("Septimus", "s@quorvel.test", "pw");
    svc.addGame({id, "2026-01-19 10:00:00", 300, false, 2, ""});
    EXPECT_EQ(urlAnswer(profileRequest(base, 1234567, 5)).text("resultName"), QString("Septimus"));
    const auto h = exchange(t, gameHistoryRequest(base, 1234567, 5));
    ASSERT_TRUE(h && h->ok);
    EXPECT_EQ(readGameHistory(h->body)->size(), 1u);
    // Profile and history go to the same script and differ in var1; the first request kept is the
    // profile's.
    EXPECT_EQ(svc.requestsTo(script::kProfile).front().target,
              "/tarvolin/pp.php5?var1=getprofile&var2=1234567&nocache=5");
}

TEST_F(GameServiceRoundTrip, ScoreThenUploadThenThePictureUnderBothPaths) {
    // The boundary is reached through static functions, not through the fixture, so it is reset
    // here rather than taken over from an earlier test.
    UploadBoundary::reset();
    qv::ScriptedRandom& random = t.random();
    const ScoreForm form = buildScoreForm({dev::kDemoName, dev::kDemoPassword, 2460, 6, 4}, 1768901400000, random);
    const auto answer = urlAnswer(scoreRequest(base, form.slotTexts));
    EXPECT_TRUE(answer.codeIs("resultData", code::kCompleted));
    ASSERT_FALSE(svc.games().empty());
    const auto& stored = svc.games().back();
    EXPECT_EQ(stored.score, 2460);
    EXPECT_TRUE(stored.won);
    EXPECT_EQ(stored.stars, 4);
    // The game makes this key itself and sends it with the score. The picture's file name is
    // derived from the same key, which is what ties the later upload to this run.
    EXPECT_EQ(stored.pictureKey, form.generatedKey);
    EXPECT_FALSE(urlAnswer(scoreRequest(base, form.slotTexts)).codeIs("resultData", code::kCompleted))
        << "a run is taken once";

    const QByteArray jpeg = dev::demoMapPicture(99);
    // The same boundary goes into the header and the body; if the two differed, the body could not
    // be split into its parts.
    const QByteArray boundary = UploadBoundary::current(random);
    const auto up =
        exchange(t, uploadRequest(base, boundary, uploadBody(boundary, pictureFileName(form.generatedKey), jpeg)));
    ASSERT_TRUE(up && up->ok);
    const auto sent = svc.requestsTo(script::kUpload);
    ASSERT_EQ(sent.size(), 1u);
    const QByteArray& raw = sent[0].raw;
    // The leading line break makes the search match from the start of a header line, not text
    // inside another one.
    const qsizetype cache = raw.indexOf("\r\nCache-Control: no-cache\r\n");
    const qsizetype type = raw.indexOf("\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n");
    ASSERT_GE(cache, 0);
    ASSERT_GE(type, 0);
    EXPECT_LT(cache, type) << "Cache-Control first, then Content-Type";
    const auto& headers = sent[0].headers;
    EXPECT_EQ(std::count_if(headers.begin(), headers.end(), [](const auto& h) { return h.first == "Content-Type"; }),
              1);
    EXPECT_TRUE(sent[0].body.endsWith("--" + boundary + "--"));

    const QString file = pictureFileName(form.generatedKey);
    // The stored file is the JPEG plus one line break, two bytes more than the picture itself.
    // Both addresses must return exactly these bytes, and the picture still has to load from them.
    ASSERT_EQ(svc.picture(file), jpeg + "\r\n");
    for (const QString& url : {storedPictureAddress(base, form.generatedKey, 1), base + "/upload/" + file}) {
        const auto got = exchange(t, qv::HttpRequest{qv::HttpRequest::Method::Get, url, {}, {}, {}});
        ASSERT_TRUE(got && got->ok) << url.toStdString();
        EXPECT_EQ(got->body, jpeg + "\r\n");
    }
    const auto shown = quorvel::testing::loadPicture(t, storedPictureAddress(base, form.generatedKey, 1));
    ASSERT_TRUE(shown && shown->first);
    EXPECT_EQ(shown->second.size(), QSize(480, 480));
    // A second upload of the same key does not replace the stored picture.
    exchange(t, uploadRequest(base, boundary, uploadBody(boundary, file, dev::demoMapPicture(5))));
    EXPECT_EQ(svc.picture(file), jpeg + "\r\n");
}

TEST_F(GameServiceRoundTrip, UndecodablePictureAndMissingPictureAreIoErrors) {
    const auto missing =
        quorvel::testing::loadPicture(t, storedPictureAddress(base, "1767225600000" + QString(40, 'q'), 1));
    // The outer value says that an outcome arrived at all, and its first member whether the
    // picture loaded. A failure must be reported, not left waiting.
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->first);
    // These bytes begin as a JPEG does and are stored under the name asked for, so this failure
    // comes from decoding and not from a missing file.
    svc.storePicture("broken.jpg", "\xFF\xD8\xFF not really a picture");
    const auto broken = quorvel::testing::loadPicture(t, base + "/upload/broken.jpg");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->first);
}

TEST_F(GameServiceRoundTrip, LooseFormsReadAsThePristineOnes) {
    const double id = urlAnswer(ownStandingRequest(base, dev::kDemoName, dev::kDemoPassword)).number("resultPlayerID");
    // Each request is sent twice and must get the same answer both times. A score form would not
    // fit here, since its second sending is refused.
    const qv::HttpRequest requests[] = {
        loginRequest(base, dev::kDemoEmail, dev::kDemoPassword),
        loginRequest(base, dev::kDemoEmail, "wrong"),
        recoveryRequest(base, dev::kDemoEmail),
        ownStandingRequest(base, dev::kDemoName, dev::kDemoPassword),
        profileRequest(base, id, 1767225600000),
    };
    for (const qv::HttpRequest& r : requests) {
        SCOPED_TRACE(r.url.toStdString());
        svc.setQuirks({});
        const auto pristine = urlAnswer(r);
        svc.setQuirks({.looseForms = true});
        const auto loose = exchange(t, r);
        ASSERT_TRUE(loose && loose->ok);
        EXPECT_TRUE(loose->body.startsWith('&') && loose->body.endsWith('&') && loose->body.contains("&&"))
            << loose->body.constData();
        const auto read = ServiceAnswer::decode(loose->body);
        ASSERT_TRUE(read) << loose->body.constData();
        // The loose answer must give the pristine pairs in the same order, with one note at the
        // end. Empty pieces between doubled separators add no pair, a lone percent sign stays as
        // it is, and what cannot be decoded becomes U+FFFD.
        auto expected = pristine.pairs();
        expected.emplace_back("resultNote", QStringLiteral("100% sure, caf") + QChar(QChar::ReplacementCharacter));
        EXPECT_EQ(read->pairs(), expected);
    }
}

TEST_F(GameServiceRoundTrip, TheRealTimeDriverStampsRequestsWithTheSystemClock) {
    qv::QtDriver driver(t.scheduler());  // the app's clock
    // The loop has not run since: a clock counted from launch would stand still meanwhile.
    QThread::msleep(40);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The stamp is taken while the request is built, so it must lie between before and after; how
    // long the exchange takes does not matter.
    const qv::HttpRequest request = topListRequest(base, nocacheNow());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const auto got = exchange(t, request);
    ASSERT_TRUE(got && got->ok);
    const auto asked = svc.requestsTo(script::kTopList);
    ASSERT_EQ(asked.size(), 1u);
    const QByteArray target = asked[0].target;
    ASSERT_TRUE(target.startsWith("/tarvolin/tr.php5?nocache=")) << target.constData();
    const qint64 stamped = target.mid(target.indexOf('=') + 1).toLongLong();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
}

TEST_F(GameServiceRoundTrip, AnswersToAnExpiredGuardAreDropped) {
    auto guard = std::make_shared<int>(0);
    bool called = false;
    qv::rt().http().send(topListRequest(base, 1), guard, [&](const qv::HttpResponse&) { called = true; });
    // The guard goes before the loop has run, so the answer is sure to find it gone. If send kept
    // a strong reference, the handler would still be called.
    guard.reset();
    t.waitNetworkIdle(8000);
    EXPECT_FALSE(called);
    // A dropped answer must still end its request, so nothing stays pending.
    EXPECT_EQ(qv::rt().http().pending(), 0);
}

TEST_F(GameServiceRoundTrip, AnswersArriveLaterNeverInsideSend) {
    auto guard = std::make_shared<int>(0);
    bool called = false;
    // A malformed address could be refused at once, but even then the handler has to wait until
    // send has returned. The guard stays alive to the end here, or the failure would be dropped as
    // in the test above.
    qv::rt().http().send(qv::HttpRequest{qv::HttpRequest::Method::Get, "not an address", {}, {}, {}}, guard,
                         [&](const qv::HttpResponse& r) {
                             called = true;
                             EXPECT_FALSE(r.ok);
                         });
    EXPECT_FALSE(called);
    t.waitNetworkIdle(8000);
    EXPECT_TRUE(called);
}

}  // namespace
