#pragma once
// Leaf art: vector art from SVG, simple authored shapes and bitmaps.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <memory>

#include "platform/display/display_object.h"

class QSvgRenderer;

namespace qv {

// SVG art drawn at (0, 0) with its view box size (or the given size). Rendered images are
// cached per scale, so a frame only blits them.
class SvgGraphic : public DisplayObject {
public:
    SvgGraphic(std::shared_ptr<QSvgRenderer> renderer, QSizeF size);
    void paintSelf(QPainter& p) override;
    QRectF selfBounds() const override { return QRectF(QPointF(0, 0), size_); }
    // Known once the art has been drawn.
    QRectF opaqueArea() const override { return opaque_ ? selfBounds() : QRectF(); }

private:
    std::shared_ptr<QSvgRenderer> renderer_;
    QSizeF size_;
    QImage cache_;
    double cacheScale_ = 0;
    bool opaque_ = false;
};

// An authored shape: rectangle (optionally rounded), ellipse or polygon, fill and stroke.
struct ShapeSpec {
    enum class Kind { Rect, Ellipse, Polygon } kind = Kind::Rect;
    QRectF rect;
    double radius = 0;
    QPolygonF points;
    QColor fill = Qt::transparent;
    QColor stroke = Qt::transparent;
    double strokeWidth = 0;
};

class ShapeGraphic : public DisplayObject {
public:
    explicit ShapeGraphic(ShapeSpec spec) : spec_(std::move(spec)) {}
    void paintSelf(QPainter& p) override;
    QRectF selfBounds() const override;
    bool hitSelf(QPointF local) const override;
    QRectF opaqueArea() const override;
    void setFill(QColor c) {
        spec_.fill = c;
        picture_ = {};
        touchContent();
    }
    const ShapeSpec& spec() const { return spec_; }

private:
    void drawShape(QPainter& p) const;
    ShapeSpec spec_;
    // Curved and stroked shapes are kept as a picture in device pixels once they are drawn twice
    // the same way (scale, offset within a pixel, opacity, antialiasing).
    struct PictureKey {
        double sx = 0, sy = 0, fx = 0, fy = 0, opacity = 0;
        bool antialiased = false;
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey seen_;
    PictureKey pictureKey_;
    QImage picture_;
};

// A bitmap at (0, 0), drawn smoothly when scaled.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(QImage image = {}) : image_(std::move(image)) {}
    void setImage(QImage image) {
        image_ = std::move(image);
        touchContent();
    }
    const QImage& image() const { return image_; }
    void paintSelf(QPainter& p) override;
    QRectF selfBounds() const override { return QRectF(0, 0, image_.width(), image_.height()); }
    QRectF opaqueArea() const override { return image_.hasAlphaChannel() ? QRectF() : selfBounds(); }

private:
    QImage image_;
};

}  // namespace qv
