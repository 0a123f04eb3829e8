#pragma once
// The level clock's entrance at a level's first movement fix: the clock shows big and dark low
// on the map, holds there, then settles back to its resting place, while the time-limit caption
// slides in and fades out again. The clock keeps ticking throughout.

#include <memory>
#include <vector>

#include "platform/base/lifetime_token.h"
#include "platform/motion/tween.h"

namespace quorvel {

class CountdownIntro {
public:
    // Where the run screen keeps the clock, and where the intro brings it back to.
    static constexpr double kRestX = 130, kRestY = 230;

    CountdownIntro() = default;
    // Stops the intro where it stands: a discarded screen's clock is not moved on.
    ~CountdownIntro();
    CountdownIntro(const CountdownIntro&) = delete;
    CountdownIntro& operator=(const CountdownIntro&) = delete;

    // Plays the intro on the clock and the caption, whose resting x is captionRestX. The clock's
    // backing (may be none), which lies at the clock's resting place, is not there while the
    // clock is away and comes back as it settles. A new intro takes over from a running one,
    // whose later steps never come. Changes no tree.
    void play(const std::shared_ptr<qv::DisplayObject>& clock, const std::shared_ptr<qv::DisplayObject>& caption,
              double captionRestX, const std::shared_ptr<qv::DisplayObject>& backing = nullptr);
    // Stops a running intro where it stands; nothing when none runs.
    void cancel();

private:
    void hold(const std::weak_ptr<qv::DisplayObject>& clock, const std::weak_ptr<qv::DisplayObject>& caption);
    void settle(const std::weak_ptr<qv::DisplayObject>& clock, const std::weak_ptr<qv::DisplayObject>& caption);

    std::weak_ptr<qv::DisplayObject> backing_;

    std::vector<qv::TweenEngine::TweenId> tweens_;  // the running intro's tweens
    qv::LifetimeToken chain_;                       // renewed by each intro: older chains stop
};

}  // namespace quorvel
