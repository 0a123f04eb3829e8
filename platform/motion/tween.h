#pragma once
// Tweens of display properties over app-clock time, stepped once per display frame.
//
// A tween is keyed by (object, property): a new tween of a property replaces the running tween
// of that property on that object. A tween that loses all its properties that way is dead and
// its completion never runs. A zero-change tween still runs its full time. Setting a property
// directly does not stop its tween. A tween lands exactly on its end values, and dies with its
// target object.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/display_object.h"
#include "platform/motion/easing.h"
#include "platform/time/scheduler.h"

namespace qv {

enum class TweenProp { X, Y, ScaleX, ScaleY, Alpha, Rotation, Tint };

struct TweenTo {
    std::optional<double> x, y, scaleX, scaleY, alpha, rotation;
    std::optional<ColorTransform> tint;  // ColorTransform::tint(colour, 1) for a full tint
    TweenTo& withX(double v) {
        x = v;
        return *this;
    }
    TweenTo& withY(double v) {
        y = v;
        return *this;
    }
    TweenTo& withScale(double v) {
        scaleX = v;
        scaleY = v;
        return *this;
    }
    TweenTo& withAlpha(double v) {
        alpha = v;
        return *this;
    }
    TweenTo& withRotation(double v) {
        rotation = v;
        return *this;
    }
    TweenTo& withTint(unsigned colour, double amount = 1) {
        tint = ColorTransform::tint(colour, amount);
        return *this;
    }
};

class TweenEngine {
public:
    using TweenId = std::uint64_t;
    // Starts at once (or after delayMs); the start values are read when the tween starts.
    TweenId to(const std::shared_ptr<DisplayObject>& target, Millis durationMs, const TweenTo& to,
               Ease ease = kDefaultEase, Millis delayMs = 0, std::function<void()> onComplete = {});
    // Tween from given values to the present ones.
    void kill(TweenId id);
    void killTweensOf(const DisplayObject* target);
    bool isTweening(const DisplayObject* target) const;
    bool alive(TweenId id) const;
    // Steps every tween to time `now`; completions run after all steps.
    void step(Millis now);
    std::size_t count() const { return tweens_.size(); }

private:
    struct Track {
        TweenProp prop;
        double from = 0, to = 0;
        ColorTransform cFrom, cTo;
    };
    struct Tween {
        TweenId id;
        std::weak_ptr<DisplayObject> target;
        const DisplayObject* key;
        Millis start, duration;
        Ease ease;
        bool started = false;
        TweenTo wanted;
        std::vector<Track> tracks;
        std::function<void()> onComplete;
        bool dead = false;
    };
    void begin(Tween& t);
    void overwrite(const Tween& newer);
    static void apply(DisplayObject& o, const Track& tr, double k);
    std::vector<std::unique_ptr<Tween>> tweens_;
    TweenId nextId_ = 1;
};

}  // namespace qv
