// Frame and fix-cost benchmark: plays the real game offscreen on virtual time and times stage
// renders on each screen, a scheduler pass mid-run and the handling of one fix early and late.
// Render times (medians: a shared machine adds stray slow frames) are given as a ratio to filling
// one whole 480 x 800 frame with QPainter, measured in the same run; the last line names the
// worst screen.
//   frame_bench [--frames=N] [--crumbs=N]
//   frame_bench --fix-ratio[=N]   only the cost of a fix after N (12000) breadcrumbs in level 1
//                                 against one early in it, as a ratio
//   frame_bench --growth          only the driver's cost of a long level 5 with 16 times the
//                                 fixes of a short one, as a ratio (16 is linear growth)
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/motion/tween.h"
#include "platform/render/renderer.h"
#include "platform/time/scheduler.h"
#include "tools/lib/game_driver.h"

namespace {

using quorvel::dev::GameDriver;

struct Stats {
    double mean = 0, max = 0, median = 0;
};

// Times fn n times; `untimed` runs before each time and is left out.
template <class Fn, class Untimed> Stats timeRuns(int n, Fn fn, Untimed untimed) {
    Stats s;
    double total = 0;
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        untimed();
        QElapsedTimer t;
        t.start();
        fn();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        total += ms;
        times.push_back(ms);
        s.max = std::max(s.max, ms);
    }
    s.mean = total / std::max(1, n);
    std::sort(times.begin(), times.end());
    s.median = times.empty() ? 0 : times[times.size() / 2];
    return s;
}

template <class Fn> Stats timeRuns(int n, Fn fn) {
    return timeRuns(n, fn, [] {});
}

// Draws the stage the way the window does (antialiased, smooth bitmaps) into one reused image,
// the game moving on by one display frame before each (not timed), as it does on screen.
Stats timeFrames(GameDriver& d, int n) {
    QImage img(qv::Stage::kWidth, qv::Stage::kHeight, QImage::Format_ARGB32_Premultiplied);
    return timeRuns(
        n,
        [&] {
            img.fill(Qt::black);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            qv::Renderer::drawStage(p, d.runtime().stage(), QTransform());
        },
        [&] { d.runtime().advance(1000 / qv::Scheduler::kFrameRate); });
}

// The reference: one opaque fill of a whole frame with QPainter.
double fullFrameFill() {
    QImage img(qv::Stage::kWidth, qv::Stage::kHeight, QImage::Format_ARGB32_Premultiplied);
    int shade = 0;
    const Stats s = timeRuns(400, [&] {
        QPainter p(&img);
        p.fillRect(QRect(0, 0, qv::Stage::kWidth, qv::Stage::kHeight), QColor(shade++ & 0xff, 0x40, 0x60));
    });
    return s.median;
}

struct ScreenFigures {
    QString screen;
    Stats render;
    int objects = 0;
};
std::vector<ScreenFigures> screens;

int countObjects(const qv::DisplayObject& o) {
    int n = 1;
    for (const auto& c : o.children()) n += countObjects(*c);
    return n;
}

bool run(GameDriver& d, const QStringList& lines) {
    if (d.run(lines, [](const QString& l) { std::printf("  | %s\n", qPrintable(l)); })) return true;
    std::fprintf(stderr, "frame_bench: %s\n", qPrintable(d.lastError()));
    return false;
}

void report(GameDriver& d, const char* screen, int frames) {
    // One warm-up frame fills the art caches, as the first frame after a change does on a phone.
    timeFrames(d, 1);
    screens.push_back({screen, timeFrames(d, frames), countObjects(d.runtime().stage())});
}

// Every screen's render time as a ratio to the reference fill, the worst screen last.
void printScreens(double fill) {
    std::printf("%-28s %7.4f ms\n", "full-frame fill", fill);
    const ScreenFigures* worst = nullptr;
    for (const auto& s : screens) {
        std::printf("%-28s render median %7.3f ms = %5.1f x fill, mean %7.3f max %7.3f ms  objects %d\n",
                    qPrintable(s.screen), s.render.median, s.render.median / fill, s.render.mean, s.render.max,
                    s.objects);
        if (!worst || s.render.median > worst->render.median) worst = &s;
    }
    if (worst)
        std::printf("worst screen: %s %.2f ms = %.1f x full-frame fill\n", qPrintable(worst->screen),
                    worst->render.median, worst->render.median / fill);
}

// Mean cost of handling one fix (the fix, its deferred calls) over `n` fixes north from lat.
double fixCost(GameDriver& d, double& lat, double dlat, int n, int everyMs) {
    double total = 0;
    for (int i = 0; i < n; ++i) {
        d.runtime().advance(everyMs);
        lat += dlat;
        const QString line = QString("fix %1 2.1393 8 3.1").arg(lat, 0, 'f', 7);
        QElapsedTimer t;
        t.start();
        d.command(line);
        total += double(t.nsecsElapsed()) / 1e6;
    }
    return total / n;
}

const QStringList kSignInAndPlay = {"local-service",
                                    "local-tiles",
                                    "start",
                                    "tap skip_btn",
                                    "tap start_btn",
                                    "tap txt_username",
                                    "type txt_username demo@quorvel.test",
                                    "tap txt_password",
                                    "type txt_password demo1234",
                                    "tap loginScreenLogin_btn",
                                    "idle",
                                    "tap play_btn",
                                    "fixes 41.3833 2.1393 8 3.1 0.00003 0 10 1000",
                                    "idle"};

// A fix late in a long level costs what one early in it costs: back and forth inside level 1's
// inner ring, all at one moment so the countdown never runs out; the tweens are stepped as a
// display frame would. Prints the late/early ratio (1 means no growth).
int fixRatio(int crumbs) {
    GameDriver d;
    if (!run(d, kSignInAndPlay) || !run(d, {"fix 41.3833 2.1393 8 3.1", "wait 1100"})) return 1;
    int i = 0;
    auto handle = [&](int n) {
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < n; ++k, ++i) {
            d.command(QString("fix %1 %2 10 2.5")
                          .arg(41.3833 + 0.0001 * (i % 3), 0, 'f', 7)
                          .arg(2.1393 + 0.0001 * (i % 2), 0, 'f', 7));
            d.runtime().runtime().tweens().step(d.runtime().scheduler().now());
        }
        return double(t.nsecsElapsed()) / 1e6 / n;
    };
    handle(100);
    const double early = handle(300);
    handle(crumbs);
    const double late = handle(300);
    if (!run(d, {"expect-text leftLevel_txt \"LEVEL 1\""})) return 1;
    std::printf("%-28s %7.3f ms per fix early, %7.3f ms late (after %d breadcrumbs): late/early %.2f\n",
                "fix handling, long level 1", early, late, crumbs, late / early);
    return 0;
}

// Real time the driver takes for `fixes` fixes in level 5, one every `everyMs` of virtual time.
double levelFiveRun(int fixes, int everyMs) {
    GameDriver d;
    if (!run(d, kSignInAndPlay)) return -1;
    double lat = 41.3836;
    for (int i = 0; i < 200; ++i) {
        auto* levels = dynamic_cast<qv::TextField*>(d.find("leftLevel_txt"));
        if (levels && levels->text() == "LEVEL 5") break;
        fixCost(d, lat, 0.0005, 1, 4000);
    }
    if (!run(d, {"expect-text leftLevel_txt \"LEVEL 5\"", "wait 4000", "idle"})) return -1;
    QElapsedTimer t;
    t.start();
    fixCost(d, lat, 0.00001, fixes, everyMs);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!run(d, {"expect-text leftLevel_txt \"LEVEL 5\""})) return -1;
    return ms;
}

// A whole level's cost in the driver grows with its length, not with its square.
int growth() {
    const int base = 150;
    const double shortRun = levelFiveRun(base, 600);
    const double longRun = levelFiveRun(base * 16, 600);
    if (shortRun <= 0 || longRun <= 0) return 1;
    std::printf("%-28s %d fixes %8.1f ms, %d fixes %8.1f ms\n", "level 5 in the driver", base, shortRun, base * 16,
                longRun);
    std::printf("driver growth x16: %.1f\n", longRun / shortRun);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    int frames = 200, crumbs = 1200;
    for (const QString& a : app.arguments().mid(1)) {
        if (a.startsWith("--frames=")) frames = std::max(1, a.mid(9).toInt());
        if (a.startsWith("--crumbs=")) crumbs = std::max(10, a.mid(9).toInt());
        if (a == "--fix-ratio") return fixRatio(12000);
        if (a.startsWith("--fix-ratio=")) return fixRatio(std::max(10, a.mid(12).toInt()));
        if (a == "--growth") return growth();
    }
    // The reference is measured before and after the screens; the lower figure counts (a busy
    // machine only ever makes it slower).
    const double fillBefore = fullFrameFill();
    GameDriver d;
    if (!run(d, {"local-service", "local-tiles", "start", "tap skip_btn", "wait 1000"})) return 1;
    report(d, "title", frames);

    if (!run(d, {"tap start_btn", "tap txt_username", "type txt_username demo@quorvel.test", "tap txt_password",
                 "type txt_password demo1234", "tap loginScreenLogin_btn", "idle", "expect-visible playerMenuScreen_mc",
                 "wait 3000", "idle"}))
        return 1;
    report(d, "player menu + top list", frames);

    // GPS test, then levels 1 to 4 quickly, then a long level 5 with many breadcrumbs.
    if (!run(d, {"tap play_btn", "fixes 41.3833 2.1393 8 3.1 0.00003 0 10 1000", "idle", "idle"})) return 1;
    // Levels 1 to 4 at 55 m a fix, until the fourth is done.
    double lat = 41.3836;
    for (int i = 0; i < 200; ++i) {
        auto* levels = dynamic_cast<qv::TextField*>(d.find("leftLevel_txt"));
        if (levels && levels->text() == "LEVEL 5") break;
        fixCost(d, lat, 0.0005, 1, 4000);
    }
    if (!run(d, {"expect-text leftLevel_txt \"LEVEL 5\"", "wait 4000", "idle"})) return 1;
    // Level 5 is 2400 m; 1.1 m a fix keeps the runner inside it for a long run.
    const double step = 0.00001;
    const int every = std::max(1, int(1800000 / (crumbs + 200)));
    run(d, {"idle"});
    const double early = fixCost(d, lat, step, 50, every);
    report(d, "run, level 5 start", frames);
    fixCost(d, lat, step, crumbs - 100, every);
    const double late = fixCost(d, lat, step, 50, every);
    const Stats pass = timeRuns(frames, [&] { d.runtime().advance(33); });
    report(d, "run, many breadcrumbs", frames);
    std::printf("%-28s %7.3f ms per fix early, %7.3f ms per fix late (after %d fixes)\n", "fix handling", early, late,
                crumbs);
    std::printf("%-28s mean %7.3f ms  max %7.3f ms\n", "scheduler pass advance(33)", pass.mean, pass.max);

    if (!run(d, {"tap zoom_btn", "wait 1000", "idle"})) return 1;
    report(d, "run, zoomed on the star", frames);
    if (!run(d, {"tap zoom_btn", "wait 1000", "drag menuSlider_btn 240 300", "wait 600", "tap stopGame_btn", "idle",
                 "wait 8000", "idle"}))
        return 1;
    report(d, "result screen", frames);
    if (!run(d, {"expect-visible shareScreen_mc", "tap no_btn", "wait 1000", "idle", "wait 2000", "idle",
                 "expect-visible myRankScreen_mc"}))
        return 1;
    report(d, "rank screen", frames);
    printScreens(std::min(fillBefore, fullFrameFill()));
    return 0;
}
