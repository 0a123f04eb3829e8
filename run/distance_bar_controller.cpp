// The distance bar: level labels, metres left and the runner figure along the bar.
#include "run/distance_bar_controller.h"

#include <cmath>

#include "platform/app/trace.h"
#include "platform/display/text_field.h"
#include "platform/motion/tween.h"
#include "platform/runtime.h"

namespace quorvel {

namespace {

// Each level's label and what completing it leads to.
struct LevelLabels {
    const char* left;
    const char* right;
};
constexpr LevelLabels kLabels[5] = {
    {"LEVEL 1", "LEVEL 2"}, {"LEVEL 2", "LEVEL 3"}, {"LEVEL 3", "LEVEL 4"}, {"LEVEL 4", "LEVEL 5"}, {"LEVEL 5", "GOAL!"},
};

constexpr double kRunnerSpan = 270;  // the runner's whole way along the bar
constexpr double kRunnerEndX = 309;  // = start + span

void setText(const qv::DisplayObject& bar, const char* name, const QString& text) {
    if (auto* field = bar.child<qv::TextField>(name)) field->setText(text);
}

}  // namespace

DistanceBarController::DistanceBarController() : qv::MovieClip("DistanceBarController") {}

void DistanceBarController::updateLevelBar(int level) {
    if (auto* runner = childByName("tarvolin_mc")) {
        // A runner tween from the previous level would otherwise carry it off its start again.
        qv::rt().tweens().killTweensOf(runner);
        runner->setX(tarvolinStartX);
    }
    if (level < 1 || level > 5) {
        qv::trace("distance bar: no labels for level " + QString::number(level));
        return;
    }
    setText(*this, "leftLevel_txt", kLabels[level - 1].left);
    setText(*this, "rightLevel_txt", kLabels[level - 1].right);
}

void DistanceBarController::updateDistanceStatus(double levelMeters, double km) {
    const double left = std::floor(levelMeters - km * 1000);
    // A distance that is not a number (a fix without coordinates) leaves the bar as it was.
    if (std::isnan(left)) return;
    const double shownLeft = left > 0 ? std::fmin(left, 1e15) : 0;
    setText(*this, "metersleft_txt", qv::zeroPad(static_cast<long long>(shownLeft), 4));

    const double percentLeft = left / levelMeters * 100;
    const double percentDone = 100 - percentLeft;
    const double offset = std::floor(kRunnerSpan * (percentDone / 100));
    double target = tarvolinStartX + offset;
    if (std::isnan(target)) return;
    if (target >= kRunnerEndX + 1) target = kRunnerEndX;
    if (auto* runner = childByName("tarvolin_mc"))
        qv::rt().tweens().to(runner->shared_from_this(), 1000, qv::TweenTo().withX(target), qv::Ease::ExpoOut);
}

}  // namespace quorvel
