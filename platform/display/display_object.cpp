// Display tree bookkeeping: transforms, bounds, child lists and input dispatch hooks.
#include "platform/display/display_object.h"

#include <algorithm>
#include <cmath>

#include "platform/display/stage.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

// Keeps a tree of drawable objects consistent: parent links, child positions, the stage each
// object belongs to, and the stamps that tell when a picture is stale. Property changes and tree
// edits stamp the object and climb through its ancestors with the shared draw epoch, stopping
// early where nothing further up needs a stamp. Adding or removing a child renumbers its siblings
// and passes the stage down the subtree, which also lists objects with frame work. Input and frame
// hooks run on copies, so a handler may replace itself.
ColorTransform ColorTransform::tint(unsigned colour, double amount) {
    ColorTransform c;
    const double keep = 1.0 - amount;
    c.rm = c.gm = c.bm = keep;
    // With colour 0xFF0000 and amount 0.25, red keeps 0.75 and gains 63.75, so a red value of 100
    // becomes 138.75.
    c.ro = ((colour >> 16) & 0xFF) * amount;
    c.go = ((colour >> 8) & 0xFF) * amount;
    c.bo = (colour & 0xFF) * amount;
    return c;
}

ColorTransform ColorTransform::lerp(const ColorTransform& a, const ColorTransform& b, double t) {
    auto m = [t](double p, double q) { return p + (q - p) * t; };
    ColorTransform c;
    c.rm = m(a.rm, b.rm);
    c.gm = m(a.gm, b.gm);
    c.bm = m(a.bm, b.bm);
    c.am = m(a.am, b.am);
    c.ro = m(a.ro, b.ro);
    c.go = m(a.go, b.go);
    c.bo = m(a.bo, b.bo);
    c.ao = m(a.ao, b.ao);
    return c;
}

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
    for (auto& c : children_) {
        // A child may outlive this object through a reference held elsewhere, so its raw parent
        // and stage pointers must not stay set.
        c->parent_ = nullptr;
        c->index_ = -1;
        c->setStageDeep(nullptr);
    }
    if (auto m = mask_.lock()) --m->maskUsers_;
}

void DisplayObject::setMask(const Ptr& mask) {
    if (auto old = mask_.lock()) {
        --old->maskUsers_;
        old->placementChanged();
    }
    mask_ = mask;
    if (mask) {
        // Counted before the stamp: placementChanged() passes a hidden object's change upward only
        // while it is in use as a mask.
        ++mask->maskUsers_;
        mask->placementChanged();
    }
    placementChanged();
}

void DisplayObject::placementChanged() {
    outerStamp_ = epoch_;
    // A mask clips others even while hidden.
    if (parent_ && (visible_ || maskUsers_ > 0)) parent_->stampAncestors();
}

// Unlike placementChanged(), this stamps the ancestors even when the object is now hidden, since
// its disappearance changes their picture too.
void DisplayObject::visibilityChanged() {
    outerStamp_ = epoch_;
    if (parent_) parent_->stampAncestors();
}

void DisplayObject::touchContent() { stampAncestors(); }

void DisplayObject::stampAncestors() {
    // An object already stamped in this epoch has had its ancestors stamped too, up to the
    // first hidden one.
    for (DisplayObject* o = this; o; o = o->parent_) {
        if (o->innerStamp_ == epoch_ && o->outerStamp_ == epoch_) return;
        o->innerStamp_ = o->outerStamp_ = epoch_;
        if (!o->visible_ && o->maskUsers_ == 0) return;
    }
}

void DisplayObject::setStageDeep(Stage* s) {
    // A parented object always shares its parent's stage, so an equal stage ends the walk.
    if (stage_ == s) return;
    stage_ = s;
    if (s && frameListedIn_ != s && wantsFrame()) s->listForFrames(*this);
    for (auto& c : children_) c->setStageDeep(s);
}

void DisplayObject::frameWorkChanged() {
    if (stage_ && frameListedIn_ != stage_ && wantsFrame()) stage_->listForFrames(*this);
}

void DisplayObject::addEnterFrame(std::function<void()> fn) {
    enterFrame_.push_back(std::move(fn));
    frameWorkChanged();
}

// Each QTransform call applies before the earlier ones, so a point is scaled, then turned, then
// moved. With scale 2, rotation 90 and position (5, 5), the point (10, 0) goes to (20, 0), (0, 20)
// and finally (5, 25).
QTransform DisplayObject::localTransform() const {
    QTransform t;
    t.translate(x_, y_);
    if (rotation_ != 0) t.rotate(rotation_);
    t.scale(scaleX_, scaleY_);
    return t;
}

QTransform DisplayObject::transformTo(const DisplayObject* ancestor) const {
    QTransform t;
    // The object's own transform stays on the left and so applies first. If the ancestor is null
    // or not above this object, the walk runs on through the root.
    for (const DisplayObject* o = this; o && o != ancestor; o = o->parent_) t = t * o->localTransform();
    return t;
}

QRectF DisplayObject::boundsIn(const DisplayObject* space) const {
    QRectF r;
    const QTransform t = transformTo(space);
    const QRectF own = selfBounds();
    if (!own.isEmpty()) r = t.mapRect(own);
    for (const auto& c : children_) {
        if (c->isMask()) continue;
        // Each child maps straight into the target space; mapping a box that was already enlarged
        // by a rotation would enlarge it again.
        const QRectF cb = c->boundsIn(space);
        if (!cb.isEmpty()) r = r.isEmpty() ? cb : r.united(cb);
    }
    return r;
}

QRectF DisplayObject::boundsInParent() const { return boundsIn(parent_); }

void DisplayObject::setWidth(double w) {
    const double cur = width();
    // Scales in proportion: a width of 50 at scale 1 set to 100 gives scale 2. With a current
    // width of 0 there is no ratio, so an object scaled to 0 stays there.
    if (cur > 0) setScaleX(scaleX_ * w / cur);
}

void DisplayObject::setHeight(double h) {
    const double cur = height();
    if (cur > 0) setScaleY(scaleY_ * h / cur);
}

void DisplayObject::detachFromParent() {
    if (!parent_) return;
    DisplayObject* from = parent_;
    auto& sib = from->children_;
    const auto at = static_cast<std::size_t>(index_);
    // Without a runtime to retain it, the parent's reference may be the last one: keep this
    // object alive until it has let go of its parent.
    Ptr keep;
    if (at < sib.size() && sib[at].get() == this) {
        keep = sib[at];
        if (Runtime::installed()) rt().scheduler().retain(sib[at]);
        sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(at));
        // The children added last are the ones removed most (map markers that move with every
        // fix), so removing them renumbers little however many lie below.
        for (std::size_t j = at; j < sib.size(); ++j) sib[j]->index_ = static_cast<int>(j);
    }
    parent_ = nullptr;
    index_ = -1;
    outerStamp_ = epoch_;
    setStageDeep(nullptr);
    // The link upward is already cut, so the former parent has to be stamped directly.
    from->stampAncestors();
}

void DisplayObject::addChild(const Ptr& child) { addChildAt(child, numChildren()); }

void DisplayObject::addChildAt(const Ptr& child, int index) {
    if (!child || child.get() == this) return;
    Ptr keep = child;
    if (child->parent_ == this) {
        const auto at = static_cast<std::size_t>(child->index_);
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::size_t j = at; j < children_.size(); ++j) children_[j]->index_ = static_cast<int>(j);
        child->parent_ = nullptr;
    } else {
        child->detachFromParent();
    }
    // The index counts after the child has left its old place: moving A to 2 in A, B, C leaves B,
    // C and then gives B, C, A.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
    for (std::size_t j = static_cast<std::size_t>(index); j < children_.size(); ++j)
        children_[j]->index_ = static_cast<int>(j);
    keep->parent_ = this;
    keep->outerStamp_ = epoch_;
    keep->setStageDeep(stage_);
    stampAncestors();
    // Called last, so an override finds the parent, index and stage already set.
    keep->addedToParent();
}

void DisplayObject::removeChild(DisplayObject* child) {
    if (!child || child->parent_ != this) return;
    child->detachFromParent();
}

void DisplayObject::removeChildren() {
    while (!children_.empty()) removeChild(children_.back().get());
}

int DisplayObject::childIndex(const DisplayObject* child) const {
    return child && child->parent_ == this ? child->index_ : -1;
}

DisplayObject* DisplayObject::childByName(const QString& path) const {
    const int dot = path.indexOf('.');
    const QString head = dot < 0 ? path : path.left(dot);
    for (const auto& c : children_) {
        if (c->name_ == head) {
            if (dot < 0) return c.get();
            // The first child whose name matches decides the result: if the rest of the path fails
            // below it, later siblings of the same name are not tried.
            return c->childByName(path.mid(dot + 1));
        }
    }
    return nullptr;
}

void DisplayObject::runEnterFrame() {
    if (enterFrame_.empty()) return;
    auto listeners = enterFrame_;  // a listener may clear the list
    // A listener may also drop the last reference to this object, so the handle is checked before
    // each call and the remaining listeners are skipped once it has expired.
    auto self = weak_from_this();
    for (auto& fn : listeners) {
        if (self.expired()) return;
        fn();
    }
}

void DisplayObject::invokeTap() {
    if (!tap_) return;
    auto fn = tap_;  // the handler may clear or replace itself
    fn();
}

void DisplayObject::invokeTouchBegin(QPointF p) {
    if (!touchBegin_) return;
    auto fn = touchBegin_;
    fn(p);
}

}  // namespace qv
