// Idle cost benchmark: the real app in a real X window (Xvfb) with the local game service and
// tile server, its CPU use over a stretch of real time on the still title and the still player
// menu, against a bare Qt window with a 30 Hz timer measured in the same run (the floor any app
// that keeps a frame clock pays).
//   idle_bench [--seconds=N]          (tools/idle_bench.sh builds and runs it)
//   idle_bench --floor                the bare window itself
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRasterWindow>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

#include "platform/display/stage.h"
#include "tools/lib/game_driver.h"

namespace {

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

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// The first output line of a process that starts with `prefix` (empty after the time-out).
QString lineFrom(QProcess& p, const QString& prefix, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    QByteArray seen;
    while (t.elapsed() < timeoutMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(200);
        seen += p.readAllStandardOutput();
        for (const QByteArray& l : seen.split('\n'))
            if (l.startsWith(prefix.toUtf8())) return QString::fromUtf8(l).trimmed();
    }
    return {};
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

class Session {
public:
    bool start() {
        if (!home_.isValid()) return false;
        x_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "720x1000x24", "-nolisten", "tcp", "-noreset"});
        if (!x_.waitForStarted(10000)) return failed("Xvfb did not start");
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < 20000) {
            x_.waitForReadyRead(100);
            out += x_.readAllStandardOutput();
        }
        display_ = ":" + QString::fromUtf8(out).trimmed();
        if (display_ == ":") return failed("Xvfb reported no display");
        tiles_.start(program("tile_server"), {"0"});
        tileTemplate_ = lineFrom(tiles_, "mapTileAddress=", 20000).mid(15);
        if (tileTemplate_.isEmpty()) return failed("the tile server did not start");
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return failed("no free port");
        const quint16 port = probe.serverPort();
        probe.close();
        service_.start(program("game_service"), {QString::number(port)});
        service = lineFrom(service_, "Game service on ", 20000).section(' ', 3, 3);
        if (!service.startsWith("http://127.0.0.1:")) return failed("the game service did not start");
        return true;
    }
    ~Session() {
        stop(app);
        stop(service_);
        stop(tiles_);
        stop(x_);
    }

    // Starts a program in the session's display and waits for its window.
    bool launch(const QString& path, const QStringList& args, const QString& title) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
        env.insert("XDG_DATA_HOME", home_.path() + "/data");
        env.insert("XDG_CACHE_HOME", home_.path() + "/cache");
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(home_.path());
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(path, args);
        if (!app.waitForStarted(10000)) return failed("cannot start " + path);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            const QStringList ids = QString::fromUtf8(tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}))
                                        .split('\n', Qt::SkipEmptyParts);
            if (!ids.isEmpty()) {
                window_ = ids.first();
                return true;
            }
            QThread::msleep(200);
        }
        return failed("no window " + title + " appeared");
    }

    bool launchGame() {
        return launch(program("quorvel"),
                      {"--serverBaseAddress=" + service, "--webSiteAddress=" + service,
                       "--mapTileAddress=" + tileTemplate_, "--mapTileCache=none",
                       "--locationSource=nmea:" + noFixes()},
                      "Quorvel");
    }

    QByteArray tool(const QString& name, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        p.setProcessEnvironment(env);
        p.start(name, args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(2000);
            return {};
        }
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
    }

    // The window's stage, cut out of its letterbox at stage size.
    QImage capture(QRect* stageInWindow = nullptr) {
        const QImage shot = QImage::fromData(tool("import", {"-window", window_, "png:-"}), "PNG");
        if (shot.isNull()) return {};
        const double s = std::min(shot.width() / double(kStageW), shot.height() / double(kStageH));
        const QRect r(int((shot.width() - kStageW * s) / 2), int((shot.height() - kStageH * s) / 2), int(kStageW * s),
                      int(kStageH * s));
        if (stageInWindow) *stageInWindow = r;
        return shot.copy(r).scaled(kStageW, kStageH).convertToFormat(QImage::Format_RGB32);
    }

    void click(QPointF stagePoint) {
        QRect r;
        if (capture(&r).isNull()) return;
        const double s = r.width() / double(kStageW);
        tool("xdotool", {"mousemove", "--window", window_, QString::number(int(r.left() + stagePoint.x() * s)),
                         QString::number(int(r.top() + stagePoint.y() * s)), "click", "1"});
    }

    void type(const QString& text) {
        tool("xdotool", {"windowfocus", "--sync", window_});
        tool("xdotool", {"type", "--delay", "40", text});
    }

    QString error;
    QString service;
    QProcess app;

    // A recorded track without fixes: no position source runs while the game stands still.
    QString noFixes() {
        const QString path = home_.path() + "/no_fixes.nmea";
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.close();
        return path;
    }

private:
    static QString program(const QString& name) { return QCoreApplication::applicationDirPath() + "/" + name; }
    bool failed(const QString& why) {
        error = why;
        return false;
    }
    QTemporaryDir home_;
    QProcess x_, tiles_, service_;
    QString display_, tileTemplate_, window_;
};

double meanDifference(const QImage& a, const QImage& b, QRect r) {
    r = r.intersected(a.rect()).intersected(b.rect());
    if (r.isEmpty()) return 255;
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * r.width() * r.height());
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
        Session s;
        if (!s.start() || !s.launch(QCoreApplication::applicationFilePath(), {"--floor"}, "Quorvel floor")) {
            std::fprintf(stderr, "idle_bench: %s\n", qPrintable(s.error));
            return 1;
        }
        QThread::sleep(static_cast<unsigned long>(2));
        floorPct = cpuPercent(s.app, seconds);
        std::printf("%-32s %6.2f %% of a core\n", "bare window, 30 Hz timer", floorPct);
    }
    {
        Session s;
        if (!s.start() || !s.launchGame()) {
            std::fprintf(stderr, "idle_bench: %s\n", qPrintable(s.error));
            return 1;
        }
        // The intro plays out and the title stands still.
        QThread::sleep(static_cast<unsigned long>(12));
        titlePct = cpuPercent(s.app, seconds);
        std::printf("%-32s %6.2f %% of a core\n", "still title", titlePct);
        s.click(QRectF(layout.start).center());
        QThread::sleep(static_cast<unsigned long>(3));
        s.click(QRectF(layout.username).center());
        s.type("demo@quorvel.test");
        s.click(QRectF(layout.password).center());
        s.type("demo1234");
        s.click(QRectF(layout.login).center());
        QElapsedTimer t;
        t.start();
        bool shown = false;
        while (!shown && t.elapsed() < 60000) {
            const QImage now = s.capture();
            shown = !now.isNull() && meanDifference(now, layout.menu, layout.play) < 8;
            if (!shown) QThread::msleep(300);
        }
        if (!shown) {
            std::fprintf(stderr, "idle_bench: the window never showed the player menu\n");
            return 1;
        }
        // The standing and the top list slide in, then the menu stands still.
        QThread::sleep(static_cast<unsigned long>(6));
        menuPct = cpuPercent(s.app, seconds);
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
