// The root screen and the top-level screen flow.
#include "app/engine.h"

#include "app/gps_error_screen.h"
#include "app/title_screen_controller.h"
#include "app/upate_screen_controller.h"
#include "core/global_data.h"
#include "core/info_screen_controller.h"
#include "core/menu_screen.h"
#include "platform/app/app_control.h"
#include "platform/app/trace.h"
#include "platform/display/stage.h"
#include "platform/runtime.h"
#include "platform/sound/sound_system.h"
#include "run/game_controller.h"
#include "run/game_over_reason.h"
#include "service/player_menu_screen_controller.h"

namespace quorvel {

// Builds the root of the display tree and swaps its top-level screens as child screens call back.
// Start-up ends in the title or the GPS-error screen; loginComplete or versionExpired then
// replaces the title, playGame puts a run in place of the player menu, and restartGame tears these
// down and goes through loginComplete again. The tips overlay and slide menu are added after the
// screen they belong to, so that they lie above it. GlobalData holds only weak references to them,
// which are set anew at each rebuild.
Engine::Engine() {
    setName("engine");
    qv::rt().app().keepAwake();
    auto& provider = qv::rt().location();
    if (!provider.supported()) {
        // Without any location support there is no run to play: say so the way a switched-off
        // GPS is said, so the player is not left on a blank stage.
        qv::trace("GPS not supported");
        gpsErrorScreen_mc = std::make_shared<GPSErrorScreen>();
        gpsErrorScreen_mc->setName("gpsErrorScreen_mc");
        addChild(gpsErrorScreen_mc);
        return;
    }
    // Reached only when location is supported; after the early return above, geo is left unset.
    GlobalData::geo = provider.create();
    if (!GlobalData::geo->muted()) {
        qv::trace("Starting GPS test");
        GlobalData::geo->setRequestedUpdateInterval(2000);
        // Keeps the source active from launch on; the fixes themselves are not needed here.
        launchListener_ = GlobalData::geo->subscribe([](const qv::LocationFix&) {});
        titleScreen_mc = std::make_shared<TitleScreenController>();
        titleScreen_mc->setName("titleScreen_mc");
        titleScreen_mc->setPosition(240, 400);
        addChild(titleScreen_mc);
    } else {
        qv::trace("GPS disabled");
        gpsErrorScreen_mc = std::make_shared<GPSErrorScreen>();
        gpsErrorScreen_mc->setName("gpsErrorScreen_mc");
        addChild(gpsErrorScreen_mc);
    }
}

Engine::~Engine() = default;

// The constructor runs before Engine has a parent, so set-up that needs the stage waits for this
// call. Under a parent that is not a Stage nothing is set.
void Engine::addedToParent() {
    if (dynamic_cast<qv::Stage*>(parent())) __setPerspectiveProjection_();
}

void Engine::__setPerspectiveProjection_() {
    if (auto* s = stage()) s->setPerspectiveProjection(55, QPointF(240, 400));
}

// The overlay starts on its "off" frame, and the menu is added after it so that it lies on top.
void Engine::addOverlayAndMenu(const QString& menuState) {
    infoScreen_mc = std::make_shared<InfoScreenController>();
    infoScreen_mc->setName("infoScreen_mc");
    addChild(infoScreen_mc);
    GlobalData::infoScreen = infoScreen_mc;
    infoScreen_mc->turnOffScreen();
    addMenu(menuState);
}

// Separate from the overlay so that stopGame can replace the menu alone. A y of 750 is the closed
// position MenuScreen::onTouchEnd slides back to.
void Engine::addMenu(const QString& menuState) {
    menuScreen_mc = std::make_shared<MenuScreen>();
    menuScreen_mc->setName("menuScreen_mc");
    menuScreen_mc->setPosition(0, 750);
    addChild(menuScreen_mc);
    menuScreen_mc->showState(menuState);
    GlobalData::menuScreen = menuScreen_mc;
}

void Engine::discardPlayerMenu() {
    if (!playerMenuScreen_mc) return;
    // Must come before discardChild, which resets the pointer.
    playerMenuScreen_mc->killAll();
    discardChild(*this, playerMenuScreen_mc);
}

// Also called by restartGame, when the title is already gone and its discard does nothing. Expects
// no player menu, overlay or menu to be held, since it overwrites those pointers without removing
// the old children.
void Engine::loginComplete() {
    discardChild(*this, titleScreen_mc);
    playerMenuScreen_mc = std::make_shared<PlayerMenuScreenController>();
    playerMenuScreen_mc->setName("playerMenuScreen_mc");
    addChild(playerMenuScreen_mc);
    addOverlayAndMenu("pregame");
}

void Engine::versionExpired() {
    discardChild(*this, titleScreen_mc);
    updateScreen_mc = std::make_shared<UpateScreenController>();
    updateScreen_mc->setName("updateScreen_mc");
    addChild(updateScreen_mc);
}

// The overlay and menu are rebuilt rather than kept, as the run screen added here would otherwise
// cover them.
void Engine::playGame() {
    discardPlayerMenu();
    discardChild(*this, infoScreen_mc);
    discardChild(*this, menuScreen_mc);
    gameController_mc = std::make_shared<GameController>();
    gameController_mc->setName("gameController_mc");
    addChild(gameController_mc);
    addOverlayAndMenu("pregame");
}

void Engine::restartGame() {
    qv::trace("Restart game");
    qv::rt().sounds().stopAll();
    if (gameController_mc) {
        gameController_mc->killGame();
        discardChild(*this, gameController_mc);
    }
    // These discards must precede loginComplete; a screen still held there would stay in the tree
    // with no pointer left to remove it by.
    discardPlayerMenu();
    discardChild(*this, infoScreen_mc);
    discardChild(*this, menuScreen_mc);
    loginComplete();
}

void Engine::stopGame() {
    qv::trace("Stop game");
    if (!gameController_mc) {
        // Only the run's menu offers stop; from anywhere else there is nothing to end.
        qv::trace("Stop game without a run: ignored");
        return;
    }
    if (auto info = GlobalData::infoScreen.lock()) info->turnOffScreen();
    discardChild(*this, menuScreen_mc);
    addMenu("nostop");
    // The run screen stays held after this call, until restartGame discards it.
    gameController_mc->initGameOver(reason::kStopGame);
}

}  // namespace quorvel
