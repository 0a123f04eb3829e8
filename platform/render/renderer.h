#pragma once
// Draws the display tree with QPainter: into the window, or offscreen into an image.

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "platform/display/display_object.h"

namespace qv {

class Renderer {
public:
    // Draws the stage with `base` mapping stage pixels to the device.
    static void drawStage(QPainter& p, DisplayObject& stage, const QTransform& base);
    // Draws obj (with its children, without its own position) into a w x h image filled with
    // `background`, obj's origin at the image's top-left.
    static QImage renderToImage(DisplayObject& obj, int w, int h, QColor background);

private:
    static void draw(QPainter& p, DisplayObject& o, const QTransform& parentToDevice, double parentAlpha,
                     const DisplayObject* stage, const QTransform& stageToDevice);
    static void drawLayered(QPainter& p, DisplayObject& o, const QTransform& toDevice, double alpha,
                            const DisplayObject* stage, const QTransform& stageToDevice);
};

}  // namespace qv
