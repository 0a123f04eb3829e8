// The slide menu: drag handle, six buttons and the three states.
#include "core/menu_screen.h"

#include "core/guide_screen_controller.h"
#include "platform/app/app_control.h"
#include "platform/app/settings.h"
#include "platform/display/stage.h"
#include "platform/motion/tween.h"
#include "platform/runtime.h"

namespace quorvel {

// Runs the slide menu's buttons and its drag. Restart and stop go to Engine through MenuHolder,
// while the links and exit go to the app control. A touch on the slider subscribes to the stage's
// move and end events; onTouchMove then follows the finger, and onTouchEnd slides the strip to y
// 750 (closed) or -50 (open) and turns the arrow to match.
MenuScreen::MenuScreen() : qv::MovieClip("MenuScreen") {
    for (int f : {1, 20, 36}) addStop(f);
    child<DisplayObject>("instructions_btn")->setTapHandler([this] {
        clickSound.play();
        if (guideScreen_mc) return;  // one guide at a time
        guideScreen_mc = std::make_shared<GuideScreenController>();
        guideScreen_mc->setName("guideScreen_mc");
        guideScreen_mc->setPosition(240, 450);
        addChild(guideScreen_mc);
    });
    disarmOnTap("restartGame_btn", [this] {
        if (auto* h = hostOf<MenuHolder>(this)) h->restartGame();
    });
    disarmOnTap("stopGame_btn", [this] {
        if (auto* h = hostOf<MenuHolder>(this)) h->stopGame();
    });
    disarmOnTap("exit_btn", [] { qv::rt().app().quit(); });
    child<DisplayObject>("website_btn")->setTapHandler([this] {
        clickSound.play();
        qv::rt().app().openUrl(qv::rt().settings().value("webSiteAddress"), "_self");
    });
    child<DisplayObject>("follow_btn")->setTapHandler([this] {
        clickSound.play();
        qv::rt().app().openUrl(qv::rt().settings().value("socialPageAddress"), "_self");
    });
    qv::rt().stage().setTouchPointMode(true);
    child<DisplayObject>("menuSlider_btn")->onTouchBegin([this](QPointF) { onSliderTouch(); });
}

// Makes a one-shot button: the handler is cleared before the effect runs, so a second tap cannot
// restart, stop or quit twice.
void MenuScreen::disarmOnTap(const QString& name, std::function<void()> effect) {
    DisplayObject* button = child<DisplayObject>(name);
    button->setTapHandler([this, button, effect = std::move(effect)] {
        clickSound.play();
        button->clearTapHandler();
        effect();  // may remove this menu; nothing of it is touched afterwards
    });
}

void MenuScreen::showState(const QString& state) { gotoAndStop(state); }

void MenuScreen::closeGuideScreen() { discardChild(*this, guideScreen_mc); }

void MenuScreen::onSliderTouch() {
    // A new drag takes over the listeners of one whose end never came.
    auto& stage = qv::rt().stage();
    // Listens on the stage, not the button, so the drag goes on when the finger leaves the slider.
    touchMove_ = stage.addTouchMoveListener([this](QPointF p) { onTouchMove(p); });
    touchEnd_ = stage.addTouchEndListener([this](QPointF) { onTouchEnd(); });
}

void MenuScreen::onTouchMove(QPointF p) {
    // Outside this range the menu stays where the last accepted move put it; y 20 is ignored, 740
    // still counts.
    if (!(p.y() > 20 && p.y() <= 740)) return;
    auto* arrow = child<qv::MovieClip>("menuSliders_mc");
    // "down" is the label onTouchEnd sets after opening. With the finger at 300, an open menu
    // moves to 250 and a closed one to 300.
    const bool open = arrow && arrow->currentLabel() == "down";
    setY(open ? p.y() - 50 : p.y());
}

void MenuScreen::onTouchEnd() {
    touchMove_.reset();
    touchEnd_.reset();
    auto self = sharedAs<MenuScreen>();
    // Released at 401 the menu closes; at exactly 400 it opens.
    const bool close = y() > 400;
    // Engine may discard the menu before the slide ends, so the callback tests this guard before
    // it uses the captured pointer.
    const auto g = guard();
    qv::rt().tweens().to(self, 500, qv::TweenTo().withY(close ? 750 : -50), qv::Ease::ExpoOut, 0, [this, g, close] {
        if (g.expired()) return;
        auto* arrow = child<qv::MovieClip>("menuSliders_mc");
        if (!arrow) return;
        const QString want = close ? "up" : "down";
        // The menu slid back to the side it came from, so the arrow already points the right way.
        if (arrow->currentLabel() == want) return;
        arrow->gotoAndStop(want);
        // The new arrow starts 50 off its place, below when closed and above when open, and slides
        // to 0.
        arrow->setY(close ? 50 : -50);
        qv::rt().tweens().to(arrow->sharedAs<qv::DisplayObject>(), 500, qv::TweenTo().withY(0), qv::Ease::ExpoOut);
    });
}

}  // namespace quorvel
