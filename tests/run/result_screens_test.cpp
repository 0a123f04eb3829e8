// The bonus star clip and the result screens' timelines, stored result and killAll.
#include "run/game_over_controller.h"
#include "run/star.h"
#include "run/win_game_controller.h"
#include "service/share_screen_controller.h"
#include "support/game_fixture.h"

using namespace quorvel;

// Clips here go straight onto the stage or stay off it, with no run screen around them. The tests
// follow the timeline by frame number.
class RunClips : public quorvel::test::GameFixture {};

TEST_F(RunClips, StarSoundsOnFrameFiveAndRestsOnFrame110) {
    auto star = std::make_shared<Star>();
    t.stage().addChild(star);
    EXPECT_FALSE(star->mouseEnabled()) << "never takes a tap meant for the map";
    EXPECT_GE(star->totalFrames(), 110);
    int soundAt = 0;
    for (int i = 0; i < 200; ++i) {
        // Integer division gives 33, plus one is 34 ms, just over the 33.3 ms of a frame at 30 a
        // second, so each step reaches at least the next frame. 200 steps make 6.8 seconds, well
        // past frame 110.
        t.advance(1000 / 30 + 1);
        // Frames count from 1, so 0 stands for "not heard yet" and only the first hearing is
        // recorded.
        if (!soundAt && t.sounds().events.contains("play:StarSound")) soundAt = star->currentFrame();
    }
    EXPECT_EQ(soundAt, 5);
    EXPECT_EQ(t.sounds().events.count("play:StarSound"), 1);
    EXPECT_EQ(star->currentFrame(), 110);
}

TEST_F(RunClips, ResultScreensPlayTheirSoundAndStop) {
    struct Case {
        std::shared_ptr<ResultScreen> screen;
        const char* sound;
        int soundFrame, stopFrame;
    };
    const Case cases[] = {
        {std::make_shared<GameOverController>("timeover", 3, 240, 1, "ann", "pw", QByteArray("jpeg")), "GameOverSound",
         25, 255},
        {std::make_shared<WinGameController>(6, 9680, 5, "ann", "pw", QByteArray("jpeg")), "WinSound", 5, 277},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        // Drops what the previous screen played, so that the count below concerns this screen
        // alone.
        t.sounds().events.clear();
        t.stage().addChild(c.screen);
        EXPECT_GT(c.screen->frameOfLabel("end"), c.screen->frameOfLabel("score"));
        EXPECT_LE(c.screen->frameOfLabel("end"), c.stopFrame);
        EXPECT_GE(c.screen->totalFrames(), c.stopFrame);
        int soundAt = 0;
        // 400 steps of 34 ms are 13.6 seconds; the later stop frame, 277, is due after a little
        // more than nine.
        for (int i = 0; i < 400; ++i) {
            t.advance(1000 / 30 + 1);
            if (!soundAt && t.sounds().events.contains(QString("play:") + c.sound)) soundAt = c.screen->currentFrame();
        }
        EXPECT_EQ(soundAt, c.soundFrame);
        EXPECT_EQ(t.sounds().events.count(QString("play:") + c.sound), 1);
        EXPECT_EQ(c.screen->currentFrame(), c.stopFrame);
        for (const char* f : {"levels_txt", "score_txt", "stars_txt", "gameOverText_mc"})
            EXPECT_NE(c.screen->childByName(f), nullptr) << f;
        // The share box came at "end"; a stop (twice is harmless) leaves it and the stop frame.
        ASSERT_TRUE(c.screen->shareScreen_mc);
        c.screen->killAll();
        c.screen->killAll();
        EXPECT_EQ(c.screen->currentFrame(), c.stopFrame);
        EXPECT_EQ(c.screen->shareScreen_mc->parent(), c.screen.get());
        t.stage().removeChild(c.screen);
    }
}

// The screens are never staged or played, so the fields and the reason text must be in place as
// soon as the constructor returns.
TEST_F(RunClips, LostScreenKeepsTheResultAndShowsTheReason) {
    GameOverController lost("toofast", 2, 30, 1, "ann", "pw", QByteArray("\xff\xd8", 2));
    EXPECT_EQ(lost.gameOverReason, "toofast");
    // Kept as passed in. The "one less" for completed levels is applied only where the number is
    // shown or handed to the share box.
    EXPECT_EQ(lost.levels, 2);
    EXPECT_EQ(lost.score, 30);
    EXPECT_EQ(lost.stars, 1);
    EXPECT_EQ(lost.user, "ann");
    EXPECT_EQ(lost.mapPicByteArray.size(), 2);
    auto* reason = lost.child<qv::TextField>("gameOverText_mc.reason_txt");
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text(), "DISQUALIFIED FOR BEING TOO FAST");
    // An unknown reason must not blank the field or fail; the text from the symbol stays.
    GameOverController odd("nonsense", 1, 0, 0, "ann", "pw", {});
    auto* kept = odd.child<qv::TextField>("gameOverText_mc.reason_txt");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->text(), "THE RUN IS OVER") << "an unknown reason keeps the authored text";
    GameOverController timeOver("timeover", 1, 0, 0, "ann", "pw", {});
    EXPECT_EQ(timeOver.child<qv::TextField>("gameOverText_mc.reason_txt")->text(), "YOU RAN OUT OF TIME");
    EXPECT_FALSE(t.traces().lines.join("\n").contains("pw"));
}

// The count-up fields come in no faster than the screen's backdrop fades in over the run, and
// stand at full strength where the count-up runs.
TEST_F(RunClips, ResultFieldsFadeInWithTheBackdrop) {
    const std::shared_ptr<ResultScreen> screens[] = {
        std::make_shared<GameOverController>("timeover", 3, 240, 1, "ann", "pw", QByteArray("jpeg")),
        std::make_shared<WinGameController>(6, 9680, 5, "ann", "pw", QByteArray("jpeg"))};
    for (const auto& s : screens) {
        // The first child lies at the bottom of the drawing order, beneath the fields.
        const auto* backdrop = s->children().front().get();
        const int score = s->frameOfLabel("score");
        for (int f = 1; f <= score; ++f) {
            // Jumping to each frame looks at the authored timeline itself, without timers or
            // elapsed time.
            s->gotoAndStop(f);
            for (const char* n : {"levels_txt", "score_txt", "stars_txt"}) {
                const auto* field = s->childByName(n);
                EXPECT_LE(field->alpha(), backdrop->alpha()) << n << " on frame " << f;
                // Stricter than the check above: until the backdrop is fully opaque the fields
                // must not show at all. With a backdrop at 0.9, a field at 0.1 already fails.
                if (backdrop->alpha() < 1) {
                    EXPECT_EQ(field->alpha(), 0) << n << " on frame " << f;
                }
                // A field at 1 may not exceed the backdrop, so the backdrop has to be opaque here
                // too.
                if (f == score) {
                    EXPECT_EQ(field->alpha(), 1) << n;
                }
            }
        }
    }
}
