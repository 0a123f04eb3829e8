// The speed gauge and the fair-play check: three warnings in a row end the run.
#include "run/speed_bar_controller.h"

#include <cmath>

#include "core/screen_host.h"
#include "platform/display/text_field.h"
#include "platform/motion/tween.h"
#include "platform/runtime.h"
#include "run/game_over_reason.h"

namespace quorvel {

namespace {

constexpr double kGaugeSpan = 219;    // pointer travel from speed 0 to a full gauge
constexpr double kPointerEndX = 456;  // = start + span
constexpr double kPanelX = 55.5;
constexpr double kPanelHiddenY = 801;  // just below the stage
constexpr double kPanelShownY = 315.5;

}  // namespace

SpeedBarController::SpeedBarController() : qv::MovieClip("SpeedBarController") {}

double SpeedBarController::cutTenths(double speed) {
    if (std::isnan(speed)) return 0;
    // trunc on the double itself: an absurd or infinite speed stays well defined.
    return std::trunc(speed * 10);
}

QString SpeedBarController::speedText(double tenths) {
    if (tenths >= 99) return "9.9";
    // The sign comes from the cut value, so a speed cut to -0.0 reads "0.0".
    const bool negative = tenths < 0;
    const double magnitude = std::fabs(tenths);
    QString digits;
    if (magnitude < 1e15) {
        const auto n = static_cast<long long>(magnitude);
        digits = QString::number(n / 10) + "." + QString::number(n % 10);
    } else {
        digits = QString::number(magnitude / 10, 'f', 1);  // beyond any real reading
    }
    return negative ? "-" + digits : digits;
}

double SpeedBarController::pointerTarget(double tenths) {
    const double percent = tenths / 10 / maxSpeed * 100;
    const double target = pointerStartX + std::floor(kGaugeSpan * (percent / 100));
    return target >= kPointerEndX + 1 ? kPointerEndX : target;
}

void SpeedBarController::updateSpeed(double speed) {
    const double tenths = cutTenths(speed);
    if (auto* field = child<qv::TextField>("mseconds_txt")) field->setText(speedText(tenths));
    updateSpeedBar(tenths);
    cheaterCheck(tenths);
}

void SpeedBarController::updateSpeedBar(double tenths) {
    const double percent = tenths / 10 / maxSpeed * 100;
    pointerXPosition = std::floor(kGaugeSpan * (percent / 100));
    const double target = pointerTarget(tenths);
    for (const char* name : {"speedBarPointer_mc", "speedBarMask_mc"}) {
        auto* part = childByName(name);
        if (!part) continue;
        // Every fix swings the pointer out again from the rest position.
        part->setX(pointerStartX);
        // Only an infinitely negative speed has no place on the gauge; it stays at rest.
        if (std::isfinite(target))
            qv::rt().tweens().to(part->shared_from_this(), 1000, qv::TweenTo().withX(target), qv::Ease::ExpoOut);
        else qv::rt().tweens().killTweensOf(part);
    }
}

void SpeedBarController::cheaterCheck(double tenths) {
    ++checkCounter;
    if (tenths <= minSpeedAllowed * 10) ++tooSlowCount;
    if (tenths >= maxSpeedAllowed * 10) ++tooFastCount;
    if (checkCounter < 3) return;
    const bool slow = tooSlowCount == 3;
    const bool fast = !slow && tooFastCount == 3;
    // Windows never overlap: the next fix opens a fresh one.
    checkCounter = 0;
    tooSlowCount = 0;
    tooFastCount = 0;
    if (slow || fast) giveWarning(slow);
    else warningsCount = 3;
}

void SpeedBarController::removePanel(std::shared_ptr<qv::MovieClip>& panel) {
    if (!panel) return;
    // The panel's slide-in, hold and slide-out go with it.
    qv::rt().tweens().killTweensOf(panel.get());
    removeChild(panel);
    panel.reset();
}

void SpeedBarController::giveWarning(bool tooSlow) {
    std::shared_ptr<qv::MovieClip>& slot = tooSlow ? tooSlowScreen_mc : tooFastScreen_mc;
    removePanel(slot);
    auto panel = std::make_shared<qv::MovieClip>(tooSlow ? "TooSlowScreen" : "TooFastScreen");
    slot = panel;
    panel->setPosition(kPanelX, kPanelHiddenY);
    addChild(panel);
    slidePanel(panel);
    warningType = tooSlow ? reason::kTooSlow : reason::kTooFast;
    processWarnings(*panel);
    // On the third warning the run has ended by now, and ending it stopped every sound: this
    // one is heard over the start of the result screen.
    (tooSlow ? runFasterSound : tooFastSound).play();
}

void SpeedBarController::slidePanel(const std::shared_ptr<qv::MovieClip>& panel) {
    // Each step belongs to this one panel: once it is gone from the gauge, nothing moves.
    auto stillShown = [g = guard(), pg = panel->guard(), this, p = panel.get()] {
        return !g.expired() && !pg.expired() && p->parent() == this;
    };
    qv::rt().tweens().to(panel, 1000, qv::TweenTo().withY(kPanelShownY), qv::Ease::ElasticOut, 0,
                         [stillShown, p = panel.get()] {
                             if (!stillShown()) return;
                             // Held for two seconds, then out of sight again below the stage.
                             qv::rt().tweens().to(p->shared_from_this(), 1000, qv::TweenTo().withY(kPanelHiddenY),
                                                  qv::Ease::BackInOut, 2000);
                         });
}

void SpeedBarController::processWarnings(qv::MovieClip& panel) {
    --warningsCount;
    auto* text = panel.child<qv::TextField>("warning_txt");
    if (warningsCount == 2) {
        if (text) text->setText(QString::number(warningsCount) + " WARNINGS LEFT");
    } else if (warningsCount == 1) {
        if (text) text->setText("FINAL WARNING");
    } else if (warningsCount <= 0) {
        removePanel(tooSlowScreen_mc);
        removePanel(tooFastScreen_mc);
        if (auto* host = hostOf<HudHolder>(this)) host->initGameOver(warningType);
    }
}

}  // namespace quorvel
