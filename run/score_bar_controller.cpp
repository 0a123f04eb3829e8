// The score bar: the run's points in five digits, the stars collected and the level frame.
#include "run/score_bar_controller.h"

#include <cmath>

#include "platform/display/text_field.h"

namespace quorvel {

ScoreBarController::ScoreBarController() : qv::MovieClip("ScoreBarController") {}

void ScoreBarController::updateScore(double points) {
    score += points;
    // A run's points stay far below five digits; the clamp only keeps the conversion defined.
    const double shown = score > 0 ? std::floor(std::fmin(score, 1e15)) : 0;
    if (auto* field = child<qv::TextField>("score_txt")) field->setText(qv::zeroPad(static_cast<long long>(shown), 5));
}

void ScoreBarController::addStar() {
    ++stars;
    if (stars < 1 || stars > 5) return;
    if (auto* clip = child<qv::MovieClip>("scoreBarStars_mc")) clip->gotoAndStop("star" + QString::number(stars));
}

}  // namespace quorvel
