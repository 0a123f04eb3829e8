// The title renders offscreen, with its emblem turned by the stage's perspective.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "app/engine.h"
#include "app/title_screen_controller.h"
#include "core/guide_screen_controller.h"
#include "platform/app/app_control.h"
#include "platform/app/trace.h"
#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"
#include "service/login_screen_controller.h"
#include "service/register_screen_controller.h"
#include "support/game_fixture.h"

using namespace quorvel;

// Checks the title clip both alone and held by an Engine, feeding it taps and simulated time
// through the fixture's t. Tests that go on to use the title's buttons tap skip_btn first, which
// stops the intro on its idle label. To compare calls that go to different backends, one test
// replaces the runtime's sounds, trace and app with loggers that all write to a single ActionLog.
// The login outcomes are called on the title directly, and the result is read from the screens
// Engine holds afterwards.
class TitleRender : public quorvel::test::GameFixture {};

TEST_F(TitleRender, TitleStageIsNotBlank) {
    t.stage().addChild(std::make_shared<Engine>());
    t.advance(3000);
    const QImage img = t.renderStage();
    // The set keeps each colour once, so a blank stage would leave a single entry however many
    // pixels are sampled. Every seventh pixel in both directions is enough to tell the difference.
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}

TEST_F(TitleRender, SpinTurnsOnceAndRestsAt359) {
    auto title = std::make_shared<TitleScreenController>();
    // The spin clip joins the title on frame 20, so the title has to stand on a later frame before
    // the child can be looked up.
    title->gotoAndStop(30);
    auto* spin = title->child<qv::MovieClip>("startAni_mc_153");
    ASSERT_NE(spin, nullptr);
    auto* emblem = spin->childByName("emblem_mc");
    // Pairs of the spin's frame and the emblem's angle in degrees. Frames 15 and 27 both give 359,
    // so the turn is finished by 15 and the clip's end still holds it.
    const std::pair<int, double> expected[] = {{1, 0}, {5, 189.863}, {15, 359}, {27, 359}};
    for (auto [frame, deg] : expected) {
        spin->gotoAndStop(frame);
        EXPECT_DOUBLE_EQ(emblem->rotationY(), deg) << frame;
    }
}

TEST_F(TitleRender, SkipStopsOnIdleWithoutASound) {
    auto engine = std::make_shared<Engine>();
    t.stage().addChild(engine);
    t.advance(200);
    ASSERT_TRUE(t.stage().tapObject(engine->titleScreen_mc->childByName("skip_btn")));
    EXPECT_EQ(engine->titleScreen_mc->currentLabel(), "idle");
    EXPECT_FALSE(engine->titleScreen_mc->isPlaying());
    // Sound events are recorded as "play:" plus the name, so this looks for the exact entry a
    // click would leave.
    EXPECT_FALSE(t.sounds().events.contains("play:Beep1Sound"));
}

// Each window covers the whole stage: nothing of the screen below takes a tap while it is open,
// and the window's own buttons do.
TEST_F(TitleRender, WindowsTakeEveryTapOffTheScreenBelow) {
    auto engine = std::make_shared<Engine>();
    t.stage().addChild(engine);
    auto& title = *engine->titleScreen_mc;
    ASSERT_TRUE(t.stage().tapObject(title.childByName("skip_btn")));
    const char* titleButtons[] = {"start_btn", "instructions_btn", "exit_btn", "skip_btn"};

    ASSERT_TRUE(t.stage().tapObject(title.childByName("instructions_btn")));
    ASSERT_TRUE(title.guideScreen_mc);
    for (const char* name : titleButtons) EXPECT_FALSE(t.stage().tapObject(title.childByName(name))) << name;
    ASSERT_TRUE(t.stage().tapObject(title.guideScreen_mc->childByName("close_btn")));
    EXPECT_FALSE(title.guideScreen_mc);

    // Tapping start_btn also shows that closing the guide gave the title its taps back.
    ASSERT_TRUE(t.stage().tapObject(title.childByName("start_btn")));
    ASSERT_TRUE(title.loginScreen_mc);
    auto& login = *title.loginScreen_mc;
    for (const char* name : titleButtons) EXPECT_FALSE(t.stage().tapObject(title.childByName(name))) << name;
    ASSERT_TRUE(t.stage().tapObject(login.childByName("register_btn")));
    ASSERT_TRUE(login.registerScreen_mc);
    // The same rule one level up: the register window covers the login window that opened it, and
    // further down the recover window does too.
    for (const char* name : {"recover_btn", "loginScreenLogin_btn", "txt_username"})
        EXPECT_FALSE(t.stage().tapObject(login.childByName(name))) << name;
    ASSERT_TRUE(t.stage().tapObject(login.registerScreen_mc->childByName("windowClose_btn")));
    ASSERT_TRUE(t.stage().tapObject(login.childByName("recover_btn")));
    ASSERT_TRUE(login.recoverScreen_mc);
    EXPECT_FALSE(t.stage().tapObject(login.childByName("register_btn")));
}

TEST_F(TitleRender, IntroLeftToPlayStopsOnFrame198WithTheSpinAtRestOnFrame27) {
    auto engine = std::make_shared<Engine>();
    t.stage().addChild(engine);
    auto& title = *engine->titleScreen_mc;
    // The spin comes in on the title's frame 20 and turns as its own timeline plays: half a
    // turn by its frame 5.
    qv::MovieClip* spin = nullptr;
    // Steps of 10 ms are fine enough not to jump past frame 5, which is then checked exactly; 400
    // of them cap the wait at 4 simulated seconds. The child is looked up again after each step
    // because it is absent until the title reaches it.
    for (int i = 0; i < 400 && !(spin && spin->currentFrame() >= 5); ++i) {
        t.advance(10);
        spin = title.child<qv::MovieClip>("startAni_mc_153");
    }
    ASSERT_NE(spin, nullptr);
    ASSERT_EQ(spin->currentFrame(), 5);
    auto* emblem = spin->childByName("emblem_mc");
    EXPECT_DOUBLE_EQ(emblem->rotationY(), 189.863);
    // Nothing here calls stop: both timelines must run to their last frames and halt by themselves
    // within these 10 seconds. The plain pointers spin and emblem are read again afterwards, so
    // the title must still hold that same clip on frame 198.
    t.advance(10000);
    EXPECT_EQ(title.currentFrame(), 198);
    EXPECT_FALSE(title.isPlaying());
    EXPECT_EQ(spin->currentFrame(), 27);
    EXPECT_FALSE(spin->isPlaying());
    EXPECT_DOUBLE_EQ(emblem->rotationY(), 359);
}

// What the title's buttons do, in one log in the order they do it: sounds and trace lines, each
// with the windows the title holds at that moment, and the quit.
struct ActionLog {
    QStringList lines;
    // Called while an entry is being written, so it must be set before the first sound or trace
    // line arrives; calling an empty std::function throws.
    std::function<QString()> windows;
};
// Holds a reference to the log, as the two loggers below do, so that entries from all three fall
// into one list in the order of the calls.
class LoggedSounds : public qv::SoundSystem {
public:
    explicit LoggedSounds(ActionLog& log) : log_(log) {}
    void play(const QString& name) override { log_.lines << "play:" + name + log_.windows(); }
    void stopAll() override { log_.lines << "stopAll"; }

private:
    ActionLog& log_;
};
class LoggedTrace : public qv::Trace {
public:
    explicit LoggedTrace(ActionLog& log) : log_(log) {}
    void line(const QString& text) override { log_.lines << "trace:" + text + log_.windows(); }

private:
    ActionLog& log_;
};
class LoggedApp : public qv::AppControl {
public:
    explicit LoggedApp(ActionLog& log) : log_(log) {}
    void keepAwake() override {}
    // Only notes the request, so the test goes on running and can check that quit came last. Like
    // stopAll, it is logged without the list of windows.
    void quit() override { log_.lines << "quit"; }
    void openUrl(const QString& url, const QString&) override { log_.lines << "open:" + url; }

private:
    ActionLog& log_;
};

TEST_F(TitleRender, StartInstructionsAndExitClickAndTraceBeforeTheyAct) {
    auto engine = std::make_shared<Engine>();
    t.stage().addChild(engine);
    auto& title = *engine->titleScreen_mc;
    ASSERT_TRUE(t.stage().tapObject(title.childByName("skip_btn")));
    ActionLog log;
    // Reads the title's windows at each call, not once when it is assigned, which is what lets an
    // entry show whether a window was already open.
    log.windows = [&] {
        return QString(title.loginScreen_mc ? " +login" : "") + (title.guideScreen_mc ? " +guide" : "");
    };
    // The loggers go in after the skip, so whatever the intro and the skip set off stays out of
    // the log.
    t.runtime().setSounds(std::make_unique<LoggedSounds>(log));
    t.runtime().setTrace(std::make_unique<LoggedTrace>(log));
    t.runtime().setApp(std::make_unique<LoggedApp>(log));

    ASSERT_TRUE(t.stage().tapObject(title.childByName("start_btn")));
    // Neither entry ends in " +login", so the click and the trace both came before the window
    // existed. Had the window opened first, the log would start with "play:Beep1Sound +login".
    EXPECT_EQ(log.lines, (QStringList{"play:Beep1Sound", "trace:start"}));
    ASSERT_TRUE(title.loginScreen_mc);
    EXPECT_EQ(title.loginScreen_mc->parent(), &title);
    // An open window takes the taps meant for the title, so it has to go before the next button is
    // tried.
    title.closeLoginScreen();

    log.lines.clear();
    ASSERT_TRUE(t.stage().tapObject(title.childByName("instructions_btn")));
    EXPECT_EQ(log.lines, (QStringList{"play:Beep1Sound", "trace:info"}));
    ASSERT_TRUE(title.guideScreen_mc);
    EXPECT_EQ(title.guideScreen_mc->parent(), &title);
    title.closeGuideScreen();

    log.lines.clear();
    ASSERT_TRUE(t.stage().tapObject(title.childByName("exit_btn")));
    EXPECT_EQ(log.lines, (QStringList{"play:Beep1Sound", "trace:exit", "quit"}));
}

// The login window's outcomes reach Engine through the title, with the window open or not.
TEST_F(TitleRender, LoginOutcomesRemoveTheWindowAndPassOnToEngine) {
    for (const bool expired : {false, true}) {
        for (const bool withWindow : {false, true}) {
            SCOPED_TRACE(std::string(expired ? "expired" : "complete") +
                         (withWindow ? ", window open" : ", no window"));
            // Each of the four rounds starts with a new Engine on an emptied stage, so no screen
            // from the round before can satisfy a check.
            t.stage().removeChildren();
            auto engine = std::make_shared<Engine>();
            t.stage().addChild(engine);
            // A copy, not a reference to Engine's member as in the other tests: that member is
            // empty after the outcome, yet the title's parent is still to be read. The window is
            // kept in a shared pointer for the same reason.
            auto title = engine->titleScreen_mc;
            ASSERT_TRUE(t.stage().tapObject(title->childByName("skip_btn")));
            std::shared_ptr<qv::DisplayObject> window;
            if (withWindow) {
                ASSERT_TRUE(t.stage().tapObject(title->childByName("start_btn")));
                window = title->loginScreen_mc;
                ASSERT_TRUE(window);
            }
            if (expired) title->versionExpired();
            else title->loginComplete();
            if (window) {
                EXPECT_EQ(window->parent(), nullptr) << "the window is removed";
                EXPECT_FALSE(title->loginScreen_mc);
            }
            EXPECT_FALSE(engine->titleScreen_mc);
            EXPECT_EQ(title->parent(), nullptr);
            // Exactly one follow-up screen may exist: the update screen after an expired version,
            // the player menu after a completed login.
            EXPECT_EQ(bool(engine->updateScreen_mc), expired);
            EXPECT_EQ(bool(engine->playerMenuScreen_mc), !expired);
            // Runs work still queued by this round before the next one clears the stage.
            t.scheduler().runPending();
        }
    }
}
