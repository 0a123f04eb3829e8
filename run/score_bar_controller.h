#pragma once
// The run's score bar: points as five digits, stars collected and the level in progress.

#include "platform/timeline/movie_clip.h"

namespace quorvel {

class ScoreBarController : public qv::MovieClip {
public:
    ScoreBarController();
    // Adds points and redraws the score ("00010"); called by the distance step.
    void updateScore(double points);
    // Counts one collected star and shows "star1" to "star5".
    void addStar();
    double score = 0;  // the run's points
    int stars = 0;     // 0 to 5
};

}  // namespace quorvel
