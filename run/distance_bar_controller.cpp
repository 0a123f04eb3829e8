// The distance bar: level labels, metres left and the runner figure along the bar.
#include "run/distance_bar_controller.h"

#include <cmath>

#include "platform/app/trace.h"
#include "platform/display/text_field.h"
#include "platform/motion/tween.h"
#include "platform/runtime.h"
#include "run/level_table.h"

namespace quorvel {

namespace {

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
    if (level < 1 || level > LevelTable::kLevels) {
        qv::trace("distance bar: no labels for level " + QString::number(level));
        return;
    }
    const LevelRow& row = LevelTable::row(level);
    setText(*this, "leftLevel_txt", QString::fromLatin1(row.leftLabel));
    setText(*this, "rightLevel_txt", QString::fromLatin1(row.rightLabel));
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
