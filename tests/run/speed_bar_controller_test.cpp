// The speed gauge and the fair-play check: cut, text, pointer and the three-fix windows.
#include "run/speed_bar_controller.h"

#include <cmath>
#include <limits>

#include "hud_test_holder.h"

namespace quorvel::testing {
namespace {

// Feeds speeds to a SpeedBarController under a test clock and checks what the gauge shows and how
// it judges the run. One updateSpeed call writes the text, starts the pointer's swing and adds the
// fix to a window of three. When a window closes, it either restores the warnings to three or
// takes one away, with a panel and a sound. Taking the last one calls the holder's initGameOver.
// Animations follow the test clock, so the order of fixes and advances matters.
class SpeedBar : public HudTest {
protected:
    void feed(SpeedBarController& bar, std::initializer_list<double> speeds) {
        for (double s : speeds) bar.updateSpeed(s);
    }
    // Panels the gauge shows above its own art.
    int panelsShown(const SpeedBarController& bar) {
        int n = 0;
        // The gauge's own art has slots of 0 or more, so a negative slot marks a child added at
        // run time.
        for (const auto& c : bar.children())
            if (c->timelineSlot() < 0) ++n;
        return n;
    }
};

TEST_F(SpeedBar, SpeedsToTextAndPointer) {
    struct Case {
        double speed;
        const char* text;
        double x;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The text is cut to one decimal, not rounded, and stops at 9.9. The positions fit 43.8 per
    // unit of the cut speed, rounded down, up to 456: 4.99 becomes 4.9, 4.9 * 43.8 is 214.62, and
    // 237 + 214 gives 451. Below zero, -0.5 gives -21.9, then -22, and so 215.
    const std::vector<Case> cases = {
        {0.99, "0.9", 276}, {1.09, "1.0", 280},  {4.99, "4.9", 451},  {5.0, "5.0", 456},          {9.95, "9.9", 456},
        {12.3, "9.9", 456}, {1e300, "9.9", 456}, {inf, "9.9", 456},   {std::nan(""), "0.0", 237}, {0.0, "0.0", 237},
        {2, "2.0", 324},    {2.5, "2.5", 346},   {-0.05, "0.0", 237}, {-0.5, "-0.5", 215},        {-1.0, "-1.0", 193},
    };
    auto bar = hold<SpeedBarController>();
    auto* pointer = bar->childByName("speedBarPointer_mc");
    auto* mask = bar->childByName("speedBarMask_mc");
    ASSERT_TRUE(pointer && mask);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        bar->updateSpeed(c.speed);
        EXPECT_EQ(textOf(*bar, "mseconds_txt"), c.text);
        EXPECT_EQ(pointer->x(), 237);  // every fix swings out from the rest position
        t.advance(1000);
        EXPECT_EQ(pointer->x(), c.x);
        EXPECT_EQ(mask->x(), c.x);
        if (c.x < 456) {
            EXPECT_EQ(bar->pointerXPosition, c.x - 237);
        } else {
            EXPECT_GE(bar->pointerXPosition, 219);  // capped at the full gauge
        }
    }
}

TEST_F(SpeedBar, AnInfinitelyNegativeSpeedLeavesThePointerAtRest) {
    auto bar = hold<SpeedBarController>();
    bar->updateSpeed(3.0);
    // Leaves the first swing partway, so the pointer is off its rest position when the infinite
    // speed arrives and has to be brought back.
    t.advance(300);
    bar->updateSpeed(-std::numeric_limits<double>::infinity());
    t.advance(1000);
    EXPECT_EQ(bar->childByName("speedBarPointer_mc")->x(), 237);
    EXPECT_EQ(bar->childByName("speedBarMask_mc")->x(), 237);
    EXPECT_TRUE(textOf(*bar, "mseconds_txt").startsWith("-"));
}

TEST_F(SpeedBar, ANewFixReplacesThePointersRunningTween) {
    auto bar = hold<SpeedBarController>();
    auto* pointer = bar->childByName("speedBarPointer_mc");
    bar->updateSpeed(5.0);
    // The first swing is still running at 400 ms. If it went on beside the second, both would move
    // the pointer and it might not end at 280.
    t.advance(400);
    bar->updateSpeed(1.0);
    t.advance(1000);
    EXPECT_EQ(pointer->x(), 280);
}

TEST_F(SpeedBar, WindowsOfThreeFixes) {
    struct Case {
        const char* what;
        std::vector<double> speeds;
        const char* warning;  // "" for none
    };
    // The limits apply to the cut value: 1.0 or less is slow, 5.0 or more is fast. A warning needs
    // three fixes of the same kind, so {0.5, 6.0, 0.5} is a normal window.
    const std::vector<Case> cases = {
        {"1.0 is still slow", {0.0, 0.4, 1.0}, "tooslow"},
        {"1.1 is not slow", {0.0, 0.4, 1.1}, ""},
        {"a speed that is not a number counts as 0", {std::nan(""), 0.2, std::nan("")}, "tooslow"},
        {"5.0 and above is fast", {5.0, 7.3, 12.0}, "toofast"},
        {"4.99 is cut to 4.9, not fast", {4.99, 7.3, 12.0}, ""},
        {"mixed slow and fast", {0.5, 6.0, 0.5}, ""},
        {"a negative speed is slow", {-1.0, 0.3, 0.9}, "tooslow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        holder->removeChildren();
        t.sounds().events.clear();
        auto bar = hold<SpeedBarController>();
        bar->warningsCount = 2;  // an earlier warning, so that a normal window shows it restores
        for (std::size_t i = 0; i < c.speeds.size(); ++i) {
            // The counter reads 0, 1, 2 ahead of the three fixes. It and both tallies must be back
            // at 0 afterwards, or the next window would start part full.
            EXPECT_EQ(bar->checkCounter, static_cast<int>(i));
            bar->updateSpeed(c.speeds[i]);
        }
        EXPECT_EQ(bar->checkCounter, 0);
        EXPECT_EQ(bar->tooSlowCount, 0);
        EXPECT_EQ(bar->tooFastCount, 0);
        const QString warning = c.warning;
        if (warning.isEmpty()) {
            EXPECT_EQ(bar->warningsCount, 3);
            EXPECT_EQ(panelsShown(*bar), 0);
            EXPECT_TRUE(t.sounds().events.isEmpty());
        } else {
            EXPECT_EQ(bar->warningsCount, 1);
            EXPECT_EQ(bar->warningType, warning);
            const bool slow = warning == "tooslow";
            auto& panel = slow ? bar->tooSlowScreen_mc : bar->tooFastScreen_mc;
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->symbol()->name, slow ? "TooSlowScreen" : "TooFastScreen");
            EXPECT_EQ(textOf(*panel, "warning_txt"), "FINAL WARNING");
            EXPECT_EQ(t.sounds().events, QStringList{slow ? "play:RunFasterSound" : "play:TooFastSound"});
        }
        EXPECT_TRUE(holder->calls.isEmpty());
    }
}

TEST_F(SpeedBar, WindowsDoNotOverlap) {
    auto bar = hold<SpeedBarController>();
    // Five slow fixes after a fast one: the windows are {6, 0, 0} and {0, 0, 0}.
    feed(*bar, {6.0, 0.0, 0.0, 0.0, 0.0});
    // A sliding window would have seen three slow fixes by the fourth one and would already stand
    // at 2.
    EXPECT_EQ(bar->warningsCount, 3);
    feed(*bar, {0.0});
    EXPECT_EQ(bar->warningsCount, 2);
}

TEST_F(SpeedBar, PanelSlidesInHoldsAndSlidesOut) {
    auto bar = hold<SpeedBarController>();
    feed(*bar, {0.1, 0.1, 0.1});
    auto panel = bar->tooSlowScreen_mc;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), bar.get());
    EXPECT_EQ(bar->childIndex(panel.get()), bar->numChildren() - 1);  // above the gauge's art
    EXPECT_EQ(panel->x(), 55.5);
    EXPECT_EQ(panel->y(), 801);
    EXPECT_EQ(textOf(*panel, "warning_txt"), "2 WARNINGS LEFT");
    // The panel slides in until 1000 ms, holds until 3000 and slides out until 4000. The check at
    // 3500 falls inside the slide-out, so it asks for a position past 315.5 and not an exact one.
    t.advance(1000);
    EXPECT_EQ(panel->y(), 315.5);
    t.advance(2000);
    EXPECT_EQ(panel->y(), 315.5);  // the two-second hold
    t.advance(500);
    EXPECT_GT(panel->y(), 315.5);
    t.advance(500);
    EXPECT_EQ(panel->y(), 801);
    t.advance(10000);
    EXPECT_EQ(panel->y(), 801);
    EXPECT_EQ(panel->parent(), bar.get());  // stays out of sight until replaced
}

TEST_F(SpeedBar, AReplacedPanelTakesItsHoldAndSlideWithIt) {
    auto bar = hold<SpeedBarController>();
    feed(*bar, {0.1, 0.1, 0.1});
    // This reference keeps the first panel alive after its removal, so its position can still be
    // read later.
    auto first = bar->tooSlowScreen_mc;
    t.advance(1500);  // the first panel is in its hold
    feed(*bar, {0.1, 0.1, 0.1});
    auto second = bar->tooSlowScreen_mc;
    ASSERT_NE(first, second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(second->y(), 801);
    EXPECT_EQ(textOf(*second, "warning_txt"), "FINAL WARNING");
    // Counted from the start, the next checks fall at 2500, 4400 and 5500 ms.
    t.advance(1000);
    EXPECT_EQ(second->y(), 315.5);
    // The first panel's slide-out was due from 3000 to 4000; the second holds until 4500.
    t.advance(1900);
    EXPECT_EQ(second->y(), 315.5);
    EXPECT_EQ(first->y(), 315.5);  // nothing moved the removed panel either
    t.advance(1100);
    EXPECT_EQ(second->y(), 801);
    EXPECT_EQ(panelsShown(*bar), 1);
}

TEST_F(SpeedBar, PanelsOfTheOtherKindStay) {
    auto bar = hold<SpeedBarController>();
    // Both kinds draw on one count, 3 to 2 and then 2 to 1, and a panel keeps the text it was
    // given.
    feed(*bar, {0.1, 0.1, 0.1, 9.0, 9.0, 9.0});
    EXPECT_EQ(panelsShown(*bar), 2);
    EXPECT_EQ(textOf(*bar->tooSlowScreen_mc, "warning_txt"), "2 WARNINGS LEFT");
    EXPECT_EQ(textOf(*bar->tooFastScreen_mc, "warning_txt"), "FINAL WARNING");
    EXPECT_EQ(bar->warningType, "toofast");
}

TEST_F(SpeedBar, SlowNormalSlowRestoresTheWarnings) {
    auto bar = hold<SpeedBarController>();
    // The count goes 3, 2, 3, 2. Without the normal window the last panel would read FINAL
    // WARNING.
    feed(*bar, {0.0, 0.0, 0.0, 2.0, 2.0, 2.0});
    EXPECT_EQ(bar->warningsCount, 3);
    feed(*bar, {0.0, 0.0, 0.0});
    EXPECT_EQ(textOf(*bar->tooSlowScreen_mc, "warning_txt"), "2 WARNINGS LEFT");
    EXPECT_EQ(bar->warningsCount, 2);
    EXPECT_TRUE(holder->calls.isEmpty());
}

TEST_F(SpeedBar, ThirdWarningInARowEndsTheRunAndItsSoundFollowsTheStop) {
    auto bar = hold<SpeedBarController>();
    feed(*bar, {0.2, 0.2, 0.2});
    EXPECT_EQ(textOf(*bar->tooSlowScreen_mc, "warning_txt"), "2 WARNINGS LEFT");
    t.advance(500);
    feed(*bar, {8.0, 8.0, 8.0});
    EXPECT_EQ(textOf(*bar->tooFastScreen_mc, "warning_txt"), "FINAL WARNING");
    t.advance(500);
    feed(*bar, {0.2, 0.2});
    EXPECT_TRUE(holder->calls.isEmpty());
    // Held weakly so that the test does not keep the panel alive itself; the check after 5000 ms
    // then shows that no pending slide or hold does either.
    std::weak_ptr<qv::MovieClip> slowPanel = bar->tooSlowScreen_mc;
    bar->updateSpeed(0.2);
    EXPECT_EQ(holder->calls, QStringList{"initGameOver:tooslow"});
    EXPECT_EQ(bar->warningsCount, 0);
    EXPECT_EQ(panelsShown(*bar), 0);  // no panel of either kind stays
    EXPECT_EQ(bar->tooSlowScreen_mc, nullptr);
    EXPECT_EQ(bar->tooFastScreen_mc, nullptr);
    // stopAll has to come before the last play, or it would silence the final sound too.
    EXPECT_EQ(t.sounds().events,
              (QStringList{"play:RunFasterSound", "play:TooFastSound", "stopAll", "play:RunFasterSound"}));
    t.advance(5000);
    EXPECT_TRUE(slowPanel.expired());
    EXPECT_EQ(holder->calls.size(), 1);
}

TEST_F(SpeedBar, ThreeFastWindowsEndTheRunTooFast) {
    auto bar = hold<SpeedBarController>();
    feed(*bar, {6, 6, 6, 7, 7, 7, 30, 30, 30});
    EXPECT_EQ(holder->calls, QStringList{"initGameOver:toofast"});
    EXPECT_EQ(t.sounds().events.last(), "play:TooFastSound");
    EXPECT_EQ(t.sounds().events.at(t.sounds().events.size() - 2), "stopAll");
}

}  // namespace
}  // namespace quorvel::testing
