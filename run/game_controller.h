#pragma once
// The run screen: GPS test, map, fix intake, levels, bonus star and the end of the run.
// (Public operations fixed here; the run's state fields live in the private section.)

#include <QString>
#include <array>
#include <memory>

#include "core/screen_host.h"
#include "platform/base/subscription.h"
#include "platform/location/location_source.h"
#include "platform/sound/sound_system.h"
#include "platform/time/timer.h"
#include "platform/timeline/movie_clip.h"
#include "run/bonus_star_area.h"
#include "run/countdown_intro.h"
#include "run/level_table.h"

namespace qv {
class MapView;
class MapShape;
class ImageMarker;
class RectangleOverlay;
class LineOverlay;
class TextField;
}  // namespace qv

namespace quorvel {

class ScoreBarController;
class SpeedBarController;
class DistanceBarController;
class CountdownController;
class TestGPSController;
class Star;
class WinGameController;
class GameOverController;

class GameController : public qv::MovieClip, public GpsTestHolder, public HudHolder {
public:
    GameController();
    // The GPS signal test passed: the run takes over (called by the test on its holder). Removes
    // the test from the tree and adds the map view.
    void GPSReady() override;
    // Ends the run with a reason ("timeover", "tooslow", "toofast", "stopgame", "youwin"). Called
    // from a tick, a fix or a tap; adds a result screen on top of the run screen.
    void initGameOver(const QString& reason) override;
    // Stops everything under way before Engine discards the run screen; no result screen, and
    // the tree is left as it is.
    void killGame();
    // 25 seconds left (the countdown on its holder): the star zoom is switched off for the rest
    // of the level. Does not change the tree.
    void disableStar() override;
    bool gameFinished = false;

private:
    friend struct GameControllerProbe;  // tests look at the run's state

    void setupGameUI();
    void initializeGPS();
    void initializeMap();
    void geolocationUpdateHandler(const qv::LocationFix& fix);
    void updateMap(double latitude, double longitude);
    void startLevel(double latitude, double longitude);
    void levelScreenDelay();
    void updateMapDistLine();
    void completeLevel();
    void initBonusItems();
    void detectBonusItemHit();
    void onZoomIn();
    void onZoomOut();
    void showLevelView();
    void stopListening();
    void addMarker(std::shared_ptr<qv::ImageMarker>& field, std::shared_ptr<qv::MovieClip>& clip, const QString& symbol,
                   double latitude, double longitude);
    void removeShape(const std::shared_ptr<qv::MapShape>& shape);
    std::shared_ptr<qv::MovieClip> radarPart(const QString& name) const;

    // --- run state -------------------------------------------------------------------------
    int level = 1;
    double startLat = 0, startLong = 0;
    double currentLat = 0, currentLong = 0;
    bool hasRunnerPosition_ = false;  // the run's first movement fix has no previous place
    double levelMeters = 0;
    double innerPoints = 0, middlePoints = 0, checkPoints = 0;
    bool levelScreenDelayed = false;
    bool levelCompleted = false;
    bool bonusItemCollected = false, isStarZoomed = false, isStarDisabled = false;
    BonusStarArea bonusItemCoordinates;  // south, north, west, east edges

    // --- map and its shapes (each field holds the latest one made) ----------------------------
    std::shared_ptr<qv::MapView> myMap;
    std::shared_ptr<qv::ImageMarker> poi5;  // latest level flag or breadcrumb
    std::shared_ptr<qv::MovieClip> poiMarkerCircle_mc;
    std::shared_ptr<qv::ImageMarker> poi;  // start circle
    std::shared_ptr<qv::MovieClip> startPositionCircle_mc;
    std::shared_ptr<qv::ImageMarker> poi3;  // radar
    std::shared_ptr<qv::MovieClip> radar_mc;
    std::shared_ptr<qv::ImageMarker> poi2;  // runner
    std::shared_ptr<qv::MovieClip> poiTarvolin_mc;
    std::shared_ptr<qv::ImageMarker> poi4;  // star icon
    std::shared_ptr<qv::MovieClip> poiBonusItem_mc;
    std::shared_ptr<qv::RectangleOverlay> poiRectangle;
    std::shared_ptr<qv::LineOverlay> myOL;

    // --- children --------------------------------------------------------------------------
    qv::DisplayObject* mapContainer_mc = nullptr;
    qv::TextField* status_txt = nullptr;
    qv::DisplayObject* timeLimitText_gfx = nullptr;
    qv::DisplayObject* mapTouchBlock_mc = nullptr;
    qv::DisplayObject* signalWarningScreen_mc = nullptr;
    qv::MovieClip* zoom_btn = nullptr;
    std::shared_ptr<ScoreBarController> scoreBarController_mc;
    std::shared_ptr<SpeedBarController> speedBarController_mc;
    std::shared_ptr<DistanceBarController> distanceBarController_mc;
    std::shared_ptr<CountdownController> countdown_mc;
    std::shared_ptr<TestGPSController> testGPSController_mc;
    std::shared_ptr<Star> star_mc;
    std::shared_ptr<GameOverController> gameOver_mc;
    std::shared_ptr<WinGameController> winGame_mc;

    // --- sounds, timers, intake -------------------------------------------------------------
    std::array<qv::Sound, LevelTable::kLevels> levelSounds_;  // each level's start sound, from the table
    qv::Sound checkpointSound{"CheckpointSound"}, levelCompleteSound{"LevelCompleteSound"};
    qv::Timer levelScreenTimer{1000, 1};
    qv::Subscription fixes_;   // from GPSReady to the end of the run, on the source it was made on
    double captionRestX_ = 0;  // where the time-limit caption rests
    CountdownIntro countdownIntro_;
};

}  // namespace quorvel
