// Stage: frame processing, hit testing and touch dispatch.
#include "platform/display/stage.h"

#include <algorithm>
#include <vector>

#include "platform/display/text_field.h"
#include "platform/motion/tween.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

// Advances the display once per frame, finds the object under a point, and turns touches and typed
// text into calls on display objects. hitTest is the base of the touch side: tapTarget climbs from
// its result, touchBegin remembers that target, and touchEnd taps it if the target is still the
// same. Pressed, focused and frame-listed objects are held weakly, so each use locks the pointer
// first and copes with an object that has gone. Handlers may change the tree or the listeners
// while they run, so frame and notifyTouch work from copies.
Stage::Stage() {
    setName("stage");
    stage_ = this;
}

void Stage::setPerspectiveProjection(double fov, QPointF centre) {
    fov_ = fov;
    projectionCentre_ = centre;
    touchContent();
}

// Adds without looking for an existing entry: an object listed twice would be visited twice per
// frame. The frameListedIn_ mark set here is what tells that an object is listed, and frame()
// clears it when it drops the entry.
void Stage::listForFrames(DisplayObject& o) {
    auto w = o.weak_from_this();
    if (w.expired()) return;  // the stage itself, or an object nobody owns yet
    o.frameListedIn_ = this;
    frameObjects_.push_back(std::move(w));
}

namespace {

int depthOf(const DisplayObject* o) {
    int d = 0;
    for (; o->parent(); o = o->parent()) ++d;
    return d;
}

// Tree order of two objects on one tree (an ancestor before its descendants).
bool treeBefore(const DisplayObject* a, int da, const DisplayObject* b, int db) {
    if (a == b) return false;
    // Lift the deeper object to the other's level. With a at depth 3 and b at depth 1, a climbs
    // twice; meeting b on the way means b is the ancestor and comes first.
    while (da > db) {
        a = a->parent();
        --da;
        if (a == b) return false;  // b is an ancestor of a
    }
    while (db > da) {
        b = b->parent();
        --db;
        if (a == b) return true;  // a is an ancestor of b
    }
    // Now at equal depth and distinct, both climb until they are siblings, whose child order
    // decides. This relies on a shared root.
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    return a->parent()->childIndex(a) < b->parent()->childIndex(b);
}

}  // namespace

void Stage::frame() {
    // Tweens run before the snapshot, so an object that gets listed by a tween still takes part in
    // this frame.
    rt().tweens().step(rt().scheduler().now());
    // Snapshot the objects with frame work: changes made by handlers during this frame apply
    // from the next one.
    struct Entry {
        Ptr obj;
        int depth;
    };
    std::vector<Entry> objects;
    objects.reserve(frameObjects_.size());
    std::size_t kept = 0;
    for (auto& w : frameObjects_) {
        Ptr o = w.lock();
        if (!o || o->stage_ != this || !o->wantsFrame()) {
            // The mark is cleared only if it still names this stage; another stage may have listed
            // the object since.
            if (o && o->frameListedIn_ == this) o->frameListedIn_ = nullptr;
            continue;
        }
        // Compacts in place: kept never passes the entry being read, so no unread entry is
        // overwritten.
        frameObjects_[kept++] = w;
        const int d = depthOf(o.get());
        objects.push_back({std::move(o), d});
    }
    frameObjects_.resize(kept);
    std::sort(objects.begin(), objects.end(),
              [](const Entry& a, const Entry& b) { return treeBefore(a.obj.get(), a.depth, b.obj.get(), b.depth); });
    // Three full passes, so every timeline has advanced before the first listener runs. onStage is
    // asked again each time because an earlier handler may have removed the object; the snapshot's
    // strong pointer keeps it alive.
    for (const auto& e : objects)
        if (e.obj->onStage()) e.obj->advanceFrame();
    for (const auto& e : objects)
        if (e.obj->onStage()) e.obj->runEnterFrame();
    for (const auto& e : objects)
        if (e.obj->onStage()) e.obj->runFrameScripts();
}

DisplayObject* Stage::hitIn(const DisplayObject* obj, const QTransform& parentToStage, QPointF p) const {
    // Failing here rules out the whole subtree, not just this object.
    if (!obj->visible() || !obj->mouseEnabled() || obj->isMask()) return nullptr;
    const QTransform toStage = obj->localTransform() * parentToStage;
    if (const DisplayObject* m = obj->mask()) {
        // A mask limits hits by its bounding box, not by its exact shape.
        if (!m->boundsIn(this).contains(p)) return nullptr;
    }
    bool invertible = false;
    const QTransform inv = toStage.inverted(&invertible);
    if (!invertible) return nullptr;
    const auto& kids = obj->children();
    // The last child is drawn on top, so children are tried from the back of the list, and before
    // the object itself.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (DisplayObject* h = hitIn(it->get(), toStage, p)) return h;
    }
    const QPointF local = inv.map(p);
    // A blocker takes touches anywhere in its bounds, without asking hitSelf.
    if (obj->blocker()) {
        if (obj->boundsIn(obj).contains(local)) return const_cast<DisplayObject*>(obj);
    } else if (obj->hitSelf(local)) {
        return const_cast<DisplayObject*>(obj);
    }
    return nullptr;
}

DisplayObject* Stage::hitTest(QPointF p) const {
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (DisplayObject* h = hitIn(it->get(), QTransform(), p)) return h;
    }
    return nullptr;
}

DisplayObject* Stage::tapTarget(QPointF p) const {
    for (DisplayObject* o = hitTest(p); o && o != this; o = o->parent())
        if (o->hasTapHandler()) return o;
    return nullptr;
}

void Stage::touchBegin(QPointF p) {
    DisplayObject* hit = hitTest(p);
    DisplayObject* tapT = tapTarget(p);
    // With no target, or one destroyed before the touch ends, the lock in touchEnd gives null and
    // no tap follows.
    pressed_ = tapT ? tapT->weak_from_this() : std::weak_ptr<DisplayObject>();
    if (auto* tf = dynamic_cast<TextField*>(hit); tf && tf->isInput()) setFocus(tf);
    for (DisplayObject* o = hit; o && o != this; o = o->parent()) {
        if (o->hasTouchBegin()) {
            o->invokeTouchBegin(p);
            break;
        }
    }
}

void Stage::touchMove(QPointF p) { notifyTouch(p, false); }

void Stage::touchEnd(QPointF p) {
    auto pressed = pressed_.lock();
    // Reset before the tap runs, so a handler that starts another touch does not have its pressed
    // object wiped afterwards.
    pressed_.reset();
    if (pressed && tapTarget(p) == pressed.get()) pressed->invokeTap();
    notifyTouch(p, true);
}

Subscription Stage::addTouchMoveListener(TouchFn fn) { return addTouchListener(std::move(fn), false); }

Subscription Stage::addTouchEndListener(TouchFn fn) { return addTouchListener(std::move(fn), true); }

Subscription Stage::addTouchListener(TouchFn fn, bool end) {
    const auto id = nextListener_++;
    touchListeners_[id] = TouchListener{std::move(fn), end};
    return Subscription([this, alive = listenersLife_.guard(), id] {
        // The handle may outlive the stage, so the guard is tested before the map is touched.
        if (!alive.expired()) touchListeners_.erase(id);
    });
}

void Stage::notifyTouch(QPointF p, bool end) {
    // Ids are collected first because a listener may add or remove entries. Added ones wait for
    // the next touch; removed ones are skipped by the lookup below.
    std::vector<std::uint64_t> ids;
    for (auto& [id, l] : touchListeners_)
        if (l.end == end) ids.push_back(id);
    for (auto id : ids) {
        auto it = touchListeners_.find(id);
        if (it == touchListeners_.end()) continue;
        auto fn = it->second.fn;  // the listener may end itself
        fn(p);
    }
}

void Stage::setFocus(TextField* field) {
    focus_ = field ? std::weak_ptr<DisplayObject>(field->weak_from_this()) : std::weak_ptr<DisplayObject>();
}

TextField* Stage::focus() const {
    auto f = focus_.lock();
    auto* tf = dynamic_cast<TextField*>(f.get());
    // A field off the stage gets no keys, but focus_ is kept, so it has focus again if it returns.
    return tf && tf->onStage() ? tf : nullptr;
}

void Stage::keyText(const QString& text) {
    if (TextField* f = focus()) f->typeText(text);
}

void Stage::keyBackspace() {
    if (TextField* f = focus()) f->backspace();
}

bool Stage::tapObject(DisplayObject* obj) {
    if (!obj || obj->stage() != this) return false;
    for (const DisplayObject* o = obj; o && o != this; o = o->parent())
        if (!o->visible()) return false;
    // A finger touches the middle of what shows on the screen; the buttons of a closed slide
    // menu lie below it and cannot be reached.
    const QRectF onScreen = obj->boundsIn(this) & QRectF(0, 0, kWidth, kHeight);
    if (onScreen.isEmpty()) return false;
    const QPointF c = onScreen.center();
    bool inside = false;
    // A hit on a descendant counts too, such as a label lying on the button being tapped.
    for (DisplayObject* o = hitTest(c); o; o = o->parent())
        if (o == obj) inside = true;
    if (!inside) return false;
    touchBegin(c);
    touchEnd(c);
    return true;
}

}  // namespace qv
