#pragma once
// Draws the display tree with QPainter: into the window, or offscreen into an image.
//
// What an object that covers the whole stage opaquely hides is not drawn. Turned and tinted
// objects, and the still children of containers that ask for it (map markers), are drawn from
// pictures kept between frames and made again only when what they show changed. Pictures are
// made at the painter's full device scale (device pixel ratio included), so they stay sharp on
// 2x and 3x screens.

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "platform/display/display_object.h"

namespace qv {

class Renderer {
public:
    // Draws the stage with `base` mapping stage pixels to the painter's coordinates.
    static void drawStage(QPainter& p, DisplayObject& stage, const QTransform& base);
    // Draws obj (with its children, without its own position) into a w x h image filled with
    // `background`, obj's origin at the image's top-left.
    static QImage renderToImage(DisplayObject& obj, int w, int h, QColor background);

private:
    struct Context;
    static void draw(QPainter& p, DisplayObject& o, const QTransform& parentToDevice, double parentAlpha, Context& c);
    static bool drawSplit(QPainter& p, DisplayObject& stage, const QTransform& base, const QRectF& whole,
                          const QRect& px, Context& c);
    static void drawChildren(QPainter& p, DisplayObject& o, const QTransform& toDevice, double alpha, Context& c);
    static void drawStillChildren(QPainter& p, DisplayObject& o, const QTransform& toDevice, double alpha, Context& c);
    static void drawLayered(QPainter& p, DisplayObject& o, const QTransform& toDevice, double alpha, Context& c);
};

}  // namespace qv
