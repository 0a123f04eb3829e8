// Idle cost benchmark: the real app in a real X window (Xvfb) with the local game service and
// tile server, its CPU use over a stretch of real time on the still title and the still player
// menu, against a bare Qt window with a 30 Hz timer measured in the same run (the floor any app
// that keeps a frame clock pays).
//   idle_bench [--seconds=N]          (tools/idle_bench.sh builds and runs it)
//   idle_bench --floor                the bare window itself
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRasterWindow>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "platform/display/stage.h"
#include "tools/lib/game_driver.h"
#include "tools/lib/x_session.h"

namespace {

using quorvel::dev::meanDifference;
using quorvel::dev::pollFor;
using quorvel::dev::XSession;

constexpr int kStageW = qv::Stage::kWidth;
constexpr int kStageH = qv::Stage::kHeight;

int floorWindow(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QRasterWindow window;
    window.setTitle("Quorvel floor");
    window.resize(kStageW, kStageH);
    window.show();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [] {});
    tick.start(1000 / 30);
    return app.exec();
}

// CPU time (user + system) a process has used so far, in seconds.
double cpuSeconds(qint64 pid) {
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Per cent of one core the process uses over `seconds` of real time.
double cpuPercent(const QProcess& p, int seconds) {
    const double before = cpuSeconds(p.processId());
    QElapsedTimer t;
    t.start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const double after = cpuSeconds(p.processId());
    if (before < 0 || after < 0) return -1;
    return 100.0 * (after - before) / (double(t.nsecsElapsed()) / 1e9);
}

// Where the login's fields and buttons lie, and what the player menu shows, from the headless
// driver playing the same steps.
struct Layout {
    QRect start, username, password, login, play;
    QImage menu;
};

Layout layoutFromDriver() {
    Layout l;
    quorvel::dev::GameDriver d;
    auto bounds = [&](const char* name) {
        qv::DisplayObject* o = d.find(name);
        return o ? o->boundsIn(&d.runtime().stage()).toAlignedRect() : QRect();
    };
    d.run({"local-service", "local-tiles", "start", "wait 8000"}, {});
    l.start = bounds("start_btn");
    d.run({"tap start_btn", "wait 2000"}, {});
    l.username = bounds("txt_username");
    l.password = bounds("txt_password");
    l.login = bounds("loginScreenLogin_btn");
    d.run({"tap txt_username", "type txt_username demo@quorvel.test", "tap txt_password", "type txt_password demo1234",
           "tap loginScreenLogin_btn", "idle", "wait 3000", "idle"},
          {});
    l.menu = d.runtime().renderStage().convertToFormat(QImage::Format_RGB32);
    l.play = bounds("play_btn");
    return l;
}

int bench(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int seconds = 20;
    for (const QString& a : app.arguments().mid(1))
        if (a.startsWith("--seconds=")) seconds = std::max(2, a.mid(10).toInt());
    for (const char* t : {"Xvfb", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(t).isEmpty()) {
            std::fprintf(stderr, "idle_bench: %s is not installed (tools/install_deps.sh installs it)\n", t);
            return 2;
        }
    }
    const Layout layout = layoutFromDriver();
    if (layout.play.isEmpty() || layout.start.isEmpty()) {
        std::fprintf(stderr, "idle_bench: the driver did not reach the player menu\n");
        return 1;
    }

    double floorPct = 0, titlePct = 0, menuPct = 0;
    {
        XSession s;
        if (!s.start() || !s.launch(QCoreApplication::applicationFilePath(), {"--floor"}, "Quorvel floor")) {
            std::fprintf(stderr, "idle_bench: %s\n", qPrintable(s.error()));
            return 1;
        }
        QThread::sleep(2);
        floorPct = cpuPercent(s.app(), seconds);
        std::printf("%-32s %6.2f %% of a core\n", "bare window, 30 Hz timer", floorPct);
    }
    {
        XSession s;
        // A recorded track without fixes: no position source runs while the game stands still.
        const QString noFixes = s.homePath() + "/no_fixes.nmea";
        QFile track(noFixes);
        if (!s.start() || !track.open(QIODevice::WriteOnly) || !s.launchGame("nmea:" + noFixes)) {
            std::fprintf(stderr, "idle_bench: %s\n", qPrintable(s.error()));
            return 1;
        }
        track.close();
        // The intro plays out and the title stands still.
        QThread::sleep(12);
        titlePct = cpuPercent(s.app(), seconds);
        std::printf("%-32s %6.2f %% of a core\n", "still title", titlePct);
        s.click(QRectF(layout.start).center());
        QThread::sleep(3);
        s.click(QRectF(layout.username).center());
        s.type("demo@quorvel.test");
        s.click(QRectF(layout.password).center());
        s.type("demo1234");
        s.click(QRectF(layout.login).center());
        const bool shown = pollFor(60000, [&] {
            const QImage now = s.capture();
            return !now.isNull() && meanDifference(now, layout.menu, layout.play) < 8;
        });
        if (!shown) {
            std::fprintf(stderr, "idle_bench: the window never showed the player menu\n");
            return 1;
        }
        // The standing and the top list slide in, then the menu stands still.
        QThread::sleep(6);
        menuPct = cpuPercent(s.app(), seconds);
        std::printf("%-32s %6.2f %% of a core\n", "still player menu", menuPct);
    }
    const double ratio = floorPct > 0 ? std::max(titlePct, menuPct) / floorPct : 0;
    std::printf("idle: title %.2f%% menu %.2f%% of a core = %.1f x timer floor\n", titlePct, menuPct, ratio);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--floor") return floorWindow(argc, argv);
    return bench(argc, argv);
}
