// QPainter renderer of the display tree.
#include "platform/render/renderer.h"

#include <cmath>
#include <numbers>

#include "platform/display/stage.h"

namespace qv {

namespace {

QRectF deviceBounds(DisplayObject& o, const QTransform& toDevice) {
    return toDevice.mapRect(o.boundsIn(&o));
}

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

}  // namespace

void Renderer::drawStage(QPainter& p, DisplayObject& stage, const QTransform& base) {
    for (const auto& c : stage.children()) draw(p, *c, base, 1.0, &stage, base);
}

QImage Renderer::renderToImage(DisplayObject& obj, int w, int h, QColor background) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The object's own transform is left out: its origin lands at the image's corner.
    const QTransform toDevice;
    const DisplayObject* stage = obj.stage();
    const QTransform stageToDevice = stage ? obj.transformTo(stage).inverted() : QTransform();
    obj.paintSelf(p);
    for (const auto& c : obj.children())
        if (obj.drawsChild(*c)) draw(p, *c, toDevice, 1.0, stage, stageToDevice);
    p.end();
    return img;
}

void Renderer::draw(QPainter& p, DisplayObject& o, const QTransform& parentToDevice, double parentAlpha,
                    const DisplayObject* stage, const QTransform& stageToDevice) {
    if (!o.visible() || o.isMask()) return;
    const double alpha = parentAlpha * o.alpha();
    if (alpha <= 0.001) return;
    const QTransform toDevice = o.localTransform() * parentToDevice;
    p.save();
    if (const DisplayObject* m = o.mask()) {
        const QRectF clip = stage ? stageToDevice.mapRect(m->boundsIn(stage)) : QRectF();
        p.setWorldTransform(QTransform());
        p.setClipRect(clip, Qt::IntersectClip);
    }
    if (o.rotationY() != 0 || !o.colorTransform().isIdentity()) {
        drawLayered(p, o, toDevice, alpha, stage, stageToDevice);
        p.restore();
        return;
    }
    p.setWorldTransform(toDevice);
    p.setOpacity(alpha);
    o.paintSelf(p);
    for (const auto& c : o.children())
        if (o.drawsChild(*c)) draw(p, *c, toDevice, alpha, stage, stageToDevice);
    p.restore();
}

void Renderer::drawLayered(QPainter& p, DisplayObject& o, const QTransform& toDevice, double alpha,
                           const DisplayObject* stage, const QTransform& stageToDevice) {
    // Draw the subtree flat into a layer in device pixels, colour it, then project it.
    const QRectF local = o.boundsIn(&o);
    if (local.isEmpty()) return;
    const bool turned = o.rotationY() != 0;
    const QRectF dev = turned ? local : deviceBounds(o, toDevice);
    const double layerScale = turned ? std::max(1.0, std::hypot(toDevice.m11(), toDevice.m12())) : 1.0;
    const QSize size(std::max(1, int(std::ceil(dev.width() * layerScale))), std::max(1, int(std::ceil(dev.height() * layerScale))));
    if (size.width() > 4096 || size.height() > 4096) return;
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setRenderHint(QPainter::SmoothPixmapTransform);
        QTransform layerT;
        if (turned) {
            layerT.scale(layerScale, layerScale);
            layerT.translate(-local.left(), -local.top());
        } else {
            layerT = toDevice * QTransform::fromTranslate(-dev.left(), -dev.top());
        }
        lp.setWorldTransform(layerT);
        o.paintSelf(lp);
        for (const auto& c : o.children())
            if (o.drawsChild(*c)) draw(lp, *c, layerT, 1.0, stage, stageToDevice * QTransform::fromTranslate(-dev.left(), -dev.top()));
    }
    if (!o.colorTransform().isIdentity()) applyColor(layer, o.colorTransform());
    p.setWorldTransform(QTransform());
    p.setOpacity(alpha);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!turned) {
        p.drawImage(dev.topLeft(), layer);
        return;
    }
    // Turn about the object's vertical axis through its origin, then project with the stage's
    // perspective (field of view across the stage width, centred on the projection centre).
    const auto* st = dynamic_cast<const Stage*>(stage);
    const double fov = st ? st->fieldOfView() : 55.0;
    const QPointF centre = st ? st->projectionCentre() : QPointF(240, 400);
    const double focal = (Stage::kWidth / 2.0) / std::tan(fov * std::numbers::pi / 360.0);
    const double a = o.rotationY() * std::numbers::pi / 180.0;
    // Parent-space transform of the object without its own rotation about the vertical axis.
    const QTransform toStage = stage ? o.transformTo(stage) : o.localTransform();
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
    QPolygonF src, dst;
    src << QPointF(0, 0) << QPointF(size.width(), 0) << QPointF(size.width(), size.height()) << QPointF(0, size.height());
    dst << project(local.topLeft()) << project(local.topRight()) << project(local.bottomRight()) << project(local.bottomLeft());
    QTransform quad;
    if (!QTransform::quadToQuad(src, dst, quad)) return;
    p.setWorldTransform(quad);
    p.drawImage(QPointF(0, 0), layer);
}

}  // namespace qv
