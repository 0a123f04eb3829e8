// The end-of-run picture: what is drawn, where, and that it is a JPEG of the right size.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "platform/display/graphic.h"
#include "platform/display/stage.h"
#include "platform/testing/test_runtime.h"
#include "run/map_snapshot.h"

using namespace quorvel;

namespace {

std::shared_ptr<qv::ShapeGraphic> square(QRectF rect, QColor fill) {
    qv::ShapeSpec spec;
    spec.rect = rect;
    spec.fill = fill;
    return std::make_shared<qv::ShapeGraphic>(spec);
}

// Compares channel by channel, bounds included, because JPEG is lossy and a flat colour can come
// back slightly changed. Alpha is not looked at.
bool near(QColor c, QColor want, int tolerance = 24) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

TEST(MapSnapshot, TheTopLeftSquareInTheObjectsOwnCoordinatesOnWhite) {
    qv::TestRuntime t;
    auto container = std::make_shared<qv::Sprite>();
    container->setPosition(100, 60);  // where it lies on the screen plays no part
    // In the container's own coordinates this covers 20 to 60 both ways, so pixel (40, 40) is red.
    // Were the stage position added, it would cover 120 to 160 by 80 to 120, and the white probe
    // at (130, 90) would turn red.
    container->addChild(square({20, 20, 40, 40}, QColor(200, 30, 30)));
    auto faint = square({300, 300, 40, 40}, QColor(0, 0, 0, 128));  // half-transparent black
    container->addChild(faint);
    // Spans x 470 to 530, so only its first ten columns fit a picture 480 wide; the probe at x 475
    // falls in them.
    container->addChild(square({470, 200, 60, 40}, QColor(30, 30, 200)));  // cut at the right edge
    container->addChild(square({0, 600, 50, 50}, QColor(30, 200, 30)));    // below the picture
    t.stage().addChild(container);

    const QByteArray jpeg = encodeSnapshot(*container);
    ASSERT_GE(jpeg.size(), 4);
    EXPECT_EQ(uchar(jpeg[0]), 0xFF);
    EXPECT_EQ(uchar(jpeg[1]), 0xD8);
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "JPEG");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(480, 480));
    EXPECT_TRUE(near(image.pixelColor(40, 40), QColor(200, 30, 30))) << "drawn from the object's own origin";
    EXPECT_TRUE(near(image.pixelColor(130, 90), Qt::white)) << "not where it lies on the screen";
    // Black at alpha 128 over white leaves 255 - 128 = 127 per channel, a mid grey.
    EXPECT_TRUE(near(image.pixelColor(320, 320), QColor(128, 128, 128))) << "flattened onto white";
    EXPECT_TRUE(near(image.pixelColor(475, 220), QColor(30, 30, 200)));
    EXPECT_TRUE(near(image.pixelColor(10, 470), Qt::white));
    t.runtime().shutdown();
}

}  // namespace
