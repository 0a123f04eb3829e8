// The title screen.
#include "app/title_screen_controller.h"

#include "core/guide_screen_controller.h"
#include "platform/app/app_control.h"
#include "platform/app/trace.h"
#include "platform/runtime.h"
#include "service/login_screen_controller.h"

namespace quorvel {

// Wires the title's buttons and passes the login window's results on to Engine. The login window
// and the guide are children made on demand, and a non-null pointer to one means it is open. Their
// callbacks arrive here through LoginHolder and GuideHolder, while this screen reaches Engine as
// its TitleHolder.
TitleScreenController::TitleScreenController() : qv::MovieClip("TitleScreenController") {
    addStop(198);
    child<DisplayObject>("start_btn")->setTapHandler([this] {
        clickSound.play();
        qv::trace("start");
        // One login window at a time: a second tap while one is open leaves it as it is.
        if (loginScreen_mc) return;
        loginScreen_mc = std::make_shared<LoginScreenController>();
        loginScreen_mc->setName("loginScreen_mc");
        addChild(loginScreen_mc);
    });
    child<DisplayObject>("instructions_btn")->setTapHandler([this] {
        clickSound.play();
        qv::trace("info");
        if (guideScreen_mc) return;
        guideScreen_mc = std::make_shared<GuideScreenController>();
        guideScreen_mc->setName("guideScreen_mc");
        addChild(guideScreen_mc);
    });
    child<DisplayObject>("exit_btn")->setTapHandler([this] {
        clickSound.play();
        qv::trace("exit");
        qv::rt().app().quit();
    });
    child<DisplayObject>("skip_btn")->setTapHandler([this] { gotoAndStop("idle"); });
}

TitleScreenController::~TitleScreenController() = default;

void TitleScreenController::removeLogin() { discardChild(*this, loginScreen_mc); }

void TitleScreenController::loginComplete() {
    removeLogin();
    // Engine discards this title during the call, so it has to be the last step.
    if (auto* h = hostOf<TitleHolder>(this)) h->loginComplete();
}

void TitleScreenController::versionExpired() {
    removeLogin();
    if (auto* h = hostOf<TitleHolder>(this)) h->versionExpired();
}

// Engine is not told: the title stays, and the cleared pointer lets start_btn open a new window.
void TitleScreenController::closeLoginScreen() { removeLogin(); }

// Resetting the pointer also lets instructions_btn open the guide again.
void TitleScreenController::closeGuideScreen() { discardChild(*this, guideScreen_mc); }

}  // namespace quorvel
