// The score submission and the map picture upload against a local game service.
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include "platform/app/qt_driver.h"
#include "platform/display/stage.h"
#include "service/save_score_controller.h"
#include "service/score_form.h"
#include "service/upload_body.h"
#include "support/game_fixture.h"
#include "tools/lib/game_service.h"

using namespace quorvel;
using Fault = dev::GameService::Fault;

namespace {
// Makes a real JPEG, a white square with a red diagonal, so the upload carries true binary data
// instead of text. The buffer writes straight into bytes, which is returned once the image is
// saved.
QByteArray mapJpeg() {
    QImage image(480, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < 480; ++x) image.setPixelColor(x, x, QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes;
}
}  // namespace

// Puts a signed-up player, a listening service and a screen on the stage in place, so that a test
// just has to call submit and wait for the network.
class ScoreSubmission : public quorvel::test::GameFixture {
protected:
    // The boundary is shared by the whole process, so it is reset first to keep one test from
    // inheriting another's. Port 0 lets the system choose a free port, which is why the base
    // address is read after listen. The password holds "+/=&%", characters with a meaning in
    // encoded forms, so a gap in the escaping ends in a refused record.
    ScoreSubmission() {
        UploadBoundary::reset();
        service.keepRequests();  // the test reads what the game sent
        service.listen(0);
        playerId = service.addAccount("Runner 7", "run@quorvel.test", "s3cret+/=&%");
        t.settings().set("serverBaseAddress", service.baseAddress());
        t.stage().addChild(resultScreen);
    }
    // The returned controller already has its generatedKey, though no answer has come yet. The
    // result screen holds it as a child, so a caller may drop the returned pointer and the
    // submission still lives. Passing another password gets the record refused.
    std::shared_ptr<SaveScoreController> submit(double score, double level, double stars,
                                                const QString& password = "s3cret+/=&%") {
        auto s = std::make_shared<SaveScoreController>("Runner 7", password, score, level, stars, jpeg);
        resultScreen->addChild(s);
        return s;
    }
    // Encoded once per test, so the upload is compared with the very bytes the controller was
    // given.
    QByteArray jpeg = mapJpeg();
    dev::GameService service;
    qint64 playerId = 0;
    std::shared_ptr<qv::Sprite> resultScreen = std::make_shared<qv::Sprite>();
};

TEST_F(ScoreSubmission, TheServiceTakesTheRealRecordWithTheKey) {
    struct Case {
        double score, level, stars;
        bool won;
    };
    // The win flag follows the level: 1, 3 and 5 give no win, 6 does. The zero row shows that a
    // run without score or stars is still sent and taken.
    const Case cases[] = {{240, 3, 1, false}, {0, 1, 0, false}, {4050, 5, 4, false}, {96800, 6, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        t.advance(7);  // a new millisecond: every run has its own timestamp
        // Read straight after the clock moved and before submit, so the key has to start with
        // exactly this value.
        const qint64 startedAt = t.scheduler().wallNow();
        auto s = submit(c.score, c.level, c.stars);
        const QString key = s->generatedKey;
        EXPECT_TRUE(key.startsWith(QString::number(startedAt)));
        // 13 digits of millisecond time plus 40 random characters make 53.
        EXPECT_EQ(key.size(), 53);
        EXPECT_TRUE(QRegularExpression("^[0-9]{13}[A-Za-z0-9]{40}$").match(key).hasMatch()) << key.toStdString();
        // The submission shows nothing and blocks no input on the screen it sits on.
        EXPECT_TRUE(s->children().empty());
        EXPECT_FALSE(s->blocker());
        ASSERT_TRUE(t.waitNetworkIdle());
        // back() needs at least one game, so the row stops here if the service took none.
        ASSERT_FALSE(service.games().empty());
        const auto& g = service.games().back();
        EXPECT_EQ(g.playerId, playerId);
        EXPECT_EQ(g.pictureKey, key);
        EXPECT_EQ(g.score, qint64(c.score));
        EXPECT_EQ(g.stars, int(c.stars));
        EXPECT_EQ(g.won, c.won);
        EXPECT_EQ(s->generatedKey, key) << "the key never changes";
        resultScreen->removeChild(s.get());
    }
    // One request for each of the four rows, so no run was sent twice.
    EXPECT_EQ(service.requestsTo("ss.php5").size(), 4u);
    // Searching for the plain start of the password also finds it in a trace where the special
    // characters behind it were escaped.
    EXPECT_FALSE(t.traces().lines.join("\n").contains("s3cret"));
}

TEST_F(ScoreSubmission, TheUploadFollowsCompletedWithThePictureByteForByte) {
    auto s = submit(240, 3, 1);
    const QString key = s->generatedKey;
    ASSERT_TRUE(t.waitNetworkIdle());
    const auto& all = service.requests();
    // Exactly two requests, and their order counts: the score goes first and the picture follows
    // its completed answer.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].path, "/tarvolin/ss.php5");
    const dev::WireRequest& up = all[1];
    EXPECT_EQ(up.method, "POST");
    EXPECT_EQ(up.path, "/tarvolin/uploadpicture.php");
    // Cache-Control first, then the Content-Type naming the body's boundary.
    int cache = -1, type = -1;
    // Records where each header stands, with -1 for one that is absent, so that presence and order
    // can be checked apart.
    for (int i = 0; i < int(up.headers.size()); ++i) {
        if (up.headers[size_t(i)].first.toLower() == "cache-control") cache = i;
        if (up.headers[size_t(i)].first.toLower() == "content-type") type = i;
    }
    ASSERT_GE(cache, 0);
    ASSERT_GT(type, cache);
    EXPECT_EQ(up.headers[size_t(cache)].second, "no-cache");
    // Asks for the boundary after the upload. It stays the same for the whole app run, so this is
    // the one the request used.
    const QByteArray boundary = UploadBoundary::current();
    EXPECT_EQ(up.headers[size_t(type)].second, "multipart/form-data; boundary=" + boundary);
    EXPECT_FALSE(boundary.contains('z'));
    EXPECT_EQ(up.body, uploadBody(boundary, key + ".jpg", jpeg));
    // All that surrounds the picture is of fixed length, because boundary and key have fixed
    // lengths; only the picture makes the size vary.
    EXPECT_EQ(up.body.size(), 482 + jpeg.size());
    EXPECT_TRUE(up.body.endsWith("--" + boundary + "--"));
    const auto parts = dev::parseMultipart(up.body, boundary);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 3u);
    EXPECT_EQ((*parts)[0].content, (key + ".jpg").toUtf8());
    EXPECT_EQ((*parts)[1].fileName.value_or(""), key + ".jpg");
    // The body puts two line breaks after the picture. The reader takes the last one as part of
    // the delimiter, so the other stays in the content.
    EXPECT_EQ((*parts)[1].content, jpeg + "\r\n");
    EXPECT_EQ(service.picture(key + ".jpg").value_or(QByteArray()),
              jpeg + "\r\n");  // as the multipart reader takes the file part

    // A second run of the same app run uses the same boundary.
    t.advance(5);
    // The clock has moved on, so this run has a key and a picture name of its own while the
    // boundary stays.
    auto second = submit(10, 1, 0);
    ASSERT_TRUE(t.waitNetworkIdle());
    const auto uploads = service.requestsTo("uploadpicture.php");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].header("Content-Type").value_or(""), "multipart/form-data; boundary=" + boundary);
    EXPECT_TRUE(service.picture(second->generatedKey + ".jpg").has_value());
}

TEST_F(ScoreSubmission, NoUploadUnlessTheServiceSaysCompleted) {
    struct Case {
        const char* what;
        Fault fault;
        QString password;
    };
    const Case cases[] = {
        {"refused record", Fault::None, "wrong"},
        {"server error", Fault::Status500, "s3cret+/=&%"},
        {"garbage answer", Fault::Garbage, "s3cret+/=&%"},
        {"dropped connection", Fault::DropConnection, "s3cret+/=&%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.clearRequests();
        // Set anew in each row, None included, so that a row does not run under the fault of the
        // one before.
        service.setFault("ss.php5", c.fault);
        auto s = submit(240, 3, 1, c.password);
        const QString key = s->generatedKey;
        ASSERT_TRUE(t.waitNetworkIdle());
        // A minute of test time would set off any retry timer, and the second wait would let its
        // request arrive before the counts below.
        t.advance(60000);
        ASSERT_TRUE(t.waitNetworkIdle());
        EXPECT_EQ(service.requestsTo("ss.php5").size(), 1u) << "one attempt, never retried";
        EXPECT_TRUE(service.requestsTo("uploadpicture.php").empty());
        EXPECT_EQ(s->generatedKey, key);
        EXPECT_TRUE(s->children().empty());
        resultScreen->removeChild(s.get());
    }
    // None of the four rows left a game behind, the dropped connection included.
    EXPECT_TRUE(service.games().empty());
}

TEST_F(ScoreSubmission, ACompletedAnswerFromALooseScriptStillUploadsThePicture) {
    // "&resultData=completed&&resultNote=100% sure, caf\xE9&": stray "&", a lone "%", Latin-1.
    service.setQuirks({.looseForms = true});
    // Empty pairs and a lone percent sign must not spoil the whole answer, or the picture of an
    // accepted run would never be sent.
    auto s = submit(240, 3, 1);
    ASSERT_TRUE(t.waitNetworkIdle());
    ASSERT_EQ(service.requestsTo("uploadpicture.php").size(), 1u);
    EXPECT_EQ(service.picture(s->generatedKey + ".jpg").value_or(QByteArray()), jpeg + "\r\n");
}

TEST_F(ScoreSubmission, OnTheRealTimeDriverThePictureKeyCarriesTheSystemClock) {
    qv::QtDriver driver(t.scheduler());  // the app's clock
    QThread::msleep(40);                 // the loop has not run since
    // Taken after the sleep, so a time kept from the loop's last turn would be about 40 ms too old
    // and fall below this bound.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    auto s = submit(240, 3, 1);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // Cutting off the 40 random characters leaves the time in milliseconds.
    const qint64 stamped = s->generatedKey.left(s->generatedKey.size() - 40).toLongLong();
    EXPECT_GE(stamped, before) << s->generatedKey.toStdString();
    EXPECT_LE(stamped, after) << s->generatedKey.toStdString();
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_TRUE(service.picture(s->generatedKey + ".jpg").has_value()) << "the service took the run under that key";
}

TEST_F(ScoreSubmission, ACompletedAnswerWithTrailingTextIsNoCompleted) {
    // The escaped line feed becomes part of the value, and "completed" with a line feed behind it
    // is a different code.
    service.setGarbage("resultData=completed%0A");
    service.setFault("ss.php5", Fault::Garbage);
    submit(240, 3, 1);
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_TRUE(service.requestsTo("uploadpicture.php").empty());
}

TEST_F(ScoreSubmission, AFailedUploadIsSentOnceAndChangesNothing) {
    for (Fault f : {Fault::Status500, Fault::DropConnection, Fault::Garbage}) {
        service.clearRequests();
        // Just the upload script fails; the score script still answers completed, which is what
        // gets the upload sent in the first place.
        service.setFault("uploadpicture.php", f);
        // A new millisecond gives each run its own key, so the picture check below cannot meet one
        // from another row.
        t.advance(3);
        auto s = submit(60, 2, 1);
        ASSERT_TRUE(t.waitNetworkIdle());
        t.advance(60000);
        ASSERT_TRUE(t.waitNetworkIdle());
        EXPECT_EQ(service.requestsTo("uploadpicture.php").size(), 1u);
        EXPECT_EQ(service.requestsTo("ss.php5").size(), 1u);
        EXPECT_FALSE(service.picture(s->generatedKey + ".jpg").has_value());
        resultScreen->removeChild(s.get());
    }
}

TEST_F(ScoreSubmission, RunsOnWhenItsScreenIsGoneBeforeTheAnswers) {
    service.setFault("ss.php5", Fault::Late, 150);
    auto s = submit(1260, 4, 3);
    // Copied while the controller exists, since the picture is looked up by this key after it is
    // gone.
    const QString key = s->generatedKey;
    std::weak_ptr<SaveScoreController> weak = s;
    // The controller is released step by step: from its screen, then the screen from the stage,
    // then both local pointers. The answer is still held back meanwhile.
    resultScreen->removeChild(s.get());
    t.stage().removeChild(resultScreen.get());
    s.reset();
    resultScreen.reset();
    t.scheduler().runPending();
    // Shows that the pending exchange does not keep the controller alive. Score and picture
    // therefore have to get through on what the exchange itself carries.
    ASSERT_TRUE(weak.expired());
    ASSERT_TRUE(t.waitNetworkIdle());
    ASSERT_EQ(service.games().size(), 1u);
    EXPECT_EQ(service.picture(key + ".jpg").value_or(QByteArray()), jpeg + "\r\n");
}
