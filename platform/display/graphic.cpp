// Leaf art drawing.
#include "platform/display/graphic.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <map>
#include <tuple>

namespace qv {

namespace {

// Rendered art shared by every graphic showing the same file at the same size and scale: a trail
// of a thousand identical map markers renders its picture once, not once per marker.
struct SharedArt {
    std::weak_ptr<QSvgRenderer> renderer;
    QImage image;
};
using ArtKey = std::tuple<const QSvgRenderer*, double, double, double>;
std::map<ArtKey, SharedArt>& sharedArt() {
    static std::map<ArtKey, SharedArt> art;
    return art;
}

QImage renderArt(const std::shared_ptr<QSvgRenderer>& renderer, QSizeF size, double q, QSize px) {
    auto& art = sharedArt();
    const ArtKey key{renderer.get(), size.width(), size.height(), q};
    if (auto it = art.find(key); it != art.end()) {
        // The same address may belong to a newer renderer once the old one is gone.
        if (it->second.renderer.lock() == renderer) return it->second.image;
        art.erase(it);
    }
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter cp(&img);
        cp.setRenderHint(QPainter::Antialiasing);
        cp.scale(q, q);
        renderer->render(&cp, QRectF(QPointF(0, 0), size));
    }
    // Scale tweens pass through many scales: keep the store small rather than complete.
    if (art.size() >= 512) art.clear();
    art.emplace(key, SharedArt{renderer, img});
    return img;
}

}  // namespace

SvgGraphic::SvgGraphic(std::shared_ptr<QSvgRenderer> renderer, QSizeF size)
    : renderer_(std::move(renderer)), size_(size) {}

void SvgGraphic::paintSelf(QPainter& p) {
    if (!renderer_ || size_.isEmpty()) return;
    const QTransform& t = p.worldTransform();
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    // Quantised so small scale tweens reuse the cache; rotated or projected art stays sharp enough.
    const double q = std::max(0.25, std::ceil(scale * 4.0) / 4.0);
    if (cache_.isNull() || q != cacheScale_) {
        const QSize px(std::max(1, int(std::ceil(size_.width() * q))), std::max(1, int(std::ceil(size_.height() * q))));
        if (px.width() > 4096 || px.height() > 4096) {
            renderer_->render(&p, QRectF(QPointF(0, 0), size_));
            return;
        }
        cache_ = renderArt(renderer_, size_, q, px);
        cacheScale_ = q;
    }
    p.drawImage(QRectF(QPointF(0, 0), size_), cache_);
}

void ShapeGraphic::paintSelf(QPainter& p) {
    p.setPen(spec_.strokeWidth > 0 && spec_.stroke.alpha() > 0 ? QPen(spec_.stroke, spec_.strokeWidth) : QPen(Qt::NoPen));
    p.setBrush(spec_.fill.alpha() > 0 ? QBrush(spec_.fill) : QBrush(Qt::NoBrush));
    switch (spec_.kind) {
    case ShapeSpec::Kind::Rect:
        if (spec_.radius > 0) p.drawRoundedRect(spec_.rect, spec_.radius, spec_.radius);
        else p.drawRect(spec_.rect);
        break;
    case ShapeSpec::Kind::Ellipse: p.drawEllipse(spec_.rect); break;
    case ShapeSpec::Kind::Polygon: p.drawPolygon(spec_.points); break;
    }
}

QRectF ShapeGraphic::selfBounds() const {
    const QRectF r = spec_.kind == ShapeSpec::Kind::Polygon ? spec_.points.boundingRect() : spec_.rect;
    const double h = spec_.strokeWidth / 2;
    return r.adjusted(-h, -h, h, h);
}

QRectF ShapeGraphic::opaqueArea() const {
    if (spec_.kind != ShapeSpec::Kind::Rect || spec_.radius > 0 || spec_.fill.alpha() < 255) return {};
    return spec_.rect;
}

bool ShapeGraphic::hitSelf(QPointF local) const {
    if (spec_.kind == ShapeSpec::Kind::Polygon) return spec_.points.containsPoint(local, Qt::OddEvenFill);
    if (spec_.kind == ShapeSpec::Kind::Ellipse) {
        QPainterPath path;
        path.addEllipse(spec_.rect);
        return path.contains(local);
    }
    return selfBounds().contains(local);
}

void Bitmap::paintSelf(QPainter& p) {
    if (image_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QPointF(0, 0), image_);
}

}  // namespace qv
