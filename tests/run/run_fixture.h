#pragma once
// A run screen on the stage, fed with scripted fixes on virtual time, and a probe into its state.

#include <gtest/gtest.h>

#include <cmath>

#include "core/global_data.h"
#include "core/menu_screen.h"
#include "platform/display/text_field.h"
#include "platform/map/map_view.h"
#include "platform/testing/scripted_location_source.h"
#include "run/countdown_controller.h"
#include "run/game_controller.h"
#include "run/game_over_controller.h"
#include "run/score_bar_controller.h"
#include "run/speed_bar_controller.h"
#include "run/star.h"
#include "run/test_gps_controller.h"
#include "run/win_game_controller.h"
#include "support/game_fixture.h"

namespace quorvel {

// Read access to the run screen's state, for tests only. The authored children are found by
// their names, as anyone can; the run's own fields need the friend access.
struct GameControllerProbe {
    GameController* gp;
    GameController& g() const { return *gp; }
    int level() const { return gp->level; }
    double startLat() const { return gp->startLat; }
    double startLong() const { return gp->startLong; }
    double currentLat() const { return gp->currentLat; }
    bool levelScreenDelayed() const { return gp->levelScreenDelayed; }
    bool levelCompleted() const { return gp->levelCompleted; }
    bool bonusItemCollected() const { return gp->bonusItemCollected; }
    bool isStarZoomed() const { return gp->isStarZoomed; }
    bool isStarDisabled() const { return gp->isStarDisabled; }
    qv::ImageMarker* poi() const { return gp->poi.get(); }
    qv::ImageMarker* poi2() const { return gp->poi2.get(); }
    qv::ImageMarker* poi3() const { return gp->poi3.get(); }
    qv::ImageMarker* poi4() const { return gp->poi4.get(); }
    qv::ImageMarker* poi5() const { return gp->poi5.get(); }
    qv::RectangleOverlay* poiRectangle() const { return gp->poiRectangle.get(); }
    qv::LineOverlay* myOL() const { return gp->myOL.get(); }
    TestGPSController* gpsTest() const { return gp->testGPSController_mc.get(); }

    qv::TextField* status() const { return gp->child<qv::TextField>("status_txt"); }
    qv::DisplayObject* mapContainer() const { return gp->childByName("mapContainer_mc"); }
    qv::DisplayObject* signalWarning() const { return gp->childByName("signalWarningScreen_mc"); }
    qv::DisplayObject* touchBlock() const { return gp->childByName("mapTouchBlock_mc"); }
    qv::DisplayObject* timeLimitText() const { return gp->childByName("timeLimitText_gfx"); }
    qv::MovieClip* zoomButton() const { return gp->child<qv::MovieClip>("zoom_btn"); }
    ScoreBarController* scoreBar() const { return childOfType<ScoreBarController>(); }
    SpeedBarController* speedBar() const { return childOfType<SpeedBarController>(); }
    CountdownController* countdown() const { return childOfType<CountdownController>(); }
    // The map view, in its container once the run has taken over from the GPS test.
    qv::MapView* map() const { return mapContainer() ? mapContainer()->child<qv::MapView>("mapView") : nullptr; }
    // The latest radar made: the clip its marker shows.
    qv::MovieClip* radar() const { return poi3() ? dynamic_cast<qv::MovieClip*>(poi3()->object()) : nullptr; }
    // The screens the run adds above itself: at most one of each kind at a time.
    Star* star() const { return childOfType<Star>(); }
    GameOverController* gameOver() const { return childOfType<GameOverController>(); }
    WinGameController* winGame() const { return childOfType<WinGameController>(); }

    template <class T> T* childOfType() const {
        for (const auto& c : gp->children())
            if (auto* found = dynamic_cast<T*>(c.get())) return found;
        return nullptr;
    }
};

namespace test {

// Barcelona, the worked example's start.
constexpr double kLat = 41.3833;
constexpr double kLon = 2.1393;
// Degrees of latitude north of the start that complete level 1 (0.1503 km); doubling with
// each level keeps every level's distance reached.
constexpr double kLevel1Done = 0.00135;

class RunFixture : public GameFixture {
protected:
    RunFixture() {
        GlobalData::geo = t.location().create();
        GlobalData::loggedUser = QString("runner7");
        GlobalData::loggedPassword = QString("s3cret-pw");
        menu = std::make_shared<MenuScreen>();
        menu->setPosition(0, 750);
        t.stage().addChild(menu);
        menu->showState("pregame");
        GlobalData::menuScreen = menu;
        game = std::make_shared<GameController>();
        t.stage().addChildAt(game, 0);
    }

    qv::ScriptedLocationSource& src() { return *t.location().source(); }
    GameControllerProbe probe() { return GameControllerProbe{game.get()}; }

    // One fix delivered, then `afterMs` of virtual time.
    void fix(double lat, double lon, double accuracy = 10, double speed = 2.5, qv::Millis afterMs = 10) {
        src().push(qv::makeFix(lat, lon, accuracy, speed, 1780000000000.0 + double(t.scheduler().now())));
        t.advance(afterMs);
    }
    // Passes the nine-second GPS test the way a player does: two good fixes, then its ticks.
    void passGpsTest() {
        fix(10, 10, 12, 2.5, 100);
        fix(10, 10, 12, 2.5, 100);
        t.advance(9000);
        ASSERT_NE(probe().map(), nullptr) << "the GPS test did not hand over";
    }
    // Drops the run screen and starts a fresh run past its GPS test.
    void freshRun() {
        game->killGame();
        t.stage().removeChild(game.get());
        game = std::make_shared<GameController>();
        t.stage().addChildAt(game, 0);
        passGpsTest();
    }
    // A level start at the point, then its pause.
    void startLevelAt(double lat, double lon) { fix(lat, lon, 10, 2.5, 1100); }
    // A movement fix (the pause is over).
    void move(double lat, double lon, double speed = 2.5) { fix(lat, lon, 10, speed, 50); }

    int plays(const QString& sound) { return int(t.sounds().events.count("play:" + sound)); }
    static QString frameOf(qv::ImageMarker* m) {
        auto* clip = m ? dynamic_cast<qv::MovieClip*>(m->object()) : nullptr;
        return clip ? clip->currentLabel() : QString("<none>");
    }
    static QString textOf(qv::DisplayObject* clip, const QString& path) {
        auto* f = clip ? clip->child<qv::TextField>(path) : nullptr;
        return f ? f->text() : QString("<none>");
    }

    std::shared_ptr<MenuScreen> menu;
    std::shared_ptr<GameController> game;
};

}  // namespace test
}  // namespace quorvel
