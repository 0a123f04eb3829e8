// QPainter renderer of the display tree.
#include "platform/render/renderer.h"

#include <QPaintDevice>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/display/stage.h"

namespace qv {

struct Renderer::Context {
    const DisplayObject* stage = nullptr;
    QTransform stageToDevice;
    double dpr = 1;
    QRectF area;  // what the painter shows, in its coordinates
    // Containers whose children below an index lie under an opaque cover: neither those
    // children nor the container's own drawing are drawn.
    std::vector<std::pair<const DisplayObject*, int>> cover;
    bool sawMask = false;  // a masked object was drawn (its clip follows the mask, not the tree)
    // Drawing split at a full-stage object `splitAt` (the path to it in `cover` or `below`):
    // below, only what lies under it and its own drawing; above, only what lies over it.
    std::vector<std::pair<const DisplayObject*, int>> below;
    const DisplayObject* splitAt = nullptr;
    bool aboveSplit = false;
    int drawn = 0;  // objects drawn
    // Where set, every mask drawn with is noted here (with its bounds on stage then).
    std::vector<std::pair<std::weak_ptr<const DisplayObject>, QRectF>>* masks = nullptr;
};

namespace {

constexpr int kMaxLayerSide = 4096;

void applyColor(QImage& img, const ColorTransform& c) {
    // Layers are flat art and text on a clear ground: a handful of pixel values repeat over and
    // over, so recent answers are remembered instead of worked out again for every pixel.
    constexpr int kSlots = 512;
    QRgb keys[kSlots];
    QRgb values[kSlots];
    bool used[kSlots] = {};
    auto slotOf = [](QRgb px) { return int((px * 2654435761u) >> 23) & (kSlots - 1); };
    auto ch = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0) continue;
            const int slot = slotOf(px);
            if (used[slot] && keys[slot] == px) {
                line[x] = values[slot];
                continue;
            }
            // Work on straight colour, then premultiply again.
            const double r = qRed(px) * 255.0 / a, g = qGreen(px) * 255.0 / a, b = qBlue(px) * 255.0 / a;
            const int na = ch(a * c.am + c.ao);
            const int nr = ch(r * c.rm + c.ro), ng = ch(g * c.gm + c.go), nb = ch(b * c.bm + c.bo);
            const QRgb out = qRgba(nr * na / 255, ng * na / 255, nb * na / 255, na);
            used[slot] = true;
            keys[slot] = px;
            values[slot] = out;
            line[x] = out;
        }
    }
}

double pixelRatio(const QPainter& p) { return p.device() ? p.device()->devicePixelRatio() : 1.0; }

bool axisAligned(const QTransform& t) {
    return t.m12() == 0 && t.m21() == 0 && t.m13() == 0 && t.m23() == 0 && t.m11() > 0 && t.m22() > 0;
}

// A logical rectangle widened to whole device pixels, in device pixels.
QRect devicePixels(const QRectF& logical, double dpr) {
    return QRectF(logical.topLeft() * dpr, logical.size() * dpr).toAlignedRect();
}

// An image of `px` device pixels shown at 1/dpr of that in logical units.
QImage clearImage(QSize px, double dpr) {
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

// Whether o, drawn at full opacity with toDevice, paints every point of `area`. On the way down
// the path records, for each container passed, the child the cover lies in; `budget` bounds the
// objects looked at, so a big tree costs a bounded search (and is then simply drawn).
bool findCover(const DisplayObject& o, const QTransform& toDevice, const QRectF& area,
               std::vector<std::pair<const DisplayObject*, int>>& path, int& budget) {
    if (--budget < 0) return false;
    // A container that clips its children to its bounds hides nothing with them beyond those.
    const bool childrenMayCover = !o.clipsChildren() || toDevice.mapRect(o.selfBounds()).contains(area);
    const auto& kids = o.children();
    for (int i = int(kids.size()) - 1; childrenMayCover && i >= 0; --i) {
        const DisplayObject& c = *kids[static_cast<std::size_t>(i)];
        if (!c.visible() || c.isMask() || c.mask() || c.alpha() < 1 || c.rotationY() != 0 ||
            !c.colorTransform().isIdentity() || !o.drawsChild(c))
            continue;
        const QTransform t = c.localTransform() * toDevice;
        if (!axisAligned(t)) continue;
        path.emplace_back(&o, i);
        if (findCover(c, t, area, path, budget)) return true;
        path.pop_back();
        if (budget < 0) return false;
    }
    const QRectF own = o.opaqueArea();
    return !own.isEmpty() && toDevice.mapRect(own).contains(area);
}

// Pictures of a turned or tinted object, kept between frames.
struct LayerPictures {
    // The flat layer (coloured), made at `built` from what the object showed then.
    QImage flat;
    std::uint64_t built = 0;
    bool reusable = false;
    QTransform flatKey;  // tinted: the device transform; turned: the layer's scale
    ColorTransform color;
    double dpr = 0;
    QRectF local, dev;
    // A turned layer projected with the stage's perspective, in device pixels.
    QImage projected;
    QPointF projectedAt;
    std::uint64_t projectedOf = 0;  // the flat layer's `built` it shows
    QTransform projectedKey, projectedStage;
    QPainter::RenderHints projectedHints;
    double rotationY = 0, fov = 0;
    QPointF centre;
};

// Pictures of the still children of a container, in runs between the children that move.
struct StillChildren {
    struct Run {
        std::vector<const DisplayObject*> members;
        QImage image;  // the container's area, device pixels
        QRect used;    // where members drew, in the image's pixels
        std::uint64_t built = 0;
    };
    struct Item {
        Run* run = nullptr;
        DisplayObject* live = nullptr;
    };
    QTransform key;
    QTransform stageKey;
    QPainter::RenderHints hints;
    double alpha = -1, dpr = 0;
    QRect area;  // device pixels
    std::uint64_t lastRender = 0;
    std::vector<std::unique_ptr<Run>> runs;
    std::vector<Item> plan;
    bool settled = false;  // no still children are waiting to join a run
    bool disabled = false;
};

constexpr std::size_t kMinRun = 16;
constexpr std::size_t kMaxRuns = 4;

template <class T> T& cacheOf(std::shared_ptr<void>& slot) {
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}

// The topmost childless object on stage whose own drawing spans the whole of `area` (a
// see-through backdrop over a screen), reached through plain containers only; the path records,
// for each container passed, the child the way goes through, and `toDevice` the transforms.
const DisplayObject* findSplit(const DisplayObject& o, const QTransform& toDevice, double alpha, const QRectF& area,
                               std::vector<std::pair<const DisplayObject*, int>>& path,
                               std::vector<std::pair<QTransform, double>>& transforms, int& budget) {
    const auto& kids = o.children();
    for (int i = int(kids.size()) - 1; i >= 0; --i) {
        if (--budget < 0) return nullptr;
        const DisplayObject& c = *kids[static_cast<std::size_t>(i)];
        if (!c.visible() || c.isMask() || c.mask() || c.alpha() * alpha <= 0.001 || c.rotationY() != 0 ||
            !c.colorTransform().isIdentity() || c.clipsChildren() || c.cachesStillChildren() || !o.drawsChild(c))
            continue;
        const QTransform t = c.localTransform() * toDevice;
        if (!axisAligned(t)) continue;
        path.emplace_back(&o, i);
        transforms.emplace_back(t, alpha * c.alpha());
        if (c.children().empty()) {
            if (t.mapRect(c.selfBounds()).contains(area)) return &c;
        } else if (c.selfBounds().isEmpty()) {
            if (const DisplayObject* x = findSplit(c, t, alpha * c.alpha(), area, path, transforms, budget)) return x;
        }
        path.pop_back();
        transforms.pop_back();
        if (budget < 0) return nullptr;
    }
    return nullptr;
}

// A picture of everything drawn up to and including a full-stage see-through backdrop, kept while
// none of it changes: a dialog over a still screen costs one copy and the dialog itself.
struct SplitPicture {
    std::vector<std::pair<const DisplayObject*, int>> path, cover;
    std::vector<std::pair<QTransform, double>> transforms;
    std::vector<const DisplayObject*> under;  // the children drawn below the path, in order
    QTransform base;
    QPainter::RenderHints hints;
    double dpr = 0;
    QRect px;
    QImage image;
    std::uint64_t built = 0;
    std::uint64_t seen = 0;  // when this same arrangement was last looked at (0: never)
    bool poor = false;       // too little below to be worth a picture
    // Masks something below clips to, and their bounds on stage: they may lie anywhere.
    std::vector<std::pair<std::weak_ptr<const DisplayObject>, QRectF>> masks;

    bool sameArrangement(const SplitPicture& o) const {
        return path == o.path && cover == o.cover && transforms == o.transforms && under == o.under && base == o.base &&
               hints == o.hints && dpr == o.dpr && px == o.px;
    }
};

constexpr int kMinSplitObjects = 24;

}  // namespace

void Renderer::drawStage(QPainter& p, DisplayObject& stage, const QTransform& base) {
    Context c;
    c.stage = &stage;
    c.stageToDevice = base;
    c.dpr = pixelRatio(p);
    QRectF shown = base.mapRect(QRectF(0, 0, Stage::kWidth, Stage::kHeight));
    if (p.device()) shown &= QRectF(0, 0, p.device()->width() / c.dpr, p.device()->height() / c.dpr);
    c.area = shown;
    // Every device pixel the stage touches, partly covered ones included, must be covered.
    const QRect px = devicePixels(shown, c.dpr);
    const QRectF whole(QPointF(px.topLeft()) / c.dpr, QSizeF(px.size()) / c.dpr);
    int budget = 300;
    int first = 0;
    if (axisAligned(base) && findCover(stage, base, whole, c.cover, budget) && !c.cover.empty() &&
        c.cover.front().first == &stage)
        first = c.cover.front().second;
    else c.cover.clear();
    if (axisAligned(base) && drawSplit(p, stage, base, whole, px, c)) return;
    const auto& kids = stage.children();
    for (std::size_t i = static_cast<std::size_t>(first); i < kids.size(); ++i) draw(p, *kids[i], base, 1.0, c);
}

QImage Renderer::renderToImage(DisplayObject& obj, int w, int h, QColor background) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The object's own transform is left out: its origin lands at the image's corner.
    Context c;
    c.stage = obj.stage();
    c.stageToDevice = c.stage ? obj.transformTo(c.stage).inverted() : QTransform();
    c.area = QRectF(0, 0, w, h);
    p.setWorldTransform(QTransform());
    drawChildren(p, obj, QTransform(), 1.0, c);
    p.end();
    return img;
}

void Renderer::draw(QPainter& p, DisplayObject& o, const QTransform& parentToDevice, double parentAlpha, Context& c) {
    if (!o.visible() || o.isMask()) return;
    const double alpha = parentAlpha * o.alpha();
    if (alpha <= 0.001) return;
    const QTransform toDevice = o.localTransform() * parentToDevice;
    const DisplayObject* m = o.mask();
    const bool layered = o.rotationY() != 0 || !o.colorTransform().isIdentity();
    // Most objects set the transform and opacity they draw with and leave nothing behind; only
    // clips and layers need the painter's state put back.
    const bool keepState = m || layered || o.clipsChildren();
    if (keepState) p.save();
    if (m) {
        c.sawMask = true;
        if (c.masks && c.stage) c.masks->emplace_back(m->weak_from_this(), m->boundsIn(c.stage));
        const QRectF clip = c.stage ? c.stageToDevice.mapRect(m->boundsIn(c.stage)) : QRectF();
        p.setWorldTransform(QTransform());
        p.setClipRect(clip, Qt::IntersectClip);
    }
    if (layered) {
        drawLayered(p, o, toDevice, alpha, c);
    } else {
        p.setWorldTransform(toDevice);
        p.setOpacity(alpha);
        drawChildren(p, o, toDevice, alpha, c);
    }
    if (keepState) p.restore();
}

bool Renderer::drawSplit(QPainter& p, DisplayObject& stage, const QTransform& base, const QRectF& whole,
                         const QRect& px, Context& c) {
    SplitPicture now;
    int budget = 300;
    DisplayObject* at =
        const_cast<DisplayObject*>(findSplit(stage, base, 1.0, whole, now.path, now.transforms, budget));
    if (!at) return false;
    // Only a backdrop above what an opaque cover hides is of use; below it, the cover's rule
    // holds.
    for (std::size_t k = 0;; ++k) {
        if (k == c.cover.size()) break;          // the cover holds the backdrop
        if (k == now.path.size()) return false;  // the backdrop is the cover
        if (now.path[k].second != c.cover[k].second) {
            if (now.path[k].second < c.cover[k].second) return false;
            break;
        }
    }
    now.cover = c.cover;
    for (const auto& [container, index] : now.path) {
        int from = 0;
        for (const auto& [hidden, upTo] : c.cover)
            if (hidden == container) from = upTo;
        for (int i = from; i < index; ++i) {
            const DisplayObject& k = *container->children()[static_cast<std::size_t>(i)];
            // A hidden child draws nothing (and may be stamped while hidden); showing it changes
            // this list.
            if (k.visible() && !k.isMask() && container->drawsChild(k)) now.under.push_back(&k);
        }
    }
    now.base = base;
    now.hints = p.renderHints();
    now.dpr = c.dpr;
    now.px = px;
    auto& pic = cacheOf<SplitPicture>(at->renderCache_);
    const bool same = pic.sameArrangement(now);
    auto stillSince = [&](std::uint64_t epoch) {
        if (epoch == 0 || at->changeStamp() > epoch) return false;
        for (const auto& [mask, bounds] : pic.masks) {
            const auto m = mask.lock();
            if (!m || m->changeStamp() > epoch || m->boundsIn(c.stage) != bounds) return false;
        }
        for (const DisplayObject* k : now.under)
            if (k->changeStamp() > epoch) return false;
        return true;
    };
    if (same && pic.poor && stillSince(pic.built)) return false;
    if (!same || pic.image.isNull() || !stillSince(pic.built)) {
        // Made only once what lies below stood still for a frame: under a moving screen the
        // picture would be made again every frame for nothing.
        const bool ready = same && stillSince(pic.seen);
        now.seen = DisplayObject::takeDrawEpoch();
        if (!ready) {
            pic = std::move(now);
            return false;
        }
        pic.seen = now.seen;
        pic.built = DisplayObject::takeDrawEpoch();
        pic.image = clearImage(px.size(), c.dpr);
        const QTransform shift = QTransform::fromTranslate(-px.left() / c.dpr, -px.top() / c.dpr);
        Context bc;
        bc.stage = c.stage;
        bc.stageToDevice = base * shift;
        bc.dpr = c.dpr;
        bc.area = QRectF(QPointF(0, 0), QSizeF(px.size()) / c.dpr);
        bc.cover = pic.cover;
        bc.below = pic.path;
        pic.masks.clear();
        bc.masks = &pic.masks;
        bc.splitAt = at;
        {
            QPainter bp(&pic.image);
            bp.setRenderHints(p.renderHints());
            const auto& kids = stage.children();
            const auto last = static_cast<std::size_t>(pic.path.front().second);
            const auto from = static_cast<std::size_t>(pic.cover.empty() ? 0 : pic.cover.front().second);
            for (std::size_t i = from; i <= last; ++i)
                if (stage.drawsChild(*kids[i])) draw(bp, *kids[i], base * shift, 1.0, bc);
        }
        pic.poor = bc.drawn < kMinSplitObjects;
        if (pic.poor) {
            pic.image = {};
            return false;
        }
    }
    p.setWorldTransform(QTransform());
    p.setOpacity(1.0);
    p.drawImage(QRectF(QPointF(px.topLeft()) / c.dpr, QSizeF(px.size()) / c.dpr), pic.image);
    c.cover = pic.path;
    c.splitAt = at;
    c.aboveSplit = true;
    const auto& kids = stage.children();
    for (auto i = static_cast<std::size_t>(pic.path.front().second); i < kids.size(); ++i)
        if (stage.drawsChild(*kids[i])) draw(p, *kids[i], base, 1.0, c);
    return true;
}

void Renderer::drawChildren(QPainter& p, DisplayObject& o, const QTransform& toDevice, double alpha, Context& c) {
    const auto& kids = o.children();
    std::size_t first = 0, end = kids.size();
    bool self = true;
    for (const auto& [container, index] : c.cover)
        if (container == &o) {
            first = static_cast<std::size_t>(index);
            self = first == 0 && !c.aboveSplit;
        }
    for (const auto& [container, index] : c.below)
        if (container == &o) end = std::min(end, static_cast<std::size_t>(index) + 1);
    if (&o == c.splitAt) {
        if (c.aboveSplit) self = false;
        else end = 0;
    }
    ++c.drawn;
    if (self) {
        const QPainter::RenderHints hints = p.renderHints();
        o.paintSelf(p);
        if (p.renderHints() != hints) {
            p.setRenderHints(~hints, false);
            p.setRenderHints(hints, true);
        }
    }
    if (first == 0 && end == kids.size() && o.cachesStillChildren()) {
        drawStillChildren(p, o, toDevice, alpha, c);
        return;
    }
    for (std::size_t i = first; i < end; ++i)
        if (o.drawsChild(*kids[i])) draw(p, *kids[i], toDevice, alpha, c);
}

void Renderer::drawStillChildren(QPainter& p, DisplayObject& o, const QTransform& toDevice, double alpha, Context& c) {
    using Run = StillChildren::Run;
    auto& cache = cacheOf<StillChildren>(o.renderCache_);
    const auto& kids = o.children();
    auto drawLive = [&](DisplayObject& child) {
        if (o.drawsChild(child)) draw(p, child, toDevice, alpha, c);
    };
    if (cache.disabled || kids.size() < kMinRun) {
        for (const auto& k : kids) drawLive(*k);
        return;
    }
    const QRectF logicalArea = (o.clipsChildren() ? toDevice.mapRect(o.selfBounds()) : c.area) & c.area;
    const QRect area = devicePixels(logicalArea, c.dpr);
    if (area.isEmpty()) return;
    if (cache.key != toDevice || cache.alpha != alpha || cache.dpr != c.dpr || cache.area != area ||
        cache.stageKey != c.stageToDevice || cache.hints != p.renderHints()) {
        cache.runs.clear();
        cache.plan.clear();
        cache.lastRender = 0;
        cache.key = toDevice;
        cache.stageKey = c.stageToDevice;
        cache.alpha = alpha;
        cache.dpr = c.dpr;
        cache.area = area;
        cache.hints = p.renderHints();
    }
    if (o.innerStamp() > cache.lastRender || !cache.settled) {
        // Plan again: runs of children that stood still since the last picture are drawn into
        // run pictures (an old run that is still there gains what was added on top of it); the
        // rest, and the topmost child (the one most likely to move next), are drawn live.
        const std::uint64_t prev = cache.lastRender;
        const std::uint64_t now = DisplayObject::takeDrawEpoch();
        std::vector<std::unique_ptr<Run>> old;
        old.swap(cache.runs);
        cache.plan.clear();
        cache.settled = true;
        const std::size_t n = kids.size();
        const QTransform shift = QTransform::fromTranslate(-area.left() / c.dpr, -area.top() / c.dpr);
        auto drawInto = [&](Run& run, std::size_t from, std::size_t to) {
            QPainter rp(&run.image);
            rp.setRenderHints(p.renderHints());
            rp.setClipRect(QRectF(0, 0, area.width() / c.dpr, area.height() / c.dpr));
            Context rc;
            rc.stage = c.stage;
            rc.stageToDevice = c.stageToDevice * shift;
            rc.dpr = c.dpr;
            rc.masks = c.masks;
            rc.area = QRectF(0, 0, area.width() / c.dpr, area.height() / c.dpr);
            for (std::size_t k = from; k < to; ++k) {
                DisplayObject& child = *kids[k];
                run.members.push_back(&child);
                if (!o.drawsChild(child)) continue;
                draw(rp, child, toDevice * shift, alpha, rc);
                const QRect at =
                    child.rotationY() != 0
                        ? QRect(QPoint(0, 0), area.size())
                        : devicePixels(toDevice.mapRect(child.boundsInParent()), c.dpr).translated(-area.topLeft());
                run.used |= at & QRect(QPoint(0, 0), area.size());
            }
            run.built = now;
            return !rc.sawMask;
        };
        std::size_t i = 0;
        bool ok = true;
        while (i < n && ok) {
            auto still = [&](std::size_t k) { return prev != 0 && k + 1 < n && kids[k]->changeStamp() <= prev; };
            if (!still(i)) {
                cache.plan.push_back({nullptr, kids[i].get()});
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && still(j)) ++j;
            // An old run that starts here and whose members are all still in place, unchanged.
            std::unique_ptr<Run> reuse;
            for (auto& r : old) {
                if (!r || r->members.empty() || r->members.front() != kids[i].get() || r->members.size() > j - i)
                    continue;
                bool same = true;
                for (std::size_t k = 0; k < r->members.size() && same; ++k)
                    same = r->members[k] == kids[i + k].get() && kids[i + k]->changeStamp() <= r->built;
                if (same) reuse = std::move(r);
                break;
            }
            if (reuse) {
                const std::size_t from = i + reuse->members.size();
                ok = drawInto(*reuse, from, j);
                cache.runs.push_back(std::move(reuse));
                cache.plan.push_back({cache.runs.back().get(), nullptr});
            } else if (j - i >= kMinRun && cache.runs.size() < kMaxRuns) {
                auto run = std::make_unique<Run>();
                run->image = clearImage(area.size(), c.dpr);
                ok = drawInto(*run, i, j);
                cache.runs.push_back(std::move(run));
                cache.plan.push_back({cache.runs.back().get(), nullptr});
            } else {
                for (std::size_t k = i; k < j; ++k) cache.plan.push_back({nullptr, kids[k].get()});
                if (j - i >= kMinRun) cache.settled = false;
            }
            i = j;
        }
        // Children that changed this time may stand still by the next picture.
        for (const auto& item : cache.plan)
            if (item.live && item.live != kids.back().get() && item.live->changeStamp() > prev) cache.settled = false;
        cache.lastRender = now;
        if (!ok) {
            // A masked marker clips to its mask, wherever that lies: no pictures for this one.
            cache.disabled = true;
            cache.runs.clear();
            cache.plan.clear();
            for (const auto& k : kids) drawLive(*k);
            return;
        }
    }
    for (const auto& item : cache.plan) {
        if (item.live) {
            drawLive(*item.live);
            continue;
        }
        const Run& run = *item.run;
        if (run.used.isEmpty()) continue;
        p.setWorldTransform(QTransform());
        p.setOpacity(1.0);
        const QRectF target(QPointF(area.left() + run.used.left(), area.top() + run.used.top()) / c.dpr,
                            QSizeF(run.used.size()) / c.dpr);
        p.drawImage(target, run.image, run.used);
    }
}

void Renderer::drawLayered(QPainter& p, DisplayObject& o, const QTransform& toDevice, double alpha, Context& c) {
    // The subtree is drawn flat into a layer (in device pixels), coloured, then projected.
    auto& pic = cacheOf<LayerPictures>(o.renderCache_);
    const bool turned = o.rotationY() != 0;
    const double dpr = c.dpr;
    const double layerScale = turned ? std::max(1.0, std::hypot(toDevice.m11(), toDevice.m12())) : 1.0;
    const QTransform flatKey = turned ? QTransform::fromScale(layerScale, layerScale) : toDevice;
    const bool fresh = pic.reusable && o.innerStamp() <= pic.built && pic.flatKey == flatKey &&
                       pic.color == o.colorTransform() && pic.dpr == dpr && !pic.flat.isNull();
    if (!fresh) {
        pic.built = DisplayObject::takeDrawEpoch();
        pic.flatKey = flatKey;
        pic.color = o.colorTransform();
        pic.dpr = dpr;
        pic.flat = {};
        pic.local = o.boundsIn(&o);
        if (pic.local.isEmpty()) return;
        pic.dev = turned ? pic.local : toDevice.mapRect(pic.local);
        const QSize size(std::max(1, int(std::ceil(pic.dev.width() * layerScale * dpr))),
                         std::max(1, int(std::ceil(pic.dev.height() * layerScale * dpr))));
        if (size.width() > kMaxLayerSide || size.height() > kMaxLayerSide) return;
        pic.flat = clearImage(size, dpr);
        const bool sawMask = c.sawMask;
        c.sawMask = false;
        {
            QPainter lp(&pic.flat);
            lp.setRenderHint(QPainter::Antialiasing);
            lp.setRenderHint(QPainter::SmoothPixmapTransform);
            QTransform layerT;
            if (turned) {
                layerT.scale(layerScale, layerScale);
                layerT.translate(-pic.local.left(), -pic.local.top());
            } else {
                layerT = toDevice * QTransform::fromTranslate(-pic.dev.left(), -pic.dev.top());
            }
            Context lc;
            lc.stage = c.stage;
            lc.stageToDevice = c.stageToDevice * QTransform::fromTranslate(-pic.dev.left(), -pic.dev.top());
            lc.dpr = dpr;
            lc.masks = c.masks;
            lc.area = QRectF(QPointF(0, 0), QSizeF(size) / dpr);
            lp.setWorldTransform(layerT);
            drawChildren(lp, o, layerT, 1.0, lc);
            pic.reusable = !lc.sawMask;
        }
        c.sawMask = sawMask || !pic.reusable;
        if (!o.colorTransform().isIdentity()) applyColor(pic.flat, o.colorTransform());
        pic.projected = {};
    }
    if (pic.flat.isNull()) return;
    p.setWorldTransform(QTransform());
    p.setOpacity(alpha);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!turned) {
        p.drawImage(pic.dev.topLeft(), pic.flat);
        return;
    }
    // Turn about the object's vertical axis through its origin, then project with the stage's
    // perspective (field of view across the stage width, centred on the projection centre).
    const auto* st = dynamic_cast<const Stage*>(c.stage);
    const double fov = st ? st->fieldOfView() : 55.0;
    const QPointF centre = st ? st->projectionCentre() : QPointF(240, 400);
    if (!pic.projected.isNull() && pic.projectedOf == pic.built && pic.projectedKey == toDevice &&
        pic.projectedStage == c.stageToDevice && pic.projectedHints == p.renderHints() &&
        pic.rotationY == o.rotationY() && pic.fov == fov && pic.centre == centre) {
        p.drawImage(pic.projectedAt, pic.projected);
        return;
    }
    const double focal = (Stage::kWidth / 2.0) / std::tan(fov * std::numbers::pi / 360.0);
    const double a = o.rotationY() * std::numbers::pi / 180.0;
    // Parent-space transform of the object without its own rotation about the vertical axis.
    const QTransform toStage = c.stage ? o.transformTo(c.stage) : o.localTransform();
    const QTransform stageToDev = toStage.inverted() * toDevice;  // stage -> device
    auto project = [&](QPointF q) {
        // Local point turned about the local vertical axis: x shrinks, depth grows.
        const QPointF flat(q.x() * std::cos(a), q.y());
        const double depthLocal = q.x() * std::sin(a);
        const QPointF s = toStage.map(flat);
        const double scale = std::hypot(toStage.m11(), toStage.m12());
        const double z = depthLocal * scale;
        const double k = focal / (focal + z);
        const QPointF projected = centre + (s - centre) * k;
        return stageToDev.map(projected);
    };
    const QSizeF layerSize = QSizeF(pic.flat.size()) / dpr;
    QPolygonF src, dst;
    src << QPointF(0, 0) << QPointF(layerSize.width(), 0) << QPointF(layerSize.width(), layerSize.height())
        << QPointF(0, layerSize.height());
    dst << project(pic.local.topLeft()) << project(pic.local.topRight()) << project(pic.local.bottomRight())
        << project(pic.local.bottomLeft());
    QTransform quad;
    if (!QTransform::quadToQuad(src, dst, quad)) return;
    // The projection is kept as a picture of its own: a turned object at rest costs one blit.
    const QRect px = devicePixels(dst.boundingRect(), dpr);
    if (px.isEmpty() || px.width() > kMaxLayerSide || px.height() > kMaxLayerSide || !pic.reusable) {
        p.setWorldTransform(quad);
        p.drawImage(QPointF(0, 0), pic.flat);
        return;
    }
    pic.projected = clearImage(px.size(), dpr);
    pic.projectedAt = QPointF(px.topLeft()) / dpr;
    {
        QPainter pp(&pic.projected);
        pp.setRenderHints(p.renderHints());
        pp.setWorldTransform(quad * QTransform::fromTranslate(-pic.projectedAt.x(), -pic.projectedAt.y()));
        pp.drawImage(QPointF(0, 0), pic.flat);
    }
    pic.projectedOf = pic.built;
    pic.projectedKey = toDevice;
    pic.projectedStage = c.stageToDevice;
    pic.projectedHints = p.renderHints();
    pic.rotationY = o.rotationY();
    pic.fov = fov;
    pic.centre = centre;
    p.drawImage(pic.projectedAt, pic.projected);
}

}  // namespace qv
