// Tween engine.
#include "platform/motion/tween.h"

#include <algorithm>

#include "platform/runtime.h"

namespace qv {

namespace {
// Moves display objects over time. A request becomes a tween with one track per property it sets;
// live tweens of the same object give up those properties, and the new one joins the list. Each
// step reads the start values of a tween that has come due, if not yet read, and writes eased
// values to its object. Ended, killed and orphaned tweens are flagged dead and leave the list at
// the end of a step, before the completions run.
std::vector<TweenProp> propsOf(const TweenTo& t) {
    std::vector<TweenProp> p;
    if (t.x) p.push_back(TweenProp::X);
    if (t.y) p.push_back(TweenProp::Y);
    if (t.scaleX) p.push_back(TweenProp::ScaleX);
    if (t.scaleY) p.push_back(TweenProp::ScaleY);
    if (t.alpha) p.push_back(TweenProp::Alpha);
    if (t.rotation) p.push_back(TweenProp::Rotation);
    if (t.tint) p.push_back(TweenProp::Tint);
    return p;
}
double read(const DisplayObject& o, TweenProp p) {
    switch (p) {
    case TweenProp::X: return o.x();
    case TweenProp::Y: return o.y();
    case TweenProp::ScaleX: return o.scaleX();
    case TweenProp::ScaleY: return o.scaleY();
    case TweenProp::Alpha: return o.alpha();
    case TweenProp::Rotation: return o.rotation();
    // A tint has no single number: begin stores its ends as colour transforms and does not call
    // this for it.
    case TweenProp::Tint: return 0;
    }
    return 0;
}
double target(const TweenTo& t, TweenProp p) {
    switch (p) {
    case TweenProp::X: return *t.x;
    case TweenProp::Y: return *t.y;
    case TweenProp::ScaleX: return *t.scaleX;
    case TweenProp::ScaleY: return *t.scaleY;
    case TweenProp::Alpha: return *t.alpha;
    case TweenProp::Rotation: return *t.rotation;
    case TweenProp::Tint: return 1;
    }
    return 0;
}
}  // namespace

TweenEngine::TweenId TweenEngine::to(const std::shared_ptr<DisplayObject>& obj, Millis duration, const TweenTo& to,
                                     Ease ease, Millis delay, std::function<void()> onComplete) {
    auto t = std::make_unique<Tween>();
    t->id = nextId_++;
    t->target = obj;
    // The raw pointer is used for matching tweens to an object; whether the object still exists is
    // asked of the weak pointer.
    t->key = obj.get();
    // A negative delay counts as none. At time 5000 a delay of 200 keeps the tween waiting until
    // 5200.
    t->start = rt().scheduler().now() + std::max<Millis>(delay, 0);
    t->duration = std::max<Millis>(duration, 0);
    t->ease = ease;
    t->wanted = to;
    t->onComplete = std::move(onComplete);
    for (auto p : propsOf(to)) {
        Track tr;
        tr.prop = p;
        t->tracks.push_back(tr);
    }
    const TweenId id = t->id;
    // The new tween takes its properties from running tweens at once, even while it waits
    // for its delay.
    overwrite(*t);
    // Without a delay the start values are read here, so a change made to the object before the
    // next step does not shift them.
    if (delay <= 0) begin(*t);
    tweens_.push_back(std::move(t));
    return id;
}

void TweenEngine::begin(Tween& t) {
    auto obj = t.target.lock();
    // With the object gone, started stays false and the next step flags the tween dead.
    if (!obj) return;
    t.started = true;
    for (auto& tr : t.tracks) {
        if (tr.prop == TweenProp::Tint) {
            tr.cFrom = obj->colorTransform();
            tr.cTo = *t.wanted.tint;
        } else {
            tr.from = read(*obj, tr.prop);
            tr.to = target(t.wanted, tr.prop);
        }
    }
}

void TweenEngine::overwrite(const Tween& newer) {
    for (auto& old : tweens_) {
        if (old->dead || old->key != newer.key || old->id == newer.id) continue;
        auto& tr = old->tracks;
        // An older tween of x and y that meets a new tween of x loses x and goes on with y.
        tr.erase(std::remove_if(tr.begin(), tr.end(),
                                [&](const Track& a) {
                                    return std::any_of(newer.tracks.begin(), newer.tracks.end(),
                                                       [&](const Track& b) { return a.prop == b.prop; });
                                }),
                 tr.end());
        if (tr.empty()) old->dead = true;
    }
}

void TweenEngine::apply(DisplayObject& o, const Track& tr, double k) {
    // Curves that overshoot carry through: from 100 to 200 with k = 1.1 gives 210. For a tint both
    // ends are 0 and v goes unused.
    const double v = tr.from + (tr.to - tr.from) * k;
    switch (tr.prop) {
    case TweenProp::X: o.setX(v); break;
    case TweenProp::Y: o.setY(v); break;
    case TweenProp::ScaleX: o.setScaleX(v); break;
    case TweenProp::ScaleY: o.setScaleY(v); break;
    case TweenProp::Alpha: o.setAlpha(v); break;
    case TweenProp::Rotation: o.setRotation(v); break;
    case TweenProp::Tint: o.setColorTransform(ColorTransform::lerp(tr.cFrom, tr.cTo, k)); break;
    }
}

void TweenEngine::kill(TweenId id) {
    // Flagging instead of erasing keeps the positions in the list stable; the next step removes
    // the tween without running its completion.
    for (auto& t : tweens_)
        if (t->id == id) t->dead = true;
}

void TweenEngine::killTweensOf(const DisplayObject* target) {
    for (auto& t : tweens_)
        if (t->key == target) t->dead = true;
}

bool TweenEngine::isTweening(const DisplayObject* target) const {
    // The expired check covers an object that died after the last step, whose tween is not flagged
    // yet.
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return !t->dead && t->key == target && !t->target.expired(); });
}

bool TweenEngine::alive(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) { return t->id == id && !t->dead; });
}

void TweenEngine::step(Millis now) {
    std::vector<std::function<void()>> completions;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        if (t.dead) continue;
        auto obj = t.target.lock();
        if (!obj) {
            t.dead = true;
            continue;
        }
        if (now < t.start) continue;
        if (!t.started) begin(t);
        // A zero duration goes straight to the end and avoids a division by zero. With start 1000
        // and duration 400, time 1100 gives 0.25, which quadratic ease-out turns into 0.4375.
        const double raw = t.duration <= 0 ? 1.0 : double(now - t.start) / double(t.duration);
        const bool done = raw >= 1.0;
        const double k = done ? 1.0 : ease(t.ease, raw);
        for (const auto& tr : t.tracks) apply(*obj, tr, k);
        if (done) {
            // Land exactly on the end values.
            for (auto& tr : t.tracks) {
                if (tr.prop == TweenProp::Tint) obj->setColorTransform(tr.cTo);
                else {
                    Track exact = tr;
                    // Interpolating with k = 1 can miss the end value by a rounding error; equal
                    // ends with k = 0 give it exactly.
                    exact.from = tr.to;
                    apply(*obj, exact, 0);
                }
            }
            t.dead = true;
            if (t.onComplete) completions.push_back(std::move(t.onComplete));
        }
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->dead; }), tweens_.end());
    // The callbacks were moved into a local list, so they may start or kill tweens freely. Killing
    // a tween that ended in this same step does not hold back its completion.
    for (auto& fn : completions) fn();
}

}  // namespace qv
