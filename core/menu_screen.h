#pragma once
// The slide menu: a strip at the bottom of the stage that opens upwards, in one of three states.

#include <QString>

#include <functional>
#include <memory>

#include "core/screen_host.h"
#include "platform/base/subscription.h"
#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class GuideScreenController;

class MenuScreen : public qv::MovieClip, public GuideHolder {
public:
    MenuScreen();
    // Shows the state's frame label: "pregame", "withstop" or "nostop". Called by Engine and the
    // run screen; does not change the tree.
    void showState(const QString& state);
    QString state() const { return currentLabel(); }
    // The guide's close button: removes the held guide.
    void closeGuideScreen() override;

    std::shared_ptr<GuideScreenController> guideScreen_mc;

private:
    void onSliderTouch();
    void onTouchMove(QPointF p);
    void onTouchEnd();
    void disarmOnTap(const QString& button, std::function<void()> effect);
    qv::Sound clickSound{"Beep1Sound"};
    qv::Subscription touchMove_, touchEnd_;  // while the slider is dragged
};

}  // namespace quorvel
