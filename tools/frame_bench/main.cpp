// Frame and fix-cost benchmark: plays the real game offscreen on virtual time and times stage
// renders on each screen, a scheduler pass mid-run and the handling of one fix early and late.
//   frame_bench [--frames=N] [--crumbs=N]
//   frame_bench --fix-ratio[=N]   only the cost of a fix after N (12000) breadcrumbs in level 1
//                                 against one early in it, as a ratio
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
#include "tools/lib/game_driver.h"

namespace {

using quorvel::dev::GameDriver;

struct Stats {
    double mean = 0, max = 0;
};

template <class Fn> Stats timeRuns(int n, Fn fn) {
    Stats s;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        total += ms;
        s.max = std::max(s.max, ms);
    }
    s.mean = total / std::max(1, n);
    return s;
}

// Draws the stage the way the window does (antialiased, smooth bitmaps) into one reused image.
Stats timeFrames(GameDriver& d, int n) {
    QImage img(qv::Stage::kWidth, qv::Stage::kHeight, QImage::Format_ARGB32_Premultiplied);
    return timeRuns(n, [&] {
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        qv::Renderer::drawStage(p, d.runtime().stage(), QTransform());
    });
}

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
    const Stats s = timeFrames(d, frames);
    const Stats r = timeRuns(frames / 4 + 1, [&] { (void)d.runtime().renderStage(); });
    std::printf("%-28s render mean %7.3f ms  max %7.3f ms   (renderStage mean %7.3f)  objects %d\n", screen, s.mean,
                s.max, r.mean, countObjects(d.runtime().stage()));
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

const QStringList kSignInAndPlay = {
    "local-service", "local-tiles", "start", "tap skip_btn", "tap start_btn", "tap txt_username",
    "type txt_username demo@quorvel.test", "tap txt_password", "type txt_password demo1234",
    "tap loginScreenLogin_btn", "idle", "tap play_btn", "fixes 41.3833 2.1393 8 3.1 0.00003 0 10 1000", "idle"};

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
            d.command(QString("fix %1 %2 10 2.5").arg(41.3833 + 0.0001 * (i % 3), 0, 'f', 7).arg(2.1393 + 0.0001 * (i % 2), 0, 'f', 7));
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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    int frames = 200, crumbs = 1200;
    for (const QString& a : app.arguments().mid(1)) {
        if (a.startsWith("--frames=")) frames = std::max(1, a.mid(9).toInt());
        if (a.startsWith("--crumbs=")) crumbs = std::max(10, a.mid(9).toInt());
        if (a == "--fix-ratio") return fixRatio(12000);
        if (a.startsWith("--fix-ratio=")) return fixRatio(std::max(10, a.mid(12).toInt()));
    }
    GameDriver d;
    if (!run(d, {"local-service", "local-tiles", "start", "tap skip_btn", "wait 1000"})) return 1;
    report(d, "title", frames);

    if (!run(d, {"tap start_btn", "tap txt_username", "type txt_username demo@quorvel.test", "tap txt_password",
                 "type txt_password demo1234", "tap loginScreenLogin_btn", "idle", "expect-visible playerMenuScreen_mc",
                 "wait 3000", "idle"}))
        return 1;
    report(d, "player menu + top list", frames);

    // GPS test, then levels 1 to 4 quickly, then a long level 5 with many breadcrumbs.
    if (!run(d, {"tap play_btn", "fixes 41.3833 2.1393 8 3.1 0.00003 0 10 1000", "idle",
                 "idle"}))
        return 1;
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
    if (!run(d, {"tap zoom_btn", "wait 1000", "drag menuSlider_btn 240 300", "wait 600", "tap stopGame_btn", "idle", "wait 8000", "idle"})) return 1;
    report(d, "result screen", frames);
    if (!run(d, {"expect-visible shareScreen_mc", "tap no_btn", "wait 1000", "idle", "wait 2000", "idle",
                 "expect-visible myRankScreen_mc"}))
        return 1;
    report(d, "rank screen", frames);
    return 0;
}
