#pragma once
// The root of the display tree: the 480 x 800 stage, its perspective projection, touch input
// and the display frame (tweens, timelines, frame-entered listeners, frame scripts).

#include <QPointF>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/lifetime_token.h"
#include "platform/base/subscription.h"
#include "platform/display/display_object.h"

namespace qv {

class TextField;

class Stage : public DisplayObject {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 800;

    Stage();

    // Root perspective projection for objects turned about their vertical axis.
    void setPerspectiveProjection(double fieldOfViewDegrees, QPointF centre);
    double fieldOfView() const { return fov_; }
    QPointF projectionCentre() const { return projectionCentre_; }

    // Called once per display frame by the scheduler: tweens, timelines, frame-entered
    // listeners and frame scripts of every object on stage, in tree order (parents first).
    // Only objects with frame work are visited, so objects that stand still cost nothing;
    // work that appears during a frame (a listener added by a listener) starts on the next.
    void frame();

    // Whether anything on stage changed since the picture made at `epoch`
    // (DisplayObject::takeDrawEpoch): false means the last picture still shows the stage.
    bool changedSince(std::uint64_t epoch) const { return innerStamp() > epoch; }

    // Touch input in stage coordinates. A tap is a touch that begins and ends on the same
    // tappable object. Touch-point mode (rather than gestures) is the app-wide switch the
    // screens ask for; on a desktop the mouse always acts as one touch point.
    void touchBegin(QPointF p);
    void touchMove(QPointF p);
    void touchEnd(QPointF p);
    void setTouchPointMode(bool on) { touchPointMode_ = on; }
    bool touchPointMode() const { return touchPointMode_; }
    // Stage-wide listeners for any touch point's moves and ends; each hears touches while its
    // handle lives, and one that ends during a touch hears nothing more of it.
    using TouchFn = std::function<void(QPointF)>;
    Subscription addTouchMoveListener(TouchFn fn);
    Subscription addTouchEndListener(TouchFn fn);

    // Topmost visible, mouse-enabled object drawn (or blocking) at p; null when none.
    DisplayObject* hitTest(QPointF p) const;
    // The object at p that takes a tap: the hit object or its nearest ancestor with a tap handler.
    DisplayObject* tapTarget(QPointF p) const;

    // Keyboard focus for input text fields.
    void setFocus(TextField* field);
    TextField* focus() const;
    void keyText(const QString& text);  // typed or pasted text
    void keyBackspace();

    // Taps an object as if the player touched the centre of its part on the screen (driver and
    // tests). Returns false when the object is not visible on stage, lies off the screen, or
    // another object lies on top of that point.
    bool tapObject(DisplayObject* obj);

private:
    friend class DisplayObject;
    void listForFrames(DisplayObject& o);
    struct TouchListener {
        TouchFn fn;
        bool end;
    };
    Subscription addTouchListener(TouchFn fn, bool end);
    DisplayObject* hitIn(const DisplayObject* obj, const QTransform& toStage, QPointF p) const;
    void notifyTouch(QPointF p, bool end);
    double fov_ = 55;
    QPointF projectionCentre_{240, 400};
    bool touchPointMode_ = false;
    std::weak_ptr<DisplayObject> pressed_;
    std::weak_ptr<DisplayObject> focus_;
    std::map<std::uint64_t, TouchListener> touchListeners_;
    std::uint64_t nextListener_ = 1;
    LifetimeToken listenersLife_;  // after touchListeners_: gone first, so a late handle end finds nothing
    std::vector<std::weak_ptr<DisplayObject>> frameObjects_;  // may hold some that went still
};

}  // namespace qv
