#pragma once
// The root screen: keeps the phone awake, sets up the GPS source and owns every top-level
// screen (title, GPS-error, update, player menu, run screen) with the tips overlay and the
// slide menu above them.

#include <memory>

#include "core/screen_host.h"
#include "platform/base/subscription.h"
#include "platform/display/display_object.h"

namespace quorvel {

class TitleScreenController;
class GPSErrorScreen;
class UpateScreenController;
class PlayerMenuScreenController;
class GameController;
class InfoScreenController;
class MenuScreen;

class Engine : public qv::Sprite, public TitleHolder, public PlayerMenuHolder, public MenuHolder {
public:
    // Start-up: keep awake, the GPS source, then the title (or the GPS-error screen).
    Engine();
    ~Engine() override;

    // A login or registration succeeded (relayed by the title) or a restart: the player menu
    // with a fresh tips overlay and slide menu. Changes the tree.
    void loginComplete() override;
    // The game service wants a newer client: the update screen replaces the title.
    void versionExpired() override;
    // The player menu's play button: the run screen replaces the player menu.
    void playGame() override;
    // The slide menu's restart: back to a fresh player menu, whatever is shown.
    void restartGame() override;
    // The slide menu's stop: ends the run with "stopgame" under a fresh closed menu.
    void stopGame() override;
    // Runs once Engine is on the stage: the root perspective for 3D content.
    void __setPerspectiveProjection_();

    std::shared_ptr<TitleScreenController> titleScreen_mc;
    std::shared_ptr<GPSErrorScreen> gpsErrorScreen_mc;
    std::shared_ptr<UpateScreenController> updateScreen_mc;
    std::shared_ptr<PlayerMenuScreenController> playerMenuScreen_mc;
    std::shared_ptr<GameController> gameController_mc;
    std::shared_ptr<InfoScreenController> infoScreen_mc;
    std::shared_ptr<MenuScreen> menuScreen_mc;

protected:
    void addedToParent() override;

private:
    void addOverlayAndMenu(const QString& menuState);
    void addMenu(const QString& menuState);
    void discardPlayerMenu();
    qv::Subscription launchListener_;
};

}  // namespace quorvel
