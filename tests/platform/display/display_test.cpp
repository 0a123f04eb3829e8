// Display tree: child lists, deferred destruction, hit testing with masks, and text fields.
#include <gtest/gtest.h>

#include "platform/display/graphic.h"
#include "platform/display/text_field.h"
#include "platform/testing/test_runtime.h"

using namespace qv;

namespace {
// The rectangle goes into the shape's own geometry and the object itself is not moved, so a box
// added straight to the stage covers exactly the stage coordinates passed here.
std::shared_ptr<ShapeGraphic> box(double x, double y, double w, double h) {
    ShapeSpec s;
    s.rect = QRectF(x, y, w, h);
    s.fill = Qt::red;
    return std::make_shared<ShapeGraphic>(s);
}
}  // namespace

TEST(DisplayTree, AddRemoveIndexAndNestedNames) {
    TestRuntime t;
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    auto c = std::make_shared<Sprite>();
    a->setName("a_mc");
    b->setName("b_mc");
    c->setName("c_txt");
    t.stage().addChild(a);
    t.stage().addChild(b);
    b->addChild(c);
    EXPECT_EQ(t.stage().childIndex(b.get()), 1);
    t.stage().addChildAt(b, 0);  // moving within a parent
    EXPECT_EQ(t.stage().childIndex(b.get()), 0);
    // The dot separates levels: b_mc is a child of the stage and c_txt a child of b_mc.
    EXPECT_EQ(t.stage().childByName("b_mc.c_txt"), c.get());
    // c is still in b's list here. Adding it to a has to take it out of b as well, which the zero
    // child count below checks.
    a->addChild(c);  // reparenting
    EXPECT_EQ(c->parent(), a.get());
    EXPECT_EQ(b->numChildren(), 0);
    t.stage().removeChild(c.get());  // not a child of the stage: nothing happens
    EXPECT_EQ(c->parent(), a.get());
}

// A removed child that nobody else holds is kept until the scheduler's pass ends, so code still
// running on it in that pass does not lose its object.
TEST(DisplayTree, RemovedObjectLivesUntilThePassEnds) {
    TestRuntime t;
    auto parent = std::make_shared<Sprite>();
    t.stage().addChild(parent);
    std::weak_ptr<Sprite> weak;
    {
        // The inner scope drops the local reference, which leaves the parent's as the last strong
        // one before the removal.
        auto child = std::make_shared<Sprite>();
        weak = child;
        parent->addChild(child);
    }
    // The temporary from lock() lives until the end of this statement, so the raw pointer stays
    // valid for the whole call. After it the test holds no strong reference.
    parent->removeChild(weak.lock().get());
    EXPECT_FALSE(weak.expired());
    t.scheduler().runPending();
    EXPECT_TRUE(weak.expired());
}

TEST(HitTest, TopmostVisibleWinsMasksClipAndBlockersBlock) {
    TestRuntime t;
    auto below = box(0, 0, 100, 100);
    // The two boxes overlap from 50 to 100 on both axes, so 75,75 lies in both and the one added
    // later wins.
    auto above = box(50, 50, 100, 100);
    int belowTaps = 0, aboveTaps = 0;
    below->setTapHandler([&] { ++belowTaps; });
    above->setTapHandler([&] { ++aboveTaps; });
    t.stage().addChild(below);
    t.stage().addChild(above);
    EXPECT_EQ(t.stage().hitTest({75, 75}), above.get());
    above->setVisible(false);
    EXPECT_EQ(t.stage().hitTest({75, 75}), below.get());
    above->setVisible(true);
    // A mask leaves only its area hittable.
    auto mask = box(120, 120, 30, 30);
    t.stage().addChild(mask);
    // The mask spans 120 to 150. The point 75,75 is outside it and falls through to the lower box,
    // while 130,130 lies in both the mask and the upper box, which must be returned instead of the
    // mask lying over it.
    above->setMask(mask);
    EXPECT_EQ(t.stage().hitTest({75, 75}), below.get());
    EXPECT_EQ(t.stage().hitTest({130, 130}), above.get());
    // A blocker with nothing drawn still takes the touch.
    auto blocker = std::make_shared<Sprite>();
    // The child gives the blocker its extent, so 5,5 falls inside it. Alpha 0 takes away the
    // picture but not the blocking.
    blocker->addChild(box(0, 0, 10, 10));
    blocker->childAt(0)->setAlpha(0);
    blocker->setBlocker(true);
    t.stage().addChild(blocker);
    t.stage().touchBegin({5, 5});
    t.stage().touchEnd({5, 5});
    EXPECT_EQ(belowTaps, 0);
    // With the mouse disabled the blocker is passed over, and the same tap now reaches the lower
    // box.
    blocker->setMouseEnabled(false);
    t.stage().touchBegin({5, 5});
    t.stage().touchEnd({5, 5});
    EXPECT_EQ(belowTaps, 1);
}

TEST(HitTest, TapHandlerSetTwiceFiresOnceAndATapNeedsPressAndReleaseOnIt) {
    TestRuntime t;
    auto b = box(0, 0, 100, 100);
    int taps = 0;
    b->setTapHandler([&] { ++taps; });
    // Both handlers raise the same counter, so a count of 2 after one tap would mean that the
    // second was added instead of replacing the first.
    b->setTapHandler([&] { ++taps; });
    t.stage().addChild(b);
    EXPECT_TRUE(t.stage().tapObject(b.get()));
    EXPECT_EQ(taps, 1);
    t.stage().touchBegin({10, 10});
    // The release lands outside the 100 by 100 box, so the press alone does not count as a tap.
    t.stage().touchEnd({300, 300});
    EXPECT_EQ(taps, 1);
}

TEST(Text, PlainTextIsShownAsTypedAndHtmlKeepsOnlyTheSubset) {
    TestRuntime t;
    TextField plain({100, 20}, {});
    plain.setText("<b>x</b>");
    EXPECT_EQ(plain.text(), "<b>x</b>");
    TextField html({100, 20}, {});
    html.setHtmlText("Latitude: 41.38");
    // An appended line brings its own line break, its bold tags vanish while their text stays, and
    // the entity becomes a plain ampersand.
    html.appendHtmlLine("Longitude: <b>2.1</b> &amp; more");
    html.appendHtmlLine("<img src=x>gone");
    EXPECT_EQ(html.text(), "Latitude: 41.38\nLongitude: 2.1 & more\ngone");
}

TEST(Text, InputFieldsApplyTheirPatternAndLength) {
    TestRuntime t;
    TextField in({100, 20}, {});
    in.setInput(true);
    in.setRestrict("a-z0-9@.");
    in.setMaxChars(8);
    // The capital A and the space fail the pattern and use up none of the length. The eight
    // characters kept are b, c, @, d, ., e, 1 and 2, and 345 no longer fits.
    in.typeText("Ab c@d.e12345");
    EXPECT_EQ(in.text(), "bc@d.e12");
    in.backspace();
    EXPECT_EQ(in.text(), "bc@d.e1");
}

TEST(Formatting, ShortestDecimalsWithoutExponentAndZeroPadding) {
    EXPECT_EQ(shortestDecimal(0), "0");
    EXPECT_EQ(shortestDecimal(41.3833), "41.3833");
    EXPECT_EQ(shortestDecimal(-0.5), "-0.5");
    EXPECT_EQ(shortestDecimal(1767225600000.0), "1767225600000");
    EXPECT_EQ(shortestDecimal(1e-7), "0.0000001");
    EXPECT_EQ(shortestDecimal(1e21), "1000000000000000000000");
    // The sum is not the same double as 0.3, so the shortest text that reads back to it needs all
    // these digits.
    EXPECT_EQ(shortestDecimal(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(zeroPad(10, 5), "00010");
    EXPECT_EQ(zeroPad(123456, 5), "123456");
    // The width counts digits without the sign, so -5 padded to 3 has three digits after the
    // minus.
    EXPECT_EQ(zeroPad(-5, 3), "-005");
}
