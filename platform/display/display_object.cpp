// Display tree bookkeeping: transforms, bounds, child lists and input dispatch hooks.
#include "platform/display/display_object.h"

#include <algorithm>
#include <cmath>

#include "platform/display/stage.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

ColorTransform ColorTransform::tint(unsigned colour, double amount) {
    ColorTransform c;
    const double keep = 1.0 - amount;
    c.rm = c.gm = c.bm = keep;
    c.ro = ((colour >> 16) & 0xFF) * amount;
    c.go = ((colour >> 8) & 0xFF) * amount;
    c.bo = (colour & 0xFF) * amount;
    return c;
}

ColorTransform ColorTransform::lerp(const ColorTransform& a, const ColorTransform& b, double t) {
    auto m = [t](double p, double q) { return p + (q - p) * t; };
    ColorTransform c;
    c.rm = m(a.rm, b.rm); c.gm = m(a.gm, b.gm); c.bm = m(a.bm, b.bm); c.am = m(a.am, b.am);
    c.ro = m(a.ro, b.ro); c.go = m(a.go, b.go); c.bo = m(a.bo, b.bo); c.ao = m(a.ao, b.ao);
    return c;
}

ColorTransform ColorTransform::concat(const ColorTransform& in) const {
    ColorTransform c;
    c.rm = rm * in.rm; c.gm = gm * in.gm; c.bm = bm * in.bm; c.am = am * in.am;
    c.ro = ro + rm * in.ro; c.go = go + gm * in.go; c.bo = bo + bm * in.bo; c.ao = ao + am * in.ao;
    return c;
}

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
    for (auto& c : children_) c->parent_ = nullptr;
    if (auto m = mask_.lock()) --m->maskUsers_;
}

void DisplayObject::setMask(const Ptr& mask) {
    if (auto old = mask_.lock()) --old->maskUsers_;
    mask_ = mask;
    if (mask) ++mask->maskUsers_;
}

QTransform DisplayObject::localTransform() const {
    QTransform t;
    t.translate(x_, y_);
    if (rotation_ != 0) t.rotate(rotation_);
    t.scale(scaleX_, scaleY_);
    return t;
}

QTransform DisplayObject::transformTo(const DisplayObject* ancestor) const {
    QTransform t;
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
        const QRectF cb = c->boundsIn(space);
        if (!cb.isEmpty()) r = r.isEmpty() ? cb : r.united(cb);
    }
    return r;
}

QRectF DisplayObject::boundsInParent() const { return boundsIn(parent_); }

void DisplayObject::setWidth(double w) {
    const double cur = width();
    if (cur > 0) scaleX_ *= w / cur;
}

void DisplayObject::setHeight(double h) {
    const double cur = height();
    if (cur > 0) scaleY_ *= h / cur;
}

Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return const_cast<Stage*>(dynamic_cast<const Stage*>(o));
}

void DisplayObject::detachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    // From the top: the children added last are the ones removed most (map markers that move
    // with every fix), so removing them stays cheap however many lie below.
    auto rit = std::find_if(sib.rbegin(), sib.rend(), [this](const Ptr& p) { return p.get() == this; });
    auto it = rit == sib.rend() ? sib.end() : std::next(rit).base();
    // Without a runtime to retain it, the parent's reference may be the last one: keep this
    // object alive until it has let go of its parent.
    Ptr keep;
    if (it != sib.end()) {
        keep = *it;
        if (Runtime::installed()) rt().scheduler().retain(*it);
        sib.erase(it);
    }
    parent_ = nullptr;
}

void DisplayObject::addChild(const Ptr& child) { addChildAt(child, numChildren()); }

void DisplayObject::addChildAt(const Ptr& child, int index) {
    if (!child || child.get() == this) return;
    Ptr keep = child;
    if (child->parent_ == this) {
        auto it = std::find(children_.begin(), children_.end(), child);
        children_.erase(it);
        child->parent_ = nullptr;
    } else {
        child->detachFromParent();
    }
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
    keep->parent_ = this;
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
    for (int i = 0; i < numChildren(); ++i)
        if (children_[static_cast<std::size_t>(i)].get() == child) return i;
    return -1;
}

DisplayObject* DisplayObject::childByName(const QString& path) const {
    const int dot = path.indexOf('.');
    const QString head = dot < 0 ? path : path.left(dot);
    for (const auto& c : children_) {
        if (c->name_ == head) {
            if (dot < 0) return c.get();
            return c->childByName(path.mid(dot + 1));
        }
    }
    return nullptr;
}

DisplayObject* DisplayObject::findDescendant(const QString& name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    for (const auto& c : children_) {
        if (auto* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

void DisplayObject::runEnterFrame() {
    if (enterFrame_.empty()) return;
    auto listeners = enterFrame_;  // a listener may clear the list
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
