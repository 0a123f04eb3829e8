#pragma once
// The run's distance bar: which level leads to which, metres left and the runner figure.

#include "platform/timeline/movie_clip.h"

namespace quorvel {

class DistanceBarController : public qv::MovieClip {
public:
    static constexpr double tarvolinStartX = 39;
    DistanceBarController();
    // At each level start: the level labels, and the runner back to its start at once.
    void updateLevelBar(int level);
    // At each movement fix: metres left in four digits and the runner tweened along the bar.
    void updateDistanceStatus(double levelMeters, double km);
};

}  // namespace quorvel
