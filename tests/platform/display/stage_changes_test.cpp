// What the stage knows about change: a still stage needs no new picture, every kind of change
// asks for one (changes inside hidden objects only once they show), and a display frame visits
// only the objects with frame work, in tree order.
#include <gtest/gtest.h>

#include <functional>

#include "platform/display/graphic.h"
#include "platform/display/text_field.h"
#include "platform/motion/tween.h"
#include "platform/testing/test_runtime.h"
#include "platform/timeline/movie_clip.h"

using namespace qv;

namespace {

std::shared_ptr<ShapeGraphic> box() {
    ShapeSpec s;
    s.rect = QRectF(0, 0, 10, 10);
    s.fill = Qt::red;
    return std::make_shared<ShapeGraphic>(s);
}

// A clip of four frames that stops on its last one.
std::shared_ptr<const Symbol> fourFrames() {
    auto s = std::make_shared<Symbol>();
    s->name = "Four";
    s->frames = 4;
    // Frames count from 1, so a clip made from this symbol plays from 1 to 4 and then holds.
    s->stops = {4};
    return s;
}

// Records each frame step and listener run it gets, and may or may not want frames.
class Probe : public DisplayObject {
public:
    Probe(std::vector<QString>& log, QString tag) : log_(log), tag_(std::move(tag)) {}
    // The flag adds to the base answer and does not replace it, so a probe that is not busy can
    // still want frames for the base class's own reasons.
    bool wantsFrame() const override { return busy || DisplayObject::wantsFrame(); }
    void advanceFrame() override { log_.push_back(tag_); }
    // Setting this flag notifies nobody. The test below also adds an enter-frame listener to each
    // busy probe.
    bool busy = false;

private:
    // Held by reference, so the vector must outlive the probe.
    std::vector<QString>& log_;
    QString tag_;
};

// A small stage that has settled, with the epoch of its last picture. The runtime is the first
// member, so it exists before the display objects are made and is destroyed after them.
struct Still {
    TestRuntime t;
    std::shared_ptr<Sprite> holder = std::make_shared<Sprite>();
    std::shared_ptr<ShapeGraphic> shape = box();
    std::shared_ptr<TextField> text = std::make_shared<TextField>(QSizeF(100, 20), TextFormat{});
    // The epoch that stands for the picture last taken; changes stamped later than this ask for a
    // new one.
    std::uint64_t shown = 0;

    Still() {
        t.stage().addChild(holder);
        holder->addChild(shape);
        holder->addChild(text);
        // Time runs before the epoch is taken, so whatever the first frames still change belongs
        // to the picture already shown.
        t.advance(100);
        shown = DisplayObject::takeDrawEpoch();
    }
    // Compares without taking a new epoch, so asking does not count as drawing.
    bool changed() { return t.stage().changedSince(shown); }
};

}  // namespace

TEST(StageChanges, AStillStageNeedsNoNewPictureAndEachKindOfChangeAsksForOne) {
    struct Case {
        const char* what;
        std::function<void(Still&)> change;
        // Whether the stage must ask for a new picture after the change.
        bool shows;
    };
    const Case cases[] = {
        {"nothing but time", [](Still& s) { s.t.advance(1000); }, false},
        {"a property set to its value",
         [](Still& s) {
             // The shape already stands at x 0 with alpha 1. Setting an equal value must leave no
             // stamp, or a still stage would be drawn again for nothing.
             s.shape->setX(0);
             s.shape->setAlpha(1);
         },
         false},
        {"x", [](Still& s) { s.shape->setX(3); }, true},
        {"scale", [](Still& s) { s.holder->setScale(2); }, true},
        {"turn", [](Still& s) { s.shape->setRotationY(20); }, true},
        {"alpha", [](Still& s) { s.shape->setAlpha(0.5); }, true},
        {"visibility", [](Still& s) { s.shape->setVisible(false); }, true},
        {"colour", [](Still& s) { s.shape->setColorTransform(ColorTransform::tint(0x00ff00, 1)); }, true},
        {"a shape's fill", [](Still& s) { s.shape->setFill(Qt::blue); }, true},
        {"a text", [](Still& s) { s.text->setText("GO"); }, true},
        {"a child added", [](Still& s) { s.holder->addChild(box()); }, true},
        {"a child removed", [](Still& s) { s.holder->removeChild(s.shape); }, true},
        {"a child moved down", [](Still& s) { s.holder->addChildAt(s.text, 0); }, true},
        {"a tween",
         [](Still& s) {
             // After 100 of 500 ms the tween is still under way, so the change has to come from
             // one of its steps and not from its end.
             s.t.runtime().tweens().to(s.shape, 500, TweenTo().withY(50));
             s.t.advance(100);
         },
         true},
        {"a hidden object's change",
         [](Still& s) {
             s.holder->setVisible(false);
             // Hiding the holder is itself a visible change. Taking the epoch after it leaves just
             // the changes made inside the hidden holder to be judged.
             s.shown = DisplayObject::takeDrawEpoch();
             s.shape->setX(9);
             s.text->setText("x");
         },
         false},
        {"an object off stage",
         [](Still&) {
             // This tree is never added to the stage, so its changes must not reach the stage even
             // though the draw epoch is shared by all display objects.
             auto off = std::make_shared<Sprite>();
             off->addChild(box());
             off->setX(4);
         },
         false},
    };
    for (const auto& c : cases) {
        Still s;
        // The stage must be still before the change, or a true answer afterwards would prove
        // nothing.
        ASSERT_FALSE(s.changed()) << c.what;
        c.change(s);
        EXPECT_EQ(s.changed(), c.shows) << c.what;
    }
}

TEST(StageChanges, AHiddenObjectsChangesShowOnceItIsShownAgain) {
    Still s;
    s.holder->setVisible(false);
    s.shape->setX(5);
    // Taken after the hiding and the move, so the text set next is the one change newer than this
    // picture.
    s.shown = DisplayObject::takeDrawEpoch();
    s.text->setText("later");  // stamped while hidden
    ASSERT_FALSE(s.changed());
    s.holder->setVisible(true);
    EXPECT_TRUE(s.changed());
    // The change made under the hidden holder is still recorded as newer than the picture, so it
    // was kept back and not lost.
    EXPECT_GT(s.holder->innerStamp(), s.shown);
    // A new picture takes it in; the next change in the same place asks again.
    s.shown = DisplayObject::takeDrawEpoch();
    EXPECT_FALSE(s.changed());
    s.text->setText("again");
    EXPECT_TRUE(s.changed());
}

TEST(StageFrames, OnlyObjectsWithFrameWorkAreVisitedInTreeOrder) {
    TestRuntime t;
    std::vector<QString> log;
    auto a = std::make_shared<Probe>(log, "a");
    auto a1 = std::make_shared<Probe>(log, "a1");
    auto b = std::make_shared<Probe>(log, "b");
    // Never busy and given no listener, so its tag must not appear in any of the logs below.
    auto idle = std::make_shared<Probe>(log, "idle");
    a->addChild(a1);
    t.stage().addChild(a);
    t.stage().addChild(idle);
    t.stage().addChild(b);
    // Listed in another order than the tree's.
    b->busy = true;
    b->addEnterFrame([] {});
    a1->busy = true;
    a1->addEnterFrame([] {});
    a->busy = true;
    a->addEnterFrame([] {});
    // In this test 34 ms brings one frame, so a visited probe logs its tag once. A parent comes
    // before its children, and siblings follow their index.
    t.advance(34);
    EXPECT_EQ(log, (std::vector<QString>{"a", "a1", "b"}));
    // Moving a child changes the order; one without work is never visited.
    log.clear();
    t.stage().addChildAt(b, 0);
    t.advance(34);
    EXPECT_EQ(log, (std::vector<QString>{"b", "a", "a1"}));
    // Off stage: not visited; back on stage: visited again.
    log.clear();
    // Removing a takes a1 off the stage too, although both keep their flags and listeners.
    t.stage().removeChild(a);
    t.advance(34);
    EXPECT_EQ(log, (std::vector<QString>{"b"}));
    log.clear();
    // Adding a again puts it after idle and b, so b still comes first. The work it had before the
    // removal counts again with nothing registered anew.
    t.stage().addChild(a);
    t.advance(34);
    EXPECT_EQ(log, (std::vector<QString>{"b", "a", "a1"}));
}

TEST(StageFrames, AStoppedClipLeavesTheFrameAndPlayBringsItBack) {
    TestRuntime t;
    auto clip = std::make_shared<MovieClip>(fourFrames());
    t.stage().addChild(clip);
    int scripts = 0;
    clip->addFrameScript(2, [&] { ++scripts; });
    // Three steps lead from frame 1 to frame 4. The remaining time shows that the clip stays there
    // and that the script of frame 2 is not run again.
    t.advance(34 * 6);
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_FALSE(clip->wantsFrame());
    EXPECT_EQ(scripts, 1);
    clip->gotoAndPlay(1);
    EXPECT_TRUE(clip->wantsFrame());
    // Two frames lead from 1 to 3 and pass frame 2, which accounts for the second script run.
    t.advance(34 * 2);
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_EQ(scripts, 2);
}

TEST(StageFrames, AListenerAddedDuringAFrameRunsFromTheNextOne) {
    TestRuntime t;
    auto first = std::make_shared<Sprite>();
    auto later = std::make_shared<Sprite>();
    t.stage().addChild(first);
    t.stage().addChild(later);
    int runs = 0;
    first->addEnterFrame([&] {
        // The later sprite follows the first in tree order, so a walk that picked up new work on
        // its way would run this listener in the same frame. The wantsFrame check keeps a second
        // listener from being added before the first has run.
        if (runs == 0 && !later->wantsFrame()) later->addEnterFrame([&] { ++runs; });
    });
    t.advance(34);
    EXPECT_EQ(runs, 0);
    t.advance(34);
    EXPECT_EQ(runs, 1);
}
