// Sharp on a phone's screen: drawn into an image with a device pixel ratio of 2, text (plain,
// tinted or turned) has edges as sharp, in device pixels, as at a ratio of 1, not a picture
// made at the world scale and scaled up.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/display/text_field.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_runtime.h"

namespace qv {
namespace {

QImage drawAt(Stage& stage, double dpr) {
    QImage img(int(Stage::kWidth * dpr), int(Stage::kHeight * dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Renderer::drawStage(p, stage, QTransform());
    return img;
}

// Pixels between ink and paper per edge, across the rows of the stems of "IIII" (device
// pixels): about one for a sharp edge at any ratio, more for a picture scaled up.
double blurPerEdge(const QImage& img, QRect stageRect, double dpr) {
    const QRect r(QPoint(int(stageRect.left() * dpr), int(stageRect.top() * dpr)), stageRect.size() * dpr);
    int between = 0, edges = 0;
    for (int y = r.top() + r.height() / 3; y < r.top() + 2 * r.height() / 3; ++y) {
        bool ink = false;
        for (int x = r.left(); x <= r.right(); ++x) {
            const int grey = qGray(img.pixel(x, y));
            if (grey > 40 && grey < 215) ++between;
            const bool nowInk = grey < 128;
            if (nowInk != ink) ++edges;
            ink = nowInk;
        }
    }
    return edges ? double(between) / edges : 99;
}

TEST(DevicePixelRatio, TextEdgesAtTwiceThePixelsAreAsSharpAsAtOne) {
    struct Case {
        const char* what;
        double rotationY;
        bool tinted;
    };
    const Case cases[] = {{"plain", 0, false}, {"tinted", 0, true}, {"turned", 2, false}};
    for (const auto& c : cases) {
        TestRuntime t;
        TextFormat f;
        f.size = 40;
        f.color = Qt::white;
        f.align = Qt::AlignLeft;
        auto text = std::make_shared<TextField>(QSizeF(200, 60), f);
        text->setText("IIII");
        text->setPosition(100.3, 200.6);  // not on whole pixels, as after a tween
        // White text tinted black, or drawn black.
        if (c.tinted) text->setColorTransform(ColorTransform::tint(0x000000, 1));
        else text->setColor(Qt::black);
        text->setRotationY(c.rotationY);
        t.stage().addChild(text);
        const QRect area(100, 200, 120, 60);
        const double one = blurPerEdge(drawAt(t.stage(), 1), area, 1);
        const double two = blurPerEdge(drawAt(t.stage(), 2), area, 2);
        ASSERT_LT(one, 3) << c.what << ": the text is not drawn at all";
        EXPECT_LE(two, one * 1.25 + 0.25) << c.what << ": at 1x " << one << " pixels per edge, at 2x " << two;
    }
}

}  // namespace
}  // namespace qv
