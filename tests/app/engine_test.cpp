// The top-level screen flow: start-up, login, play, restart and stop.
#include <gtest/gtest.h>

#include "app/engine.h"
#include "app/gps_error_screen.h"
#include "app/title_screen_controller.h"
#include "app/upate_screen_controller.h"
#include "core/info_screen_controller.h"
#include "core/menu_screen.h"
#include "run/game_controller.h"
#include "service/player_menu_screen_controller.h"
#include "support/game_fixture.h"

using namespace quorvel;

// Drives Engine through its screen changes and checks after each one which screens are its
// children, in which order, and what GlobalData points to. start() puts an Engine on the stage;
// the tests then call its methods directly or tap the buttons that lead to them, and
// expectChildren compares the whole child list, so a screen left behind fails as surely as a
// missing one. Tests of other location states set them before start(), because the first screen is
// checked right after it.
class EngineFlow : public quorvel::test::GameFixture {
protected:
    std::shared_ptr<Engine> start() {
        auto e = std::make_shared<Engine>();
        t.stage().addChild(e);
        return e;
    }
    // Children of Engine bottom to top, as their class kinds.
    template <class... T> void expectChildren(Engine& e) {
        // The count comes first so that childAt below stays in range. A failed ASSERT leaves only
        // this helper; the calling test goes on.
        ASSERT_EQ(e.numChildren(), int(sizeof...(T)));
        int i = 0;
        // A braced list is evaluated from left to right, so the first type meets child 0, the
        // second child 1 and so on. The cast also accepts a class derived from the type.
        const bool kinds[] = {(dynamic_cast<T*>(e.childAt(i++).get()) != nullptr)...};
        for (std::size_t k = 0; k < sizeof...(T); ++k) EXPECT_TRUE(kinds[k]) << "child " << k << " is of another kind";
    }
};

TEST_F(EngineFlow, LocationOnShowsTitleAndKeepsAListenerAttached) {
    auto e = start();
    expectChildren<TitleScreenController>(*e);
    EXPECT_EQ(e->childAt(0)->x(), 240);
    EXPECT_EQ(e->childAt(0)->y(), 400);
    ASSERT_TRUE(GlobalData::geo);
    EXPECT_EQ(GlobalData::geo->requestedUpdateInterval(), 2000);
    EXPECT_EQ(GlobalData::geo->subscriberCount(), 1u);
    EXPECT_TRUE(t.app().awake);
    EXPECT_EQ(t.stage().fieldOfView(), 55);
    EXPECT_EQ(t.stage().projectionCentre(), QPointF(240, 400));
    EXPECT_TRUE(t.traces().lines.contains("Starting GPS test"));
}

TEST_F(EngineFlow, LocationSwitchedOffShowsOnlyTheErrorScreen) {
    t.location().setMuted(true);
    auto e = start();
    expectChildren<GPSErrorScreen>(*e);
    ASSERT_TRUE(GlobalData::geo);
    // The source exists but was never asked for updates, unlike the case without location support,
    // where there is no source at all.
    EXPECT_EQ(GlobalData::geo->requestedUpdateInterval(), 0);
    EXPECT_EQ(GlobalData::geo->subscriberCount(), 0u);
    EXPECT_TRUE(t.traces().lines.contains("GPS disabled"));
    // Its only button quits, once.
    auto* exit = e->childAt(0)->childByName("exit_btn");
    ASSERT_TRUE(t.stage().tapObject(exit));
    // Not asserted, since the second tap need not hit anything; what counts is that the number of
    // quits stays at 1.
    t.stage().tapObject(exit);
    EXPECT_EQ(t.app().quits, 1);
}

TEST_F(EngineFlow, NoLocationSupportShowsTheErrorScreenWithoutASource) {
    t.location().setSupported(false);
    auto e = start();
    expectChildren<GPSErrorScreen>(*e);
    EXPECT_FALSE(GlobalData::geo);
    EXPECT_TRUE(t.traces().lines.contains("GPS not supported"));
}

TEST_F(EngineFlow, LoginCompleteShowsPlayerMenuOverlayAndMenu) {
    auto e = start();
    // Called directly, so no login screen or service answer is needed to get past the title.
    e->loginComplete();
    expectChildren<PlayerMenuScreenController, InfoScreenController, MenuScreen>(*e);
    EXPECT_EQ(e->menuScreen_mc->y(), 750);
    EXPECT_EQ(e->menuScreen_mc->state(), "pregame");
    EXPECT_EQ(e->infoScreen_mc->currentLabel(), "off");
    // The globals are weak pointers: they must lead to the screens Engine holds, but do not keep
    // them alive.
    EXPECT_EQ(GlobalData::menuScreen.lock(), e->menuScreen_mc);
    EXPECT_EQ(GlobalData::infoScreen.lock(), e->infoScreen_mc);
    EXPECT_FALSE(e->titleScreen_mc);
}

TEST_F(EngineFlow, VersionExpiredLeavesOnlyTheUpdateScreen) {
    auto e = start();
    e->versionExpired();
    expectChildren<UpateScreenController>(*e);
    auto* button = e->childAt(0)->childByName("update_btn");
    // Set after the screen was built, so the address has to be read when the button is tapped.
    t.settings().set("storePageAddress", "market://details?id=game.quorvel");
    ASSERT_TRUE(t.stage().tapObject(button));
    // Unlike the exit button, this one works again on each tap: two taps, two openings.
    ASSERT_TRUE(t.stage().tapObject(button));
    ASSERT_EQ(t.app().opened.size(), 2u);
    EXPECT_EQ(t.app().opened[0].first, "market://details?id=game.quorvel");
    EXPECT_EQ(t.app().opened[0].second, "_self");
}

TEST_F(EngineFlow, PlayReplacesPlayerMenuWithRunScreenAndOneOverlayAndMenu) {
    auto e = start();
    e->loginComplete();
    // Holding the old menu keeps its memory in use, so the new one cannot get the same address and
    // the comparison below means something.
    auto oldMenu = e->menuScreen_mc;
    // This reference keeps the player menu alive after Engine lets go of it, so its timer can
    // still be read.
    auto playerMenu = e->playerMenuScreen_mc;
    playerMenu->countingTimer.start();  // as if its standing were counting up
    ASSERT_TRUE(t.stage().tapObject(playerMenu->childByName("play_btn")));
    EXPECT_FALSE(playerMenu->countingTimer.running()) << "the player menu is stopped before it goes";
    expectChildren<GameController, InfoScreenController, MenuScreen>(*e);
    EXPECT_NE(e->menuScreen_mc, oldMenu);
    EXPECT_EQ(e->menuScreen_mc->state(), "pregame");
    EXPECT_EQ(GlobalData::menuScreen.lock(), e->menuScreen_mc);
    EXPECT_FALSE(e->playerMenuScreen_mc);
}

TEST_F(EngineFlow, RestartFromRunOrPlayerMenuLeavesExactlyOneOfEach) {
    auto e = start();
    e->loginComplete();
    e->playGame();
    // The starting point for the check after the restart, which expects 4000.
    ASSERT_EQ(GlobalData::geo->requestedUpdateInterval(), 2000);  // the GPS test runs
    e->menuScreen_mc->setY(-50);                                  // opened: its buttons are on the screen
    ASSERT_TRUE(t.stage().tapObject(e->menuScreen_mc->childByName("restartGame_btn")));
    expectChildren<PlayerMenuScreenController, InfoScreenController, MenuScreen>(*e);
    EXPECT_FALSE(e->gameController_mc);
    EXPECT_EQ(GlobalData::geo->requestedUpdateInterval(), 4000) << "the discarded run is stopped";
    EXPECT_TRUE(t.sounds().events.contains("stopAll"));
    EXPECT_TRUE(t.traces().lines.contains("Restart game"));
    auto firstMenu = e->playerMenuScreen_mc;
    // Restarts from the player menu, with no run to discard.
    e->restartGame();
    expectChildren<PlayerMenuScreenController, InfoScreenController, MenuScreen>(*e);
    EXPECT_NE(e->playerMenuScreen_mc, firstMenu);
    // A screen left over from any round would add to the child count checked after the loop.
    for (int i = 0; i < 3; ++i) {
        e->playGame();
        e->restartGame();
    }
    expectChildren<PlayerMenuScreenController, InfoScreenController, MenuScreen>(*e);
    EXPECT_EQ(GlobalData::menuScreen.lock(), e->menuScreen_mc);
    EXPECT_EQ(GlobalData::infoScreen.lock(), e->infoScreen_mc);
}

TEST_F(EngineFlow, StopGivesAFreshClosedMenuAndKeepsTheOverlay) {
    auto e = start();
    e->loginComplete();
    e->playGame();
    auto overlay = e->infoScreen_mc;
    // Moved away from "off" first; otherwise the later check for "off" would pass even if stopGame
    // left the overlay alone.
    overlay->gotoAndStop("myrank");  // a tip on show
    auto oldMenu = e->menuScreen_mc;
    oldMenu->showState("withstop");
    e->stopGame();
    expectChildren<GameController, InfoScreenController, MenuScreen>(*e);
    EXPECT_EQ(e->infoScreen_mc, overlay);
    EXPECT_EQ(overlay->currentLabel(), "off");
    EXPECT_NE(e->menuScreen_mc, oldMenu);
    EXPECT_EQ(e->menuScreen_mc->y(), 750);
    EXPECT_EQ(e->menuScreen_mc->state(), "nostop");
    // The run screen stays on the stage after a stop; only this flag tells that the run is over.
    EXPECT_TRUE(e->gameController_mc->gameFinished);
}

TEST_F(EngineFlow, StopWithoutARunChangesNothing) {
    auto e = start();
    e->loginComplete();
    auto menu = e->menuScreen_mc;
    // playGame was not called, so there is no run to stop and even the menu must remain the same
    // object.
    e->stopGame();
    EXPECT_EQ(e->menuScreen_mc, menu);
    expectChildren<PlayerMenuScreenController, InfoScreenController, MenuScreen>(*e);
}

TEST_F(EngineFlow, RemovedScreensAreDestroyedAfterTheHandlerReturns) {
    auto e = start();
    e->loginComplete();
    // Weak, so that the test itself does not keep the menu alive.
    std::weak_ptr<PlayerMenuScreenController> menu = e->playerMenuScreen_mc;
    // The tap removes the menu from within the handler of its own button, so destroying it at once
    // would free objects whose code is still running.
    t.stage().tapObject(e->playerMenuScreen_mc->childByName("play_btn"));
    // Still alive within the pass that removed it, gone once the pass ends.
    EXPECT_FALSE(menu.expired());
    t.scheduler().runPending();
    EXPECT_TRUE(menu.expired());
}

TEST_F(EngineFlow, LoggedScoreStartsUnsetAndRunsLeaveIt) {
    auto e = start();
    // NaN marks the unset score. It is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(GlobalData::loggedScore));
    GlobalData::loggedScore = 42;  // as a login sets it
    e->loginComplete();
    // The calls cover both ways out of a run: stopped before the restart, and restarted while it
    // is still going.
    e->playGame();
    e->stopGame();
    e->restartGame();
    e->playGame();
    e->restartGame();
    EXPECT_EQ(GlobalData::loggedScore, 42);
}
