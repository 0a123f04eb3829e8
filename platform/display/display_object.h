#pragma once
// The display tree: objects with a 2D transform, alpha, visibility, a colour transform,
// a turn about the vertical axis (drawn with the root's perspective), masks, children and input.
//
// Ownership: a parent owns its children (shared_ptr); a screen may keep further references.
// removeChild() is immediate; the removed object is kept alive until the end of the current
// scheduler pass, so the handler that removed it can finish. Callbacks that may outlive a call
// hold guard() (a weak handle) and are skipped once the object is gone.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/lifetime_token.h"

class QPainter;

namespace qv {

class Stage;
class MovieClip;
class TextField;

// Flash-style colour transform: channel' = channel * multiplier + offset (offsets in 0..255).
struct ColorTransform {
    double rm = 1, gm = 1, bm = 1, am = 1;
    double ro = 0, go = 0, bo = 0, ao = 0;
    bool isIdentity() const {
        return rm == 1 && gm == 1 && bm == 1 && am == 1 && ro == 0 && go == 0 && bo == 0 && ao == 0;
    }
    // Every pixel takes the colour (0xRRGGBB) by amount 0..1 and keeps its alpha.
    static ColorTransform tint(unsigned colour, double amount);
    static ColorTransform lerp(const ColorTransform& a, const ColorTransform& b, double t);
    bool operator==(const ColorTransform&) const = default;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    using Ptr = std::shared_ptr<DisplayObject>;
    DisplayObject();
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // --- properties -------------------------------------------------------------------
    const QString& name() const { return name_; }
    void setName(const QString& n) { name_ = n; }
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v) {
        if (v != x_) {
            x_ = v;
            placementChanged();
        }
    }
    void setY(double v) {
        if (v != y_) {
            y_ = v;
            placementChanged();
        }
    }
    void setPosition(double px, double py) {
        setX(px);
        setY(py);
    }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v) {
        if (v != scaleX_) {
            scaleX_ = v;
            placementChanged();
        }
    }
    void setScaleY(double v) {
        if (v != scaleY_) {
            scaleY_ = v;
            placementChanged();
        }
    }
    void setScale(double v) {
        setScaleX(v);
        setScaleY(v);
    }
    double rotation() const { return rotation_; }  // degrees, clockwise
    void setRotation(double v) {
        if (v != rotation_) {
            rotation_ = v;
            placementChanged();
        }
    }
    double rotationY() const { return rotationY_; }  // degrees about the vertical axis
    void setRotationY(double v) {
        if (v != rotationY_) {
            rotationY_ = v;
            placementChanged();
        }
    }
    double alpha() const { return alpha_; }
    void setAlpha(double v) {
        if (v != alpha_) {
            alpha_ = v;
            placementChanged();
        }
    }
    bool visible() const { return visible_; }
    void setVisible(bool v) {
        if (v != visible_) {
            visible_ = v;
            visibilityChanged();
        }
    }
    const ColorTransform& colorTransform() const { return color_; }
    void setColorTransform(const ColorTransform& c) {
        if (!(c == color_)) {
            color_ = c;
            placementChanged();
        }
    }

    // Masks: the mask object is not drawn; only the parts of this object inside it are drawn
    // and hit. The mask may be a child of any container (usually a sibling).
    void setMask(const Ptr& mask);
    DisplayObject* mask() const { return mask_.lock().get(); }
    bool isMask() const { return maskUsers_ > 0; }

    // Bounds of this object (and its children) in its parent's space; setting width or height
    // scales the object.
    QRectF boundsInParent() const;
    QRectF boundsIn(const DisplayObject* space) const;
    double width() const { return boundsInParent().width(); }
    double height() const { return boundsInParent().height(); }
    void setWidth(double w);
    void setHeight(double h);

    // --- tree ---------------------------------------------------------------------------
    DisplayObject* parent() const { return parent_; }
    Stage* stage() const { return stage_; }
    bool onStage() const { return stage_ != nullptr; }
    int numChildren() const { return static_cast<int>(children_.size()); }
    const Ptr& childAt(int i) const { return children_.at(static_cast<std::size_t>(i)); }
    const std::vector<Ptr>& children() const { return children_; }
    // Adds on top (or at index); a child that has a parent is moved here first.
    void addChild(const Ptr& child);
    void addChildAt(const Ptr& child, int index);
    // Removing what is not a child changes nothing.
    void removeChild(const Ptr& child) { removeChild(child.get()); }
    void removeChild(DisplayObject* child);
    void removeChildren();
    int childIndex(const DisplayObject* child) const;  // -1 when not a child
    // The first child with that instance name, or a dotted path "a_mc.b_txt".
    DisplayObject* childByName(const QString& nameOrPath) const;
    template <class T> T* child(const QString& nameOrPath) const { return dynamic_cast<T*>(childByName(nameOrPath)); }
    template <class T> std::shared_ptr<T> sharedAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }

    // A weak handle for callbacks that may outlive this object; valid from the constructor on
    // (unlike weak_from_this) and expired once the object is destroyed.
    std::weak_ptr<const void> guard() const { return life_.guard(); }

    // Called by the host that holds a screen: to this object's display parent as a host.
    template <class T> T* host() const { return dynamic_cast<T*>(parent_); }

    // --- input --------------------------------------------------------------------------
    // One tap handler per object: setting it again replaces it, so it never fires twice.
    void setTapHandler(std::function<void()> fn) { tap_ = std::move(fn); }
    void clearTapHandler() { tap_ = nullptr; }
    bool hasTapHandler() const { return static_cast<bool>(tap_); }
    void onTouchBegin(std::function<void(QPointF stagePoint)> fn) { touchBegin_ = std::move(fn); }
    bool hasTouchBegin() const { return static_cast<bool>(touchBegin_); }
    // false: neither this object nor its children are hit (input passes to what lies below).
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    bool mouseEnabled() const { return mouseEnabled_; }
    // A blocker takes hits on its whole bounds even where nothing is drawn.
    void setBlocker(bool v) { blocker_ = v; }
    bool blocker() const { return blocker_; }

    // Frame-entered listeners run on every display frame while the object is on stage.
    void addEnterFrame(std::function<void()> fn);

    // --- change stamps ------------------------------------------------------------------
    // Every change to what the tree draws (a property, a child added or removed, an object's
    // own drawing) stamps the object and its ancestors with the present draw epoch. A picture
    // made at epoch E (see takeDrawEpoch) is stale once a stamp passes E; a still tree keeps
    // its stamps, so nothing needs drawing again. Changes inside a hidden object stop at it:
    // they show nowhere until it is shown again, which stamps its ancestors.
    static std::uint64_t drawEpoch() { return epoch_; }
    // The epoch a picture made now shows; changes from here on are stamped later.
    static std::uint64_t takeDrawEpoch() { return epoch_++; }
    // Own placement (position, scale, turn, alpha, visibility, colour), own drawing or anything
    // below changed.
    std::uint64_t changeStamp() const { return outerStamp_; }
    // Own drawing or anything below changed (what the object draws in its own space).
    std::uint64_t innerStamp() const { return innerStamp_; }

    // --- internals used by the stage, the renderer and the timeline ------------------------
    QTransform localTransform() const;                            // own space -> parent space (2D only)
    QTransform transformTo(const DisplayObject* ancestor) const;  // own space -> ancestor space
    // Own drawing (not the children's) in own coordinates.
    virtual void paintSelf(QPainter&) {}
    virtual QRectF selfBounds() const { return {}; }
    // Asked by the renderer for each child while drawing this object: false skips the child this
    // frame (a container that clips its children may leave out those wholly outside it). Must not
    // change the tree.
    virtual bool drawsChild(const DisplayObject& /*child*/) const { return true; }
    // Whether own drawing is hit at a point in own coordinates (default: inside selfBounds).
    virtual bool hitSelf(QPointF local) const { return selfBounds().contains(local); }
    virtual void advanceFrame() {}     // timeline step (MovieClip)
    virtual void runFrameScripts() {}  // pending frame script (MovieClip)
    void runEnterFrame();
    void invokeTap();
    void invokeTouchBegin(QPointF stagePoint);
    // True for children that a timeline placed (kept in their layer order).
    int timelineSlot() const { return timelineSlot_; }
    void setTimelineSlot(int s) { timelineSlot_ = s; }
    // Whether the object has work on every display frame (a playing timeline, a pending frame
    // script, frame-entered listeners); the stage visits only such objects.
    virtual bool wantsFrame() const { return !enterFrame_.empty(); }
    // Children that stand still may be drawn from a cached picture (a container with many
    // static children: map markers).
    virtual bool cachesStillChildren() const { return false; }
    // A container that clips its children to its own bounds in paintSelf (the painter's clip
    // stays set for them).
    virtual bool clipsChildren() const { return false; }
    // A rectangle in own coordinates that own drawing paints fully opaque (empty: none). What
    // lies below an object that covers the whole stage this way is not drawn.
    virtual QRectF opaqueArea() const { return {}; }

protected:
    // The object's own drawing changed.
    void touchContent();
    // The object may have frame work now (call after play, goto, new listeners).
    void frameWorkChanged();
    virtual void addedToParent() {}

private:
    friend class Renderer;
    friend class Stage;
    void detachFromParent();
    void placementChanged();
    void visibilityChanged();
    void stampAncestors();
    void setStageDeep(Stage* s);
    QString name_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, rotationY_ = 0, alpha_ = 1;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool blocker_ = false;
    ColorTransform color_;
    std::weak_ptr<DisplayObject> mask_;
    int maskUsers_ = 0;
    DisplayObject* parent_ = nullptr;
    std::vector<Ptr> children_;
    std::function<void()> tap_;
    std::function<void(QPointF)> touchBegin_;
    std::vector<std::function<void()>> enterFrame_;
    int timelineSlot_ = -1;
    int index_ = -1;  // position among the parent's children
    Stage* stage_ = nullptr;
    Stage* frameListedIn_ = nullptr;
    std::uint64_t innerStamp_ = epoch_;
    std::uint64_t outerStamp_ = epoch_;
    std::shared_ptr<void> renderCache_;  // the renderer's pictures of this object
    static inline std::uint64_t epoch_ = 1;
    LifetimeToken life_;
};

// An empty container (Flash's Sprite).
class Sprite : public DisplayObject {};

}  // namespace qv
