// The slide menu's drag and buttons, and the tips overlay's pause and slide.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/global_data.h"
#include "core/guide_screen_controller.h"
#include "core/info_screen_controller.h"
#include "core/menu_screen.h"
#include "platform/app/app_control.h"
#include "platform/display/stage.h"
#include "platform/motion/tween.h"
#include "platform/runtime.h"
#include "platform/sound/sound_system.h"
#include "support/game_fixture.h"
#include "support/recording_host.h"

using namespace quorvel;

namespace {
using Host = quorvel::test::RecordingHost;
}  // namespace

// Drives a MenuScreen and an InfoScreenController with synthetic touches and simulated time, then
// reads back their positions, labels and calls. The menu is a child of a RecordingHost, whose
// calls list shows what the menu asked of its holder; one test sends sounds and the quit to that
// same list to get a single order. The menu rests at y 750 when closed and at -50 when open, and
// time must be advanced after a release before it settles there. The tips tests share the static
// GlobalData::loggedScore, so each sets it before asking for a tip.
class SlideMenu : public quorvel::test::GameFixture {
protected:
    SlideMenu() {
        t.stage().addChild(host);
        menu->setY(750);
        host->addChild(menu);
        menu->showState("withstop");
    }
    // Drags from the handle to stage y and releases there.
    void drag(double toY) {
        // The handle moves with the menu, so its centre is taken anew in stage coordinates for
        // each drag. That lets the same helper start from either resting place.
        const QPointF handle = menu->childByName("menuSlider_btn")->boundsIn(&t.stage()).center();
        t.stage().touchBegin(handle);
        t.stage().touchMove({handle.x(), toY});
        t.stage().touchEnd({handle.x(), toY});
        // Long enough for the slide to end and the arrow to flip, so callers can check the resting
        // state at once.
        t.advance(1200);
    }
    // These initialisers run before the constructor's body, which already uses both objects.
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<MenuScreen> menu = std::make_shared<MenuScreen>();
};

TEST_F(SlideMenu, ReleasedAt400OpensAndAboveClosesWithTheArrowFollowing) {
    drag(400);
    // Stage y grows downwards, so "above" in the test's name means a larger y: a release at 400
    // opens the menu and the later one at 740 closes it.
    EXPECT_EQ(menu->y(), -50);
    EXPECT_EQ(menu->child<qv::MovieClip>("menuSliders_mc")->currentLabel(), "down");
    // While open, the menu hangs 50 px above the touch.
    const QPointF handle = menu->childByName("menuSlider_btn")->boundsIn(&t.stage()).center();
    t.stage().touchBegin(handle);
    t.stage().touchMove({handle.x(), 300});
    EXPECT_EQ(menu->y(), 250);
    // Following this touch would put the menu at 20 - 50 = -30.
    t.stage().touchMove({handle.x(), 20});  // outside the band: unchanged
    EXPECT_EQ(menu->y(), 250);
    // One pixel past the band would give 691. Staying at 250 shows that such a move is ignored,
    // not clamped to the edge's 690.
    t.stage().touchMove({handle.x(), 741});
    EXPECT_EQ(menu->y(), 250);
    t.stage().touchMove({handle.x(), 740});  // the band's edge moves it
    EXPECT_EQ(menu->y(), 690);
    t.stage().touchEnd({handle.x(), 740});
    // The release left the menu at 690, so closing still has 60 px to slide.
    t.advance(1200);
    EXPECT_EQ(menu->y(), 750);
    EXPECT_EQ(menu->child<qv::MovieClip>("menuSliders_mc")->currentLabel(), "up");
    EXPECT_TRUE(t.sounds().events.isEmpty());  // the handle makes no sound
}

// The player only ever touches the stage itself: the handle and its arrow must be within reach
// in both resting places, and the arrow rests where it was authored once it has flipped.
TEST_F(SlideMenu, HandleAndArrowStayOnTheStageOpenAndClosed) {
    const QRectF stageArea(0, 0, qv::Stage::kWidth, qv::Stage::kHeight);
    auto* arrow = menu->child<qv::MovieClip>("menuSliders_mc");
    const double restingArrowY = arrow->y();
    auto expectInReach = [&](const char* where) {
        const QRectF a = arrow->boundsIn(&t.stage());
        EXPECT_TRUE(stageArea.contains(a)) << where << ": arrow at " << a.top() << ".." << a.bottom();
        EXPECT_EQ(arrow->y(), restingArrowY) << where;
        // One point on the strip for each resting place. It lies 25 px below the menu's y when
        // closed (775 - 750) and 75 px below it when open (25 + 50), so the handle has to span
        // both.
        const QPointF grip(240, menu->y() < 0 ? 25 : 775);
        bool onHandle = false;
        // The hit may be something inside the button, so the walk goes up through the parents to
        // find the button itself.
        for (auto* o = t.stage().hitTest(grip); o; o = o->parent())
            if (o == menu->childByName("menuSlider_btn")) onHandle = true;
        EXPECT_TRUE(onHandle) << where << ": the strip at stage y " << grip.y() << " is not the handle";
    };
    expectInReach("closed");
    // Open by a drag from the closed strip, then close by a drag from the open menu's top strip.
    t.stage().touchBegin({240, 775});
    t.stage().touchMove({240, 300});
    t.stage().touchEnd({240, 300});
    t.advance(1200);
    ASSERT_EQ(menu->y(), -50);
    expectInReach("open");
    // Both drags in this test use fixed stage points. The helper drag() asks the handle where it
    // is and would find it even if it lay off the stage, which is the very thing to rule out here.
    t.stage().touchBegin({240, 25});
    t.stage().touchMove({240, 600});
    t.stage().touchEnd({240, 600});
    t.advance(1200);
    EXPECT_EQ(menu->y(), 750);
    EXPECT_EQ(arrow->currentLabel(), "up");
    expectInReach("closed again");
}

// A touch on the handle that ends where it began leaves the menu where it was, open or closed.
TEST_F(SlideMenu, AReleaseWithoutMovementChangesNothing) {
    auto* arrow = menu->child<qv::MovieClip>("menuSliders_mc");
    // The order matters: the fixture starts closed at 750, and the second round opens the menu
    // with a drag before testing at -50.
    for (const double restY : {750.0, -50.0}) {
        if (restY < 0) drag(300);
        ASSERT_EQ(menu->y(), restY);
        const QString label = arrow->currentLabel();
        const QPointF handle = menu->childByName("menuSlider_btn")->boundsIn(&t.stage()).center();
        t.stage().touchBegin(handle);
        t.stage().touchEnd(handle);
        t.advance(600);  // the menu has settled: its arrow already shows the right way
        // A needless flip would end on the same label and pass the checks after 1200 ms, so the
        // arrow is also examined halfway for a running tween.
        EXPECT_FALSE(qv::rt().tweens().isTweening(arrow)) << restY;
        t.advance(600);
        EXPECT_EQ(menu->y(), restY);
        EXPECT_EQ(arrow->currentLabel(), label) << restY;
        EXPECT_EQ(arrow->y(), 0) << restY;
    }
    // Touching the handle must not ask anything of the holder.
    EXPECT_TRUE(host->calls.isEmpty());
}

// Sounds and the quit go into the holder's record of calls, so the record shows their order.
class CallsSounds : public qv::SoundSystem {
public:
    explicit CallsSounds(QStringList& calls) : calls_(calls) {}
    void play(const QString& name) override { calls_ << "play:" + name; }
    void stopAll() override { calls_ << "stopAll"; }

private:
    QStringList& calls_;
};
class CallsApp : public qv::AppControl {
public:
    explicit CallsApp(QStringList& calls) : calls_(calls) {}
    void keepAwake() override {}
    void quit() override { calls_ << "quit"; }
    void openUrl(const QString& url, const QString&) override { calls_ << "open:" + url; }

private:
    QStringList& calls_;
};

TEST_F(SlideMenu, StopRestartAndExitActOnceEachWithAClickFirst) {
    // Sets the open position directly, bringing the buttons onto the stage without a drag.
    menu->setY(-50);
    t.runtime().setSounds(std::make_unique<CallsSounds>(host->calls));
    t.runtime().setApp(std::make_unique<CallsApp>(host->calls));
    auto* stop = menu->childByName("stopGame_btn");
    ASSERT_TRUE(stop->visible());
    ASSERT_TRUE(t.stage().tapObject(stop));
    // The result of the second tap is left unchecked; what counts is that it adds neither a click
    // nor a call to the list.
    t.stage().tapObject(stop);
    auto* restart = menu->childByName("restartGame_btn");
    ASSERT_TRUE(t.stage().tapObject(restart));
    t.stage().tapObject(restart);
    auto* exit = menu->childByName("exit_btn");
    ASSERT_TRUE(t.stage().tapObject(exit));
    t.stage().tapObject(exit);
    // Six taps leave three pairs. Restart and exit still work after stop has been used, so each
    // button keeps its own limit.
    EXPECT_EQ(host->calls, (QStringList{"play:Beep1Sound", "stopGame", "play:Beep1Sound", "restartGame",
                                        "play:Beep1Sound", "quit"}));
}

TEST_F(SlideMenu, WebSiteFollowAndInstructionsAnswerEveryTap) {
    menu->setY(-50);
    t.settings().set("webSiteAddress", "https://quorvel.example");
    t.settings().set("socialPageAddress", "https://social.quorvel.example/runs");
    for (const char* name : {"website_btn", "follow_btn", "website_btn", "follow_btn"})
        ASSERT_TRUE(t.stage().tapObject(menu->childByName(name))) << name;
    using Opened = std::vector<std::pair<QString, QString>>;
    // The second value of each pair is the target passed along with the address. Repeated
    // addresses must appear again, unlike the once-only buttons above.
    EXPECT_EQ(t.app().opened, (Opened{{"https://quorvel.example", "_self"},
                                      {"https://social.quorvel.example/runs", "_self"},
                                      {"https://quorvel.example", "_self"},
                                      {"https://social.quorvel.example/runs", "_self"}}));
    EXPECT_EQ(t.sounds().events.count("play:Beep1Sound"), 4);
    // The guide opens over the buttons with its origin on the stage centre while the menu is open.
    ASSERT_TRUE(t.stage().tapObject(menu->childByName("instructions_btn")));
    EXPECT_EQ(t.sounds().events.count("play:Beep1Sound"), 5);
    // Holding the first guide keeps it alive after it is closed. Its parent can then be read, and
    // the next guide cannot reuse its address, which would upset the comparison between the two.
    auto guide = menu->guideScreen_mc;
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->parent(), menu.get());
    // The last child is drawn on top, so the guide covers the buttons.
    EXPECT_EQ(menu->childIndex(guide.get()), menu->numChildren() - 1);
    // The position is relative to the menu, which stands at -50 while open: 450 - 50 puts the
    // guide at stage y 400.
    EXPECT_EQ(QPointF(guide->x(), guide->y()), QPointF(240, 450));
    EXPECT_EQ(guide->currentLabel(), "page1");
    ASSERT_TRUE(t.stage().tapObject(guide->childByName("close_btn")));
    EXPECT_FALSE(menu->guideScreen_mc);
    EXPECT_EQ(guide->parent(), nullptr);
    menu->closeGuideScreen();  // none held: nothing happens
    ASSERT_TRUE(t.stage().tapObject(menu->childByName("instructions_btn")));
    ASSERT_TRUE(menu->guideScreen_mc);
    EXPECT_NE(menu->guideScreen_mc, guide) << "a fresh guide";
    menu->closeGuideScreen();
    EXPECT_FALSE(menu->guideScreen_mc);
    // The menu opens and closes the guide and the links without involving its holder.
    EXPECT_EQ(host->calls, QStringList{});
}

TEST_F(SlideMenu, StopShowsOnlyWhileARunIsUnderWay) {
    for (const char* s : {"pregame", "nostop"}) {
        menu->showState(s);
        EXPECT_FALSE(menu->childByName("stopGame_btn")->visible()) << s;
        EXPECT_TRUE(menu->childByName("restartGame_btn")->visible()) << s;
    }
}

// The buttons a state shows stand in one evenly spaced column: a hidden button leaves no hole.
TEST_F(SlideMenu, EachStateShowsItsButtonsWithoutAGap) {
    const char* names[] = {"instructions_btn", "restartGame_btn", "stopGame_btn",
                           "website_btn",      "follow_btn",      "exit_btn"};
    for (const char* s : {"pregame", "withstop", "nostop"}) {
        menu->showState(s);
        // Bounds are taken in the menu's own coordinates, so its place on the stage plays no part.
        std::vector<QRectF> shown;
        for (const char* n : names)
            if (auto* b = menu->childByName(n); b->visible()) shown.push_back(b->boundsIn(menu.get()));
        // Only withstop shows all six buttons. The exact count also guarantees that the first two
        // entries exist before the gap is measured.
        ASSERT_EQ(shown.size(), std::string_view(s) == "withstop" ? 6u : 5u) << s;
        // The list of names does not follow the column, so the buttons are put in order from top
        // to bottom first.
        std::sort(shown.begin(), shown.end(), [](auto& a, auto& b) { return a.top() < b.top(); });
        const double gap = shown[1].top() - shown[0].bottom();
        EXPECT_GT(gap, 0) << s;
        // The first gap is the yardstick for the rest, so a hole right there would go unnoticed by
        // the loop; this upper limit catches it.
        EXPECT_LT(gap, 30) << s;
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_DOUBLE_EQ(shown[i].top() - shown[i - 1].bottom(), gap) << s << " button " << i;
    }
}

class Tips : public quorvel::test::GameFixture {
protected:
    Tips() {
        t.stage().addChild(tips);
        tips->turnOffScreen();
    }
    std::shared_ptr<InfoScreenController> tips = std::make_shared<InfoScreenController>();
};

TEST_F(Tips, ShownOnlyBelowAScoreOf100) {
    // The limit itself is excluded, and a score that is not a number shows no tip either, since
    // every ordered comparison with NaN is false.
    const std::pair<double, bool> cases[] = {{99, true}, {100, false}, {std::nan(""), false}};
    for (auto [score, shown] : cases) {
        GlobalData::loggedScore = score;
        // Clears the label left by the case before; otherwise the "myrank" shown for 99 would
        // still be there when 100 is checked.
        tips->turnOffScreen();
        tips->showScreen("myrank");
        EXPECT_EQ(tips->currentLabel() == "myrank", shown) << score;
    }
}

TEST_F(Tips, WaitsThreeSecondsUnseenThenSlidesUpAndARepeatRestartsTheWait) {
    GlobalData::loggedScore = 10;
    tips->showScreen("myrank");
    EXPECT_FALSE(tips->visible());
    // The overlay is placed 300 px down straight away, ready for the slide, while it is still
    // hidden.
    EXPECT_EQ(tips->y(), 300);
    t.advance(2000);
    tips->showScreen("myrank");
    // This is 4900 ms after the first request but only 2900 after the second. The tip is still
    // hidden, so the repeat replaced the first wait, and it appears once 5000 is passed.
    t.advance(2900);
    EXPECT_FALSE(tips->visible());
    t.advance(200);
    EXPECT_TRUE(tips->visible());
    t.advance(1100);
    EXPECT_EQ(tips->y(), 0);
}

TEST_F(Tips, ProfilePageAtMostOncePerOverlayAndCloseIsSilent) {
    GlobalData::loggedScore = 10;
    tips->showScreen("profile");
    EXPECT_EQ(tips->currentLabel(), "profile");
    tips->turnOffScreen();
    tips->showScreen("profile");
    EXPECT_EQ(tips->currentLabel(), "off");
    // A new overlay shows the page again, so the memory of having shown it belongs to the object
    // and is not shared.
    auto fresh = std::make_shared<InfoScreenController>();
    fresh->showScreen("profile");
    EXPECT_EQ(fresh->currentLabel(), "profile");
    tips->showScreen("myrank");
    // Covers the three-second wait and the slide, after which the close button can be reached by a
    // tap.
    t.advance(5000);
    ASSERT_TRUE(t.stage().tapObject(tips->childByName("infoScreenClose_btn")));
    EXPECT_EQ(tips->currentLabel(), "off");
    EXPECT_TRUE(t.sounds().events.isEmpty());
}

TEST_F(Tips, TurnedOffDuringTheWaitStillSlidesButShowsNoTip) {
    GlobalData::loggedScore = 10;
    tips->showScreen("myrank");
    t.advance(1000);
    tips->turnOffScreen();
    EXPECT_EQ(tips->currentLabel(), "off");
    // Turning off does not cancel the wait: the overlay still becomes visible, but on its "off"
    // label. Whether a tip is showing must therefore be judged by currentLabel(), not by
    // visible().
    t.advance(5000);
    EXPECT_TRUE(tips->visible());
    EXPECT_EQ(tips->currentLabel(), "off");
}
