// The result screens after the end of a run: the count-up, the score submission they start, the
// share box at "end", the rank screen that slides in after it, and killAll.
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include "platform/display/text_field.h"
#include "platform/testing/test_runtime.h"
#include "run/game_over_controller.h"
#include "run/win_game_controller.h"
#include "service/my_rank_screen.h"
#include "service/save_score_controller.h"
#include "service/share_screen_controller.h"
#include "service/upload_body.h"
#include "support/game_fixture.h"
#include "tools/lib/game_service.h"

using namespace quorvel;

namespace {
// A real encoded picture, so the upload carries genuine binary data. The buffer writes straight
// into bytes, which is complete once save returns.
QByteArray smallJpeg() {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes;
}

// An absent field yields a marker text, so a comparison fails with a readable message and no null
// pointer is followed.
QString textOf(const qv::DisplayObject& screen, const char* name) {
    auto* field = screen.child<qv::TextField>(QString::fromLatin1(name));
    return field ? field->text() : QStringLiteral("<missing>");
}

// Looks at direct children only and counts derived types too, since the cast succeeds for them;
// each comparison adds 0 or 1.
template <class T> int childrenOfType(const qv::DisplayObject& parent) {
    int n = 0;
    for (const auto& c : parent.children()) n += dynamic_cast<T*>(c.get()) != nullptr;
    return n;
}
}  // namespace

// Puts result screens on a staged run screen and lets them talk to a local game service. The
// members declared at the end, among them the JPEG and the run screen, are initialised before the
// constructor body uses them.
class ResultScreenFlow : public quorvel::test::GameFixture {
protected:
    ResultScreenFlow() {
        UploadBoundary::reset();
        service.keepRequests();  // the test reads what the game sent
        // Listening comes before the base address is read, because the address handed to the
        // settings has to be the one the service listens on.
        service.listen(0);
        // Must match the name and password that lost() and won() pass. The characters + / = have a
        // meaning of their own in URL-encoded forms, so a missing escape would change the password
        // on its way.
        service.addAccount("Runner7", "run@quorvel.test", "s3cret+/=");
        t.settings().set("serverBaseAddress", service.baseAddress());
        t.stage().addChild(runScreen);
    }
    std::shared_ptr<GameOverController> lost(int level, double score, int stars, const QString& reason = "timeover") {
        auto s = std::make_shared<GameOverController>(reason, level, score, stars, "Runner7", "s3cret+/=", jpeg);
        runScreen->addChild(s);
        return s;
    }
    // A win is always built with level 6, one past the last, which the screen shows as "5 of 5".
    std::shared_ptr<WinGameController> won(double score, int stars) {
        auto s = std::make_shared<WinGameController>(6, score, stars, "Runner7", "s3cret+/=", jpeg);
        runScreen->addChild(s);
        return s;
    }
    // Plays the timeline up to the frame carrying the label; the frame check has seen it then.
    void toLabel(qv::MovieClip& screen, const QString& label) {
        // Moves one millisecond at a time so that it stops as soon as the frame is reached, which
        // the 50 ms tick checks rely on. The guard gives up after a minute of virtual time. A
        // failed ASSERT leaves only this helper, not the calling test.
        const int frame = screen.frameOfLabel(label);
        ASSERT_GT(frame, 0) << label.toStdString();
        for (int guard = 0; screen.currentFrame() < frame && guard < 60000; ++guard) t.advance(1);
        ASSERT_EQ(screen.currentFrame(), frame);
    }
    // Counts since the events were last cleared, so a test that goes through several screens has
    // to clear them in between.
    int beeps() { return int(t.sounds().events.count("play:ShortBeepSound")); }

    QByteArray jpeg = smallJpeg();
    dev::GameService service;
    std::shared_ptr<qv::Sprite> runScreen = std::make_shared<qv::Sprite>();
};

TEST_F(ResultScreenFlow, CountUpStepsEvery50MsAndBeepsOnlyWhenTheScoreTextChanges) {
    struct Case {
        const char* what;
        bool win;
        int level;
        double score;
        int stars;
        QString levels;
        QStringList scores;
        QStringList starTexts;
        std::vector<int> silentSteps;  // steps without a beep
    };
    const QStringList zeros(15, "0");
    // Step n of 15 shows n/15 of the final value, cut to a whole number: with ten points, step 4
    // gives 2.67 and shows "2" as step 3 did, hence a silent step. The levels text is the level
    // minus one. In the last case step 11 shows 109 where exact arithmetic gives 110, so changing
    // the rounding or the order of operations in the count-up can break this row.
    const Case cases[] = {
        {"nothing scored", false, 1, 0, 0, "0 of 5", zeros, zeros, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"ten points, five stars",
         false,
         2,
         10,
         5,
         "1 of 5",
         {"0", "1", "2", "2", "3", "4", "4", "5", "6", "6", "7", "8", "8", "9", "10"},
         {"0", "0", "1", "1", "1", "2", "2", "2", "3", "3", "3", "4", "4", "4", "5"},
         {1, 4, 7, 10, 13}},
        {"level three with 240 and a star",
         false,
         3,
         240,
         1,
         "2 of 5",
         {"16", "32", "48", "64", "80", "96", "112", "128", "144", "160", "176", "192", "208", "224", "240"},
         {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"},
         {}},
        {"won with 150",
         true,
         6,
         150,
         0,
         "5 of 5",
         {"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "109", "120", "130", "140", "150"},
         zeros,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ResultScreen> screen;
        if (c.win) screen = won(c.score, c.stars);
        else screen = lost(c.level, c.score, c.stars);
        // Taken before the first tick, to prove below that the authored text stays until then.
        const QString authoredScore = textOf(*screen, "score_txt");
        toLabel(*screen, "score");
        const std::pair<const char*, double> placed[] = {{"levels_txt", 163}, {"score_txt", 386}, {"stars_txt", 636}};
        for (const auto& [name, y] : placed) {
            EXPECT_EQ(screen->childByName(name)->x(), 82) << name;
            EXPECT_EQ(screen->childByName(name)->y(), y) << name;
        }
        // 49 ms and then 1 ms pin the first tick to exactly 50 ms after the "score" frame.
        t.advance(49);
        EXPECT_EQ(textOf(*screen, "score_txt"), authoredScore) << "nothing changes before the first tick";
        t.advance(1);
        QStringList scores, starTexts;
        std::vector<int> silent;
        // Step 1 has already happened in the advance above, so it is judged by the total number of
        // beeps; later steps compare the count before and after their own 50 ms.
        for (int step = 1; step <= 15; ++step) {
            if (step > 1) {
                const int before = beeps();
                t.advance(50);
                if (beeps() == before) silent.push_back(step);
            } else if (beeps() == 0) {
                silent.push_back(step);
            }
            EXPECT_EQ(textOf(*screen, "levels_txt"), c.levels) << "step " << step;
            scores << textOf(*screen, "score_txt");
            // Cuts the five characters of " of 5"; the next check makes sure that this is what was
            // cut.
            starTexts << textOf(*screen, "stars_txt").chopped(5);
            EXPECT_TRUE(textOf(*screen, "stars_txt").endsWith(" of 5"));
        }
        EXPECT_EQ(scores, c.scores);
        EXPECT_EQ(starTexts, c.starTexts);
        EXPECT_EQ(silent, c.silentSteps);
        // The silent list only tells no beep from some beep. The total also catches a step that
        // beeps twice.
        EXPECT_EQ(beeps(), 15 - int(c.silentSteps.size()));
        // The 16th tick stops the timer: nothing counts any more.
        t.advance(50);
        // Fifteen counting ticks plus the one that finds nothing left to do and stops the timer.
        EXPECT_EQ(screen->updateCounter, 16);
        t.advance(2000);
        EXPECT_EQ(screen->updateCounter, 16);
        EXPECT_EQ(textOf(*screen, "score_txt"), c.scores.last());
        // The cases share one fixture, so beeps and screen are cleared away before the next case
        // counts from zero.
        t.sounds().events.clear();
        screen->killAll();
        runScreen->removeChild(screen.get());
    }
}

TEST_F(ResultScreenFlow, SubmitsAtOnceAndHandsTheKeyToTheShareBoxAtEnd) {
    auto screen = lost(3, 240, 1, "stopgame");
    ASSERT_NE(screen->saveScoreController_mc, nullptr);
    EXPECT_EQ(screen->saveScoreController_mc->parent(), screen.get());
    EXPECT_EQ(screen->saveScoreController_mc->x(), 0);
    EXPECT_EQ(screen->saveScoreController_mc->y(), 0);
    const QString key = screen->saveScoreController_mc->generatedKey;
    // 13 digits followed by 40 letters or digits, 53 characters in all; the same key names the
    // picture on the service.
    EXPECT_TRUE(QRegularExpression("^[0-9]{13}[A-Za-z0-9]{40}$").match(key).hasMatch()) << key.toStdString();
    t.waitNetworkIdle();
    ASSERT_EQ(service.games().size(), 1u) << "the score went out while the screen was still animating";
    EXPECT_EQ(service.games()[0].pictureKey, key);
    EXPECT_EQ(service.games()[0].score, 240);
    EXPECT_EQ(service.games()[0].stars, 1);
    EXPECT_FALSE(service.games()[0].won);
    // The stored picture is the JPEG plus a trailing line break, two bytes more than was passed
    // in. A picture that never arrived compares as empty and fails here without throwing.
    EXPECT_EQ(service.picture(key + ".jpg").value_or(QByteArray()), jpeg + "\r\n");
    EXPECT_EQ(screen->shareScreen_mc, nullptr);
    EXPECT_EQ(childrenOfType<ShareScreenController>(*screen), 0);

    toLabel(*screen, "end");
    ASSERT_NE(screen->shareScreen_mc, nullptr);
    EXPECT_EQ(screen->childAt(screen->numChildren() - 1), screen->shareScreen_mc) << "on top of the screen";
    EXPECT_EQ(screen->shareScreen_mc->x(), 0);
    EXPECT_EQ(screen->shareScreen_mc->y(), 0);
    EXPECT_EQ(screen->shareScreen_mc->user, "Runner7");
    EXPECT_EQ(screen->shareScreen_mc->score, 240);
    // Level 3 was being played when the run ended, so two levels count as completed.
    EXPECT_EQ(screen->shareScreen_mc->levels, 2);
    EXPECT_EQ(screen->shareScreen_mc->stars, 1);
    EXPECT_EQ(screen->shareScreen_mc->picture, key + ".jpg");
    // The check stopped at "end": playing on to the stop frame makes no second box.
    t.advance(5000);
    EXPECT_EQ(childrenOfType<ShareScreenController>(*screen), 1);
    EXPECT_EQ(screen->currentFrame(), GameOverController::kStopFrame);
    EXPECT_EQ(service.requestsTo("ss.php5").size(), 1u);
    // Escaping for a URL leaves these six characters as they are, so the search finds the password
    // in plain and in encoded form.
    EXPECT_FALSE(t.traces().lines.join("\n").contains("s3cret"));
}

TEST_F(ResultScreenFlow, AFailedSubmissionStillOffersTheShareBoxWithTheKey) {
    // Set before the screen is made, because making the screen already starts the submission.
    service.setFault("ss.php5", dev::GameService::Fault::Status500);
    auto screen = won(9680, 5);
    const QString key = screen->saveScoreController_mc->generatedKey;
    t.waitNetworkIdle();
    toLabel(*screen, "end");
    ASSERT_NE(screen->shareScreen_mc, nullptr);
    EXPECT_EQ(screen->shareScreen_mc->picture, key + ".jpg");
    EXPECT_EQ(screen->shareScreen_mc->levels, 5);
    // The picture is sent only after the score was accepted, so a refused score means no upload
    // request at all.
    EXPECT_TRUE(service.requestsTo("uploadpicture.php").empty());
}

TEST_F(ResultScreenFlow, CloseShareBoxSlidesTheRankScreenInFromBelowTheStage) {
    auto screen = lost(2, 30, 0);
    toLabel(*screen, "end");
    // A weak pointer, so that the test itself does not keep the box alive and the last check means
    // something.
    std::weak_ptr<ShareScreenController> box = screen->shareScreen_mc;
    // Goes through a real tap on the nested button, so the box is closed from inside its own tap
    // handling.
    ASSERT_TRUE(t.stage().tapObject(screen->shareScreen_mc->childByName("shareBox_mc.no_btn")));
    EXPECT_EQ(screen->shareScreen_mc, nullptr);
    EXPECT_EQ(childrenOfType<ShareScreenController>(*screen), 0);
    ASSERT_NE(screen->myRankScreen_mc, nullptr);
    EXPECT_EQ(screen->childAt(screen->numChildren() - 1), screen->myRankScreen_mc);
    EXPECT_EQ(screen->myRankScreen_mc->x(), 0);
    EXPECT_EQ(screen->myRankScreen_mc->y(), 800);
    EXPECT_EQ(screen->parent(), runScreen.get()) << "the result screen stays beneath";
    t.advance(250);
    // An exponential ease-out leaves 2^-5 of the way at half time: 800 / 32 = 25 pixels, well
    // under the bound of 60.
    const double halfway = screen->myRankScreen_mc->y();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 60) << "exponential ease-out covers most of the way in the first half";
    t.advance(300);
    EXPECT_EQ(screen->myRankScreen_mc->y(), 0);
    EXPECT_TRUE(box.expired()) << "the closed box is gone once its tap has been handled";
}

TEST_F(ResultScreenFlow, CloseShareBoxWithoutABoxStillBringsTheRankScreen) {
    auto screen = won(100, 1);
    // Called long before "end", when no share box has been made yet.
    screen->closeShareBox();
    ASSERT_NE(screen->myRankScreen_mc, nullptr);
    t.advance(600);
    EXPECT_EQ(screen->myRankScreen_mc->y(), 0);
}

TEST_F(ResultScreenFlow, KillAllBeforeScoreStopsCountUpAndShareBoxButNotTheSubmission) {
    auto screen = lost(4, 1260, 3, "tooslow");
    const QString key = screen->saveScoreController_mc->generatedKey;
    const QString authored = textOf(*screen, "score_txt");
    // Stops five frames short of "score", so the count-up timer has not been started when killAll
    // comes.
    for (int guard = 0; screen->currentFrame() < screen->frameOfLabel("score") - 5 && guard < 60000; ++guard)
        t.advance(1);
    screen->killAll();
    // Time enough for the count-up and the "end" frame to have come, had they not been stopped.
    t.advance(15000);
    EXPECT_EQ(screen->updateCounter, 0);
    EXPECT_EQ(textOf(*screen, "score_txt"), authored);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(screen->shareScreen_mc, nullptr);
    EXPECT_EQ(childrenOfType<ShareScreenController>(*screen), 0);
    t.waitNetworkIdle();
    ASSERT_EQ(service.games().size(), 1u);
    EXPECT_TRUE(service.picture(key + ".jpg").has_value()) << "the upload ran on after killAll";
}

TEST_F(ResultScreenFlow, KillAllDuringTheCountUpStopsIt) {
    auto screen = won(300, 2);
    toLabel(*screen, "score");
    // Ticks fall at 50, 100, 150 and 200 ms, so the counter stands at 4 and has to stay there.
    t.advance(200);  // four steps
    screen->killAll();
    const QString shown = textOf(*screen, "score_txt");
    t.advance(2000);
    EXPECT_EQ(screen->updateCounter, 4);
    EXPECT_EQ(textOf(*screen, "score_txt"), shown);
}

TEST_F(ResultScreenFlow, KillAllAfterCloseShareBoxRemovesTheRankScreenOnce) {
    auto screen = lost(1, 0, 0);
    toLabel(*screen, "end");
    screen->closeShareBox();
    std::weak_ptr<MyRankScreen> rank = screen->myRankScreen_mc;
    // Leaves the rank screen in the middle of its slide, so killAll has to deal with a running
    // movement as well.
    t.advance(100);
    screen->killAll();
    EXPECT_EQ(screen->myRankScreen_mc, nullptr);
    EXPECT_EQ(childrenOfType<MyRankScreen>(*screen), 0);
    t.advance(1000);
    EXPECT_TRUE(rank.expired()) << "nothing keeps the removed rank screen alive, not even its slide";
    // The second killAll finds no rank screen and must not take away some other child in its
    // place.
    const int childrenAfter = screen->numChildren();
    screen->killAll();
    EXPECT_EQ(screen->numChildren(), childrenAfter);
    EXPECT_EQ(screen->parent(), runScreen.get()) << "the result screen goes with the run screen, not by itself";
}

TEST_F(ResultScreenFlow, KillAllLeavesAShownShareBoxInPlace) {
    auto screen = lost(2, 50, 1);
    toLabel(*screen, "end");
    screen->killAll();
    ASSERT_NE(screen->shareScreen_mc, nullptr);
    EXPECT_EQ(screen->shareScreen_mc->parent(), screen.get());
}

TEST_F(ResultScreenFlow, TheSubmissionOutlivesADiscardedResultScreen) {
    // A restart right after the end: the run screen goes, and with it the result screen.
    service.setFault("ss.php5", dev::GameService::Fault::Late, 200);
    auto screen = lost(2, 30, 1, "stopgame");
    const QString key = screen->saveScoreController_mc->generatedKey;
    // Weak pointers show that screen and controller are really destroyed while the late answer is
    // still on its way.
    std::weak_ptr<ResultScreen> gone = screen;
    std::weak_ptr<SaveScoreController> submission = screen->saveScoreController_mc;
    screen->killAll();
    // The parent and the local variable both own the screen, so both have to let go; running the
    // pending work then releases what was put off.
    runScreen->removeChild(screen.get());
    screen.reset();
    t.scheduler().runPending();
    ASSERT_TRUE(gone.expired());
    // The controller is gone before the answer arrives, so the rest of the submission, picture
    // upload included, cannot depend on it.
    ASSERT_TRUE(submission.expired());
    t.waitNetworkIdle();
    ASSERT_EQ(service.games().size(), 1u);
    EXPECT_EQ(service.games()[0].pictureKey, key);
    EXPECT_EQ(service.picture(key + ".jpg").value_or(QByteArray()), jpeg + "\r\n");
}
