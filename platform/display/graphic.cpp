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
    // Art without a single see-through pixel (a backdrop) is kept without alpha: it copies
    // instead of blending, and what it covers need not be drawn.
    bool opaque = true;
    for (int y = 0; y < img.height() && opaque; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width() && opaque; ++x) opaque = qAlpha(line[x]) == 255;
    }
    if (opaque) img = img.convertToFormat(QImage::Format_RGB32);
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
    // The device transform includes the screen's pixel ratio: art made at the world scale alone
    // would be drawn small and scaled up, blurred, on a 2x or 3x screen.
    const QTransform& t = p.deviceTransform();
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
        opaque_ = !cache_.hasAlphaChannel();
    }
    p.drawImage(QRectF(QPointF(0, 0), size_), cache_);
}

void ShapeGraphic::paintSelf(QPainter& p) {
    // Plain rectangles fill fastest as they are; curves and strokes cost far more to rasterise
    // than to copy.
    const bool plain = spec_.kind == ShapeSpec::Kind::Rect && spec_.radius <= 0 &&
                       (spec_.strokeWidth <= 0 || spec_.stroke.alpha() == 0);
    const QTransform t = p.deviceTransform();
    if (plain || t.type() > QTransform::TxScale || !p.device()) {
        drawShape(p);
        return;
    }
    const QRect px = t.mapRect(selfBounds()).adjusted(-1, -1, 1, 1).toAlignedRect();
    if (px.isEmpty() || px.width() > 2048 || px.height() > 2048) {
        drawShape(p);
        return;
    }
    const PictureKey key{t.m11(),           t.m22(),     t.dx() - px.left(),
                         t.dy() - px.top(), p.opacity(), p.testRenderHint(QPainter::Antialiasing)};
    if (picture_.isNull() || !(pictureKey_ == key)) {
        if (!(seen_ == key)) {
            // Moving or fading: drawn as it is until it rests.
            seen_ = key;
            drawShape(p);
            return;
        }
        picture_ = QImage(px.size(), QImage::Format_ARGB32_Premultiplied);
        picture_.fill(Qt::transparent);
        QPainter cp(&picture_);
        cp.setRenderHints(p.renderHints());
        cp.setOpacity(key.opacity);
        cp.setWorldTransform(t * QTransform::fromTranslate(-px.left(), -px.top()));
        drawShape(cp);
        pictureKey_ = key;
    }
    // Whole device pixels, so the copy lands exactly where the shape would have been drawn.
    const double dpr = p.device()->devicePixelRatio();
    const double opacity = p.opacity();
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    p.setOpacity(1);
    p.drawImage(QPointF(px.topLeft()), picture_);
    p.setOpacity(opacity);
}

void ShapeGraphic::drawShape(QPainter& p) const {
    p.setPen(spec_.strokeWidth > 0 && spec_.stroke.alpha() > 0 ? QPen(spec_.stroke, spec_.strokeWidth)
                                                               : QPen(Qt::NoPen));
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
