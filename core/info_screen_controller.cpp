// The tips overlay.
#include "core/info_screen_controller.h"

#include <cmath>

#include "core/global_data.h"
#include "platform/motion/tween.h"
#include "platform/runtime.h"

namespace quorvel {

InfoScreenController::InfoScreenController() : qv::MovieClip("InfoScreenController") {
    for (int f : {1, 15, 30, 45}) addStop(f);
    // No click sound on the tips' close button.
    child<DisplayObject>("infoScreenClose_btn")->setTapHandler([this] { turnOffScreen(); });
}

void InfoScreenController::turnOffScreen() { gotoAndStop("off"); }

void InfoScreenController::showScreen(const QString& label) {
    // A score never set (NaN) is not below 100.
    if (!(GlobalData::loggedScore < 100)) return;
    if (label == "profile") {
        ++profileInfoShown;
        if (profileInfoShown > 1) return;
    }
    gotoAndStop(label);
    setY(300);
    setVisible(false);
    auto self = sharedAs<DisplayObject>();
    const auto g = guard();
    // The pause is a tween of y to where it already is, so a new request replaces it.
    qv::rt().tweens().to(self, 3000, qv::TweenTo().withY(300), qv::Ease::ElasticOut, 0, [this, g] {
        if (g.expired()) return;
        setVisible(true);
        qv::rt().tweens().to(sharedAs<DisplayObject>(), 1000, qv::TweenTo().withY(0), qv::Ease::ElasticOut);
    });
}

}  // namespace quorvel
