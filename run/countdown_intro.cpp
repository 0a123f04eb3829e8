// The countdown intro's tween chain: appear, hold, settle.
#include "run/countdown_intro.h"

#include "platform/runtime.h"

namespace quorvel {

namespace {
// The clock takes 1000 ms to appear, 3000 to hold and 400 to settle, so it is back at rest about
// 4.4 seconds after play(). The caption is in place after 400 ms and fades during the settle step.
constexpr double kBigX = 24, kBigY = 472, kBigScale = 2;
constexpr double kCaptionSlide = 300;  // the caption comes in from this far right of its place
constexpr unsigned kIntroTint = 0x0F2531;
constexpr unsigned kRestTint = 0xFFFFFF;
constexpr qv::Millis kAppear = 1000, kHold = 3000, kCaptionIn = 400, kSettle = 400;
}  // namespace

// cancel() reaches the tween engine through the runtime, so it is skipped when the runtime is gone
// before the screen.
CountdownIntro::~CountdownIntro() {
    if (qv::Runtime::installed()) cancel();
}

// Renewing the token first expires the guards held by the pending callbacks, so a finished tween
// cannot start the next step. Ids of tweens that have already ended stay in the list until here.
void CountdownIntro::cancel() {
    chain_.renew();
    for (auto id : tweens_) qv::rt().tweens().kill(id);
    tweens_.clear();
}

void CountdownIntro::play(const std::shared_ptr<qv::DisplayObject>& clock,
                          const std::shared_ptr<qv::DisplayObject>& caption, double captionRestX,
                          const std::shared_ptr<qv::DisplayObject>& backing) {
    // Comes before the null check, so a call without a clock or caption still ends the running
    // intro.
    cancel();
    if (!clock || !caption) return;
    qv::TweenEngine& tweens = qv::rt().tweens();
    backing_ = backing;
    if (backing) backing->setAlpha(0);
    clock->setScale(kBigScale);
    clock->setPosition(kBigX, kBigY);
    clock->setAlpha(0);
    caption->setX(captionRestX + kCaptionSlide);
    tweens_.push_back(
        tweens.to(caption, kCaptionIn, qv::TweenTo().withX(captionRestX).withAlpha(1), qv::Ease::ExpoOut));

    // The callbacks hold weak pointers, so a waiting tween callback does not keep a discarded clip
    // alive.
    std::weak_ptr<qv::DisplayObject> weakClock = clock, weakCaption = caption;
    tweens_.push_back(tweens.to(clock, kAppear, qv::TweenTo().withAlpha(1).withTint(kIntroTint), qv::kDefaultEase, 0,
                                [this, alive = chain_.guard(), weakClock, weakCaption] {
                                    if (!alive.expired()) hold(weakClock, weakCaption);
                                }));
}

void CountdownIntro::hold(const std::weak_ptr<qv::DisplayObject>& weakClock,
                          const std::weak_ptr<qv::DisplayObject>& weakCaption) {
    auto clock = weakClock.lock();
    if (!clock) return;
    // A tween to where the clock already is: it keeps the clock in place for its time.
    qv::TweenTo still;
    still.withX(clock->x()).withY(clock->y());
    still.scaleX = clock->scaleX();
    still.scaleY = clock->scaleY();
    tweens_.push_back(qv::rt().tweens().to(clock, kHold, still, qv::kDefaultEase, 0,
                                           [this, alive = chain_.guard(), weakClock, weakCaption] {
                                               if (!alive.expired()) settle(weakClock, weakCaption);
                                           }));
}

void CountdownIntro::settle(const std::weak_ptr<qv::DisplayObject>& weakClock,
                            const std::weak_ptr<qv::DisplayObject>& weakCaption) {
    qv::TweenEngine& tweens = qv::rt().tweens();
    // Each object is locked separately: a missing caption or backing does not keep the clock from
    // settling.
    if (auto caption = weakCaption.lock()) tweens_.push_back(tweens.to(caption, kSettle, qv::TweenTo().withAlpha(0)));
    if (auto backing = backing_.lock())
        tweens_.push_back(tweens.to(backing, kSettle, qv::TweenTo().withAlpha(1), qv::Ease::ExpoOut));
    // Undoes what the intro did to the clock: scale 2 back to 1, the intro tint to the rest tint,
    // and the position to the resting place.
    if (auto clock = weakClock.lock())
        tweens_.push_back(tweens.to(
            clock, kSettle, qv::TweenTo().withScale(1).withX(kRestX).withY(kRestY).withAlpha(1).withTint(kRestTint),
            qv::Ease::ExpoOut));
}

}  // namespace quorvel
