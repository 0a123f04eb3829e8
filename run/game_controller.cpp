// The run screen: set-up, hand-over from the GPS test, fix intake, levels on the map, the bonus
// star and the end of the run.
#include "run/game_controller.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "core/global_data.h"
#include "core/menu_screen.h"
#include "platform/app/random_source.h"
#include "platform/app/settings.h"
#include "platform/display/text_field.h"
#include "platform/map/map_view.h"
#include "platform/runtime.h"
#include "platform/timeline/library.h"
#include "run/countdown_controller.h"
#include "run/distance_bar_controller.h"
#include "run/distance_step.h"
#include "run/game_over_controller.h"
#include "run/game_over_reason.h"
#include "run/level_table.h"
#include "run/map_snapshot.h"
#include "run/score_bar_controller.h"
#include "run/speed_bar_controller.h"
#include "run/star.h"
#include "run/test_gps_controller.h"
#include "run/win_game_controller.h"

namespace quorvel {

namespace {

constexpr double kAcceptedAccuracy = 50;    // metres; anything worse is a weak fix
constexpr int kRunUpdateInterval = 4000;    // ms between fixes asked for during and after a run
constexpr double kMapSize = kSnapshotSize;  // the picture at the end shows the whole view
constexpr double kLineWidth = 4;
const QColor kLineColour(0xc2, 0x18, 0x5b);      // deep pink: reads on grey, green and blue tiles
const QColor kStarSquareFill(0xff, 0xd6, 0x0a);  // seen only while zoomed onto the star

// A named child of the authored screen; a missing one is replaced by a hidden stand-in so the
// run never touches a null child (the asset test reports the fault itself).
template <class T> T* ensureChild(qv::DisplayObject& screen, const QString& name) {
    if (auto* c = screen.child<T>(name)) return c;
    std::shared_ptr<T> standIn;
    if constexpr (std::is_same_v<T, qv::TextField>)
        standIn = std::make_shared<qv::TextField>(QSizeF(1, 1), qv::TextFormat{});
    else if constexpr (std::is_same_v<T, qv::MovieClip>)
        standIn = std::make_shared<qv::MovieClip>(std::shared_ptr<const qv::Symbol>());
    else standIn = std::make_shared<qv::Sprite>();
    standIn->setName(name);
    standIn->setVisible(false);
    // The tree takes over ownership here. The raw pointer returned below outlives the local shared
    // pointer because the screen holds the child.
    screen.addChildAt(standIn, 0);
    return standIn.get();
}

// A null clip or an absent field is skipped, so callers can pass radar parts without testing them
// first.
void setFieldText(qv::DisplayObject* clip, const QString& name, const QString& text) {
    if (!clip) return;
    if (auto* f = clip->child<qv::TextField>(name)) f->setText(text);
}

qv::LatLng centreOf(const BonusStarArea& star) {
    return qv::LatLng::make(star.centreLatitude(), star.centreLongitude());
}

QString levelText(int level) { return "LEVEL " + QString::number(level); }

}  // namespace

GameController::GameController() : qv::MovieClip("GameController") { setupGameUI(); }

// --- set-up and hand-over -----------------------------------------------------------------------

void GameController::setupGameUI() {
    mapContainer_mc = ensureChild<qv::DisplayObject>(*this, "mapContainer_mc");
    status_txt = ensureChild<qv::TextField>(*this, "status_txt");
    timeLimitText_gfx = ensureChild<qv::DisplayObject>(*this, "timeLimitText_gfx");
    mapTouchBlock_mc = ensureChild<qv::DisplayObject>(*this, "mapTouchBlock_mc");
    signalWarningScreen_mc = ensureChild<qv::DisplayObject>(*this, "signalWarningScreen_mc");
    zoom_btn = ensureChild<qv::MovieClip>(*this, "zoom_btn");
    // Sounds are stored at level - 1, so level 1 is at index 0; startLevel() uses the same index.
    for (const LevelRow& row : LevelTable::rows) levelSounds_[std::size_t(row.level - 1)] = qv::Sound(row.levelSound);

    scoreBarController_mc = std::make_shared<ScoreBarController>();
    scoreBarController_mc->setPosition(0, 0);
    addChild(scoreBarController_mc);
    speedBarController_mc = std::make_shared<SpeedBarController>();
    speedBarController_mc->setPosition(0, 48);
    addChild(speedBarController_mc);
    distanceBarController_mc = std::make_shared<DistanceBarController>();
    distanceBarController_mc->setPosition(0, 126);
    addChild(distanceBarController_mc);

    countdown_mc = std::make_shared<CountdownController>();
    countdown_mc->setPosition(CountdownIntro::kRestX, CountdownIntro::kRestY);
    addChild(countdown_mc);
    // Shows the first level's full time while the GPS test is still on. It starts no ticks: those
    // wait for the first movement fix.
    countdown_mc->setLevel(1);

    testGPSController_mc = std::make_shared<TestGPSController>();
    testGPSController_mc->setPosition(0, 0);
    addChild(testGPSController_mc);

    signalWarningScreen_mc->setVisible(false);
    timeLimitText_gfx->setAlpha(0);
    // Must be read before any intro plays, because play() shifts the caption to the right and
    // takes this value as the place to bring it back to.
    captionRestX_ = timeLimitText_gfx->x();
    zoom_btn->setVisible(false);

    // The timer is a member: its handler cannot outlive the screen.
    levelScreenTimer.setHandler([this] { levelScreenDelay(); });
}

// Ends the test phase and opens the run. Calling it again does no harm: the panel is removed if
// present, and the subscription and the map are each created once.
void GameController::GPSReady() {
    if (testGPSController_mc) removeChild(testGPSController_mc.get());
    // A run that already ended keeps its result: only the test panel goes.
    if (gameFinished) return;
    if (auto menu = GlobalData::menuScreen.lock()) menu->showState("withstop");
    initializeGPS();
    initializeMap();
}

void GameController::initializeGPS() {
    const auto& geo = GlobalData::geo;
    if (!geo) return;
    // The interval is set on every call, but a live subscription is kept, so one fix is not
    // handled twice.
    geo->setRequestedUpdateInterval(kRunUpdateInterval);
    if (fixes_.active()) return;
    fixes_ = geo->subscribe([this](const qv::LocationFix& fix) { geolocationUpdateHandler(fix); });
}

// Can run from inside the fix handler itself, when a fix completes the last level and
// updateMapDistLine() calls initGameOver().
void GameController::stopListening() { fixes_.reset(); }

void GameController::initializeMap() {
    if (myMap) return;
    const qv::Settings& settings = qv::rt().settings();
    myMap = std::make_shared<qv::MapView>(settings.value("mapServiceKey"), settings.value("mapTileAddress"));
    myMap->setSize(kMapSize, kMapSize);
    myMap->setPosition(0, 0);
    mapContainer_mc->addChild(myMap);
}

// --- fix intake ---------------------------------------------------------------------------------

void GameController::geolocationUpdateHandler(const qv::LocationFix& fix) {
    if (gameFinished) return;
    // NaN fails every comparison, so a fix without an accuracy or a position is a weak fix too,
    // and so is one that names no place on earth: it would start a level nowhere or score a
    // distance nobody ran.
    const bool accepted =
        fix.horizontalAccuracy <= kAcceptedAccuracy && std::abs(fix.latitude) <= 90 && std::abs(fix.longitude) <= 180;
    // A weak fix raises the warning and changes nothing else: speed, markers, distance and score
    // stay as the last accepted fix left them. An accuracy of exactly 50 still passes.
    if (!accepted) {
        signalWarningScreen_mc->setVisible(true);
        return;
    }
    // Replaces the previous fix's text; the lines below add to it, and updateMapDistLine() later
    // appends the distance to the same field.
    status_txt->setHtmlText("Latitude (+/- 90 Degrees): " + qv::shortestDecimal(fix.latitude));
    status_txt->appendHtmlLine("Longitude: (+/- 180 Degrees): " + qv::shortestDecimal(fix.longitude));
    status_txt->appendHtmlLine("Accuracy (Meters): " + qv::shortestDecimal(fix.horizontalAccuracy));
    status_txt->appendHtmlLine("Speed (Meters/Second): " + qv::shortestDecimal(fix.speed));
    status_txt->appendHtmlLine("Timestamp (Milliseconds): " + qv::shortestDecimal(fix.timestamp));

    // Comes before the map step, so speed is also checked on the fix that starts a level and on
    // those inside the start pause, which updateMap() drops.
    speedBarController_mc->updateSpeed(fix.speed);
    if (gameFinished) return;  // the speed check disqualified the runner with this fix

    signalWarningScreen_mc->setVisible(false);
    updateMap(fix.latitude, fix.longitude);
}

// --- level start and movement fixes -------------------------------------------------------------

void GameController::addMarker(std::shared_ptr<qv::ImageMarker>& field, std::shared_ptr<qv::MovieClip>& clip,
                               const QString& symbol, double latitude, double longitude) {
    // Overwrites both references without taking the old marker off the map. Callers that want a
    // single marker remove it first, as with poi2; poi5 is simply overwritten, which leaves a
    // trail of markers behind. The fallback clip keeps the reference non-null, since callers use
    // it at once.
    clip = std::dynamic_pointer_cast<qv::MovieClip>(qv::rt().library().instantiate(symbol));
    if (!clip) clip = std::make_shared<qv::MovieClip>(symbol);
    field = std::make_shared<qv::ImageMarker>(qv::LatLng::make(latitude, longitude), clip);
    if (myMap) myMap->addShape(field);
}

void GameController::removeShape(const std::shared_ptr<qv::MapShape>& shape) {
    // Leaves the caller's pointer set, so a shape can be put back later, as completeLevel() does
    // with the radar.
    if (myMap && shape) myMap->removeShape(shape);
}

std::shared_ptr<qv::MovieClip> GameController::radarPart(const QString& name) const {
    if (!radar_mc) return nullptr;
    auto* part = radar_mc->child<qv::MovieClip>(name);
    return part ? part->sharedAs<qv::MovieClip>() : nullptr;
}

void GameController::updateMap(double latitude, double longitude) {
    if (!myMap) return;
    // A start latitude of 0 means that no level is under way. The first fix then becomes the start
    // of the level, and later ones count as movement until completeLevel() sets it back to 0.
    if (startLat == 0) {
        startLevel(latitude, longitude);
        return;
    }
    // Fixes inside the start pause have been through the speed check and go no further.
    if (!levelScreenDelayed) return;

    const LevelRow& row = LevelTable::row(level);
    // The breadcrumb goes to the previous position, so it must be placed before the new
    // coordinates are stored. The flag keeps the first movement fix of the run from marking unset
    // coordinates. Neither completeLevel() nor startLevel() clears it, so a later level's first
    // movement fix marks where the level before ended.
    if (hasRunnerPosition_) {
        addMarker(poi5, poiMarkerCircle_mc, "PoiMarkerCircle", currentLat, currentLong);
        poiMarkerCircle_mc->gotoAndStop(QString(row.breadcrumbFrame));
    }
    currentLat = latitude;
    currentLong = longitude;
    hasRunnerPosition_ = true;
    removeShape(poi2);
    addMarker(poi2, poiTarvolin_mc, "PoiTarvolin", currentLat, currentLong);

    updateMapDistLine();
    // The distance step may have completed the level or ended the run. The start is then reset or
    // the shapes are gone, so neither the star test nor the clock start may follow.
    if (levelCompleted || gameFinished) return;

    detectBonusItemHit();

    // The label of run_mc serves as the "clock already started" flag. startLevel() builds a new
    // radar for each level, so the flag starts afresh, and the clock runs from the first movement
    // fix rather than from the level's start.
    auto runClip = radarPart("run_mc");
    if (runClip && runClip->currentLabel() != "end") {
        runClip->gotoAndStop("end");
        countdown_mc->initializeCountdown();
        auto* backing = childByName("countdownBacking_gfx");
        countdownIntro_.play(countdown_mc, timeLimitText_gfx->shared_from_this(), captionRestX_,
                             backing ? backing->shared_from_this() : nullptr);
    }
}

void GameController::startLevel(double latitude, double longitude) {
    startLat = latitude;
    startLong = longitude;
    levelCompleted = false;

    addMarker(poi5, poiMarkerCircle_mc, "PoiMarkerCircle", startLat, startLong);
    // Takes away the completed level's radar, which completeLevel() left on the map to play its
    // finish.
    removeShape(poi3);

    distanceBarController_mc->updateLevelBar(level);
    countdown_mc->setLevel(level);

    const LevelRow& row = LevelTable::row(level);
    levelMeters = row.meters;
    innerPoints = row.innerPoints;
    middlePoints = row.middlePoints;
    checkPoints = row.checkPoints;
    myMap->setCenter(qv::LatLng::make(startLat, startLong), row.zoom);
    if (auto* levels = scoreBarController_mc->child<qv::MovieClip>("scoreBarLevels_mc"))
        levels->gotoAndStop(QString(row.scoreBarFrame));
    levelSounds_[std::size_t(row.level - 1)].play();
    // Needs the clip that addMarker() stored above for the start flag; the next breadcrumb will
    // replace it in the same field.
    poiMarkerCircle_mc->gotoAndStop(QString(row.flagFrame));

    // A level whose start fix lay exactly on the equator is started again by the next fix; its
    // first start circle must not stay behind (a completed level has removed it already).
    removeShape(poi);
    addMarker(poi, startPositionCircle_mc, "PointsCircle", startLat, startLong);

    addMarker(poi3, radar_mc, "Radar", startLat, startLong);
    setFieldText(radar_mc.get(), "innerPoints_txt", qv::shortestDecimal(innerPoints));
    setFieldText(radar_mc.get(), "middlePoints_txt", qv::shortestDecimal(middlePoints));
    setFieldText(radar_mc.get(), "checkPoints_txt", qv::shortestDecimal(checkPoints));
    if (auto circle = radarPart("radarCheckPointCircle_mc")) {
        circle->gotoAndPlay("play");
        setFieldText(circle.get(), "level_txt", levelText(level));
        setFieldText(circle.get(), "meters_txt", qv::shortestDecimal(levelMeters) + " METERS");
    }

    // Stopping first gives the pause its full length from this fix, even if an earlier one is
    // still running.
    levelScreenTimer.stop();
    levelScreenTimer.start();
    // False means that the start pause is still on, and updateMap() ignores movement fixes until
    // levelScreenDelay() sets it to true.
    levelScreenDelayed = false;

    // Places the star relative to startLat and startLong, so these must be set by now.
    initBonusItems();
}

void GameController::levelScreenDelay() { levelScreenDelayed = true; }

// --- distance step ------------------------------------------------------------------------------

void GameController::updateMapDistLine() {
    removeShape(myOL);
    // The distance shown and scored is the one between exactly the line's two ends.
    const qv::LatLng from = qv::LatLng::make(startLat, startLong), to = qv::LatLng::make(currentLat, currentLong);
    myOL = std::make_shared<qv::LineOverlay>(std::vector<qv::LatLng>{from, to}, kLineWidth, kLineColour, 1.0);
    myMap->addShape(myOL);

    // Measured straight from the level's start to this fix, not along the path run, so turning
    // back lowers it.
    const double km = greatCircleKm(from.lat, from.lng, to.lat, to.lng);
    status_txt->appendHtmlLine("Distance traveled: " + qv::shortestDecimal(km) + " kilometers");
    distanceBarController_mc->updateDistanceStatus(levelMeters, km);

    // A ring waits while its clip rests on frame 1; a played ring never comes back to it.
    const auto inner = radarPart("radarInner_mc"), middle = radarPart("radarMiddle_mc");
    // A missing ring clip counts as not waiting. distanceEvents() then gives no event for it,
    // which is why the cases below may use inner and middle without a null check.
    const RingsWaiting waiting{inner && inner->currentFrame() == 1, middle && middle->currentFrame() == 1};
    for (const DistanceEvent event : distanceEvents(LevelTable::row(level), km, waiting)) {
        switch (event) {
        case DistanceEvent::InnerRing:
            // Moves the clip off frame 1, which is what stops the ring from scoring again at the
            // next fix.
            inner->gotoAndPlay("play");
            scoreBarController_mc->updateScore(innerPoints);
            checkpointSound.play();
            break;
        case DistanceEvent::MiddleRing:
            middle->gotoAndPlay("play");
            scoreBarController_mc->updateScore(middlePoints);
            checkpointSound.play();
            break;
        case DistanceEvent::Checkpoint:
            // Stopped before anything else, so time over cannot follow a level that has been
            // completed.
            countdown_mc->stopCountdown();
            scoreBarController_mc->updateScore(checkPoints);
            // From here on level names the next level, while the points and metres still belong to
            // the finished one. After the last level it is kLevels + 1, which has no table row, so
            // the win branch must leave before completeLevel() looks one up.
            ++level;
            if (level > LevelTable::kLevels) {
                initGameOver(reason::kYouWin);
                return;
            }
            completeLevel();
            return;
        }
    }
}

void GameController::completeLevel() {
    removeShape(poi);
    removeShape(poi2);
    removeShape(poi4);
    removeShape(myOL);
    removeShape(poiRectangle);
    // Has to run before the start coordinates are cleared below. The level has already moved on,
    // so the zoom is the next level's.
    if (isStarZoomed) myMap->setCenter(qv::LatLng::make(startLat, startLong), LevelTable::row(level).zoom);
    // Zooming onto the star hides the radar; it must be visible again to show the finish
    // animation.
    if (poi3) poi3->setVisible(true);
    zoom_btn->setVisible(false);
    // Tells updateMap() to treat the next accepted fix as the start of the next level.
    startLat = 0;
    startLong = 0;
    status_txt->setHtmlText("");
    removeShape(poi3);
    if (myMap && poi3) myMap->addShape(poi3);
    if (auto circle = radarPart("radarCheckPointCircle_mc")) {
        circle->gotoAndPlay("finish");
        setFieldText(circle.get(), "levelCompleted_txt", levelText(level - 1));
    }
    // The star flags belong to one level: without this reset a star collected or disabled here
    // would stay so in the next level.
    isStarZoomed = false;
    bonusItemCollected = false;
    isStarDisabled = false;
    levelCompleted = true;
    mapTouchBlock_mc->setVisible(true);
    levelCompleteSound.play();
}

// --- bonus star ---------------------------------------------------------------------------------

void GameController::initBonusItems() {
    // Clears the last star, then builds the new square and marker without adding them to the map.
    // detectBonusItemHit() adds them, and shows the zoom button, from the first movement fix on.
    removeShape(poiRectangle);
    removeShape(poi4);

    qv::RandomSource& random = qv::rt().random();
    // A braced list is evaluated left to right: the draws are taken in their order.
    const BonusStarArea::Draws draws{random.next(), random.next(), random.next(), random.next(), random.next()};
    // For example, with factor 1, westOrEast 0.2, longitudeOffset 0.5 and parallelOrMeridian 0.3,
    // the range 0.001198 to 0.00165 gives an offset of -0.001424: the square's centre lies that
    // many degrees west of the start, on its parallel.
    bonusItemCoordinates = BonusStarArea::place(startLat, startLong, LevelTable::row(level).starOffsetFactor, draws);
    // The names bind by position to the struct's members, so they must keep the order declared in
    // BonusStarArea. A reordering there would still compile and swap the edges.
    const auto& [south, north, west, east] = bonusItemCoordinates;

    qv::RectangleOverlay::Style style;
    style.borderWidth = 0;
    style.borderAlpha = 0;
    style.fillColour = kStarSquareFill;
    // The square is on the map but unseen until onZoomIn() raises its fill to 0.5.
    style.fillAlpha = 0;
    poiRectangle =
        std::make_shared<qv::RectangleOverlay>(qv::LatLng::make(north, west), qv::LatLng::make(south, east), style);
    poiBonusItem_mc = std::dynamic_pointer_cast<qv::MovieClip>(qv::rt().library().instantiate("PoiBonusItem"));
    if (!poiBonusItem_mc) poiBonusItem_mc = std::make_shared<qv::MovieClip>("PoiBonusItem");
    poi4 = std::make_shared<qv::ImageMarker>(centreOf(bonusItemCoordinates), poiBonusItem_mc);

    zoom_btn->gotoAndStop("zoomin");
    // The button may outlive a tap's target, so the handler checks the guard before it touches
    // this.
    zoom_btn->setTapHandler([this, alive = guard()] {
        if (!alive.expired()) onZoomIn();
    });
}

void GameController::detectBonusItemHit() {
    if (bonusItemCollected || levelCompleted || gameFinished) return;
    // A disabled star loses its zoom button but not its place: the square is still tested below
    // and can still be collected.
    if (!isStarDisabled) zoom_btn->setVisible(true);
    // Removed and added again at every movement fix, so both are added after the runner marker and
    // the line that this fix has just drawn.
    removeShape(poiRectangle);
    removeShape(poi4);
    if (poiRectangle) myMap->addShape(poiRectangle);
    if (poi4) myMap->addShape(poi4);

    if (!bonusItemCoordinates.contains(currentLat, currentLong)) return;

    removeShape(poiRectangle);
    removeShape(poi4);
    zoom_btn->setVisible(false);
    zoom_btn->clearTapHandler();
    // Brings the map back if the player was zoomed in; otherwise it just centres on the start
    // again.
    showLevelView();
    // The star clip of an earlier level is still a child of the screen, so it is replaced rather
    // than stacked.
    if (star_mc) removeChild(star_mc.get());
    star_mc = std::make_shared<Star>();
    star_mc->setPosition(0, 0);
    addChild(star_mc);
    scoreBarController_mc->addStar();
    // Ends the star test for the rest of this level; completeLevel() opens it again.
    bonusItemCollected = true;
}

void GameController::showLevelView() {
    // Needs a level in the table and a start position. Its callers have both while a level is
    // being run, since the clock that triggers disableStar() ticks between the first movement fix
    // and the checkpoint.
    if (myMap) myMap->setCenter(qv::LatLng::make(startLat, startLong), LevelTable::row(level).zoom);
    if (poi3) poi3->setVisible(true);
    mapTouchBlock_mc->setVisible(true);
    isStarZoomed = false;
}

void GameController::onZoomIn() {
    // The button is a toggle: each handler installs the opposite one, together with the frame that
    // matches it.
    zoom_btn->setTapHandler([this, alive = guard()] {
        if (!alive.expired()) onZoomOut();
    });
    zoom_btn->gotoAndStop("zoomout");
    if (myMap) myMap->setCenter(centreOf(bonusItemCoordinates), LevelTable::kStarZoom);
    if (poi3) poi3->setVisible(false);
    if (poiRectangle) poiRectangle->setFillAlpha(0.5);
    mapTouchBlock_mc->setVisible(false);  // the player may drag the map around the star
    isStarZoomed = true;
}

void GameController::onZoomOut() {
    zoom_btn->setTapHandler([this, alive = guard()] {
        if (!alive.expired()) onZoomIn();
    });
    zoom_btn->gotoAndStop("zoomin");
    if (poiRectangle) poiRectangle->setFillAlpha(0);
    showLevelView();
}

void GameController::disableStar() {
    if (gameFinished) return;
    zoom_btn->setVisible(false);
    // The next level's initBonusItems() installs a new handler.
    zoom_btn->clearTapHandler();
    if (poiRectangle) poiRectangle->setFillAlpha(0);
    showLevelView();
    // Keeps detectBonusItemHit() from showing the button again at the next fix.
    isStarDisabled = true;
}

// --- end of the run -----------------------------------------------------------------------------

void GameController::initGameOver(const QString& reason) {
    // Common end for a win, for time over and for other reasons. Shapes come off before the
    // picture is taken, and the picture and score are gathered before the result panel is built
    // from them.
    qv::rt().sounds().stopAll();
    if (isStarZoomed) {
        if (myMap) {
            // After a win the level lies one past the table, so its row must not be looked up. The
            // start coordinates are still valid, because the win branch skips completeLevel().
            const int zoom = level > LevelTable::kLevels ? LevelTable::kWinZoom : LevelTable::row(level).zoom;
            myMap->setCenter(qv::LatLng::make(startLat, startLong), zoom);
        }
        isStarZoomed = false;
    }
    // Set before the panel appears; geolocationUpdateHandler() tests it right after the speed
    // check, so a disqualifying fix goes no further.
    gameFinished = true;
    stopListening();
    countdown_mc->stopCountdown();
    removeShape(poi);
    removeShape(poi2);
    removeShape(poi3);
    removeShape(poi4);
    removeShape(myOL);
    removeShape(poiRectangle);
    zoom_btn->setVisible(false);
    signalWarningScreen_mc->setVisible(false);

    // The start flags and breadcrumbs in poi5 were not removed above, so the picture shows the map
    // with the trail of the run.
    const QByteArray snapshot = encodeSnapshot(*mapContainer_mc);
    const double score = scoreBarController_mc->score;
    const int stars = scoreBarController_mc->stars;
    const QString user = GlobalData::loggedUser.value_or(QString());
    const QString password = GlobalData::loggedPassword.value_or(QString());

    if (reason == reason::kYouWin) {
        if (winGame_mc) {
            winGame_mc->gotoAndStop("end");
            removeChild(winGame_mc.get());
        }
        // After a win the level passed is kLevels + 1; the game over panel below gets the level
        // that was being played.
        winGame_mc = std::make_shared<WinGameController>(level, score, stars, user, password, snapshot);
        winGame_mc->setPosition(0, 0);
        addChild(winGame_mc);
    } else {
        if (gameOver_mc) {
            gameOver_mc->gotoAndStop("end");
            removeChild(gameOver_mc.get());
        }
        gameOver_mc = std::make_shared<GameOverController>(reason, level, score, stars, user, password, snapshot);
        gameOver_mc->setPosition(0, 0);
        addChild(gameOver_mc);
    }

    if (auto menu = GlobalData::menuScreen.lock()) menu->showState("nostop");
}

// Leaves the run without a result panel. Setting the flag first makes later fixes and a late
// disableStar() return at once.
void GameController::killGame() {
    gameFinished = true;
    stopListening();
    // Also needed when the screen is left during the GPS test, before initializeGPS() has set the
    // run's interval.
    if (GlobalData::geo) GlobalData::geo->setRequestedUpdateInterval(kRunUpdateInterval);
    if (countdown_mc) countdown_mc->stopCountdown();
    if (testGPSController_mc) testGPSController_mc->stopGPSTest();
    if (gameOver_mc) gameOver_mc->killAll();
    if (winGame_mc) winGame_mc->killAll();
}

}  // namespace quorvel
