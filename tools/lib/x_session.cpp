// The real program in a private X display with the local services.
#include "tools/lib/x_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <algorithm>
#include <cstdlib>

#include "platform/display/stage.h"

namespace quorvel::dev {

namespace {

// Runs the game as child processes on a display of its own and steers it through command-line X
// tools. start() brings up Xvfb first, since the number it prints becomes the DISPLAY of what
// launch() and tool() run later, then the two servers, whose printed lines give the addresses
// launchGame() passes on. launch() stores the id of the window it finds, and capture(), click()
// and type() work on that id, so they need a successful launch first. Steps that fail through
// failed() leave their reason in error_.
constexpr int kStageW = qv::Stage::kWidth;
constexpr int kStageH = qv::Stage::kHeight;

// Reads lines from a process until one starts with `prefix`.
QString waitForLine(QProcess& p, const QString& prefix, int timeoutMs) {
    // Output piles up in `seen` and is split afresh each round, so a prefix cut in two by separate
    // reads is still found. The 200 ms wait keeps the deadline and the process state checked while
    // nothing is printed.
    QElapsedTimer t;
    t.start();
    QByteArray seen;
    while (t.elapsed() < timeoutMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(200);
        seen += p.readAllStandardOutput();
        for (const QByteArray& line : seen.split('\n'))
            if (line.startsWith(prefix.toUtf8())) return QString::fromUtf8(line).trimmed();
    }
    return {};
}

void stopProcess(QProcess& p) {
    // A process that was never started also counts as NotRunning, so the destructor can call this
    // for all four, even after a start() that failed early.
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// Where the stage lies in a capture of the whole window.
QRect stageIn(QSize window) {
    // The smaller ratio makes the whole stage fit. A window twice the stage's width but of equal
    // height gives s = 1 and a margin of half a stage width on either side.
    const double s = std::min(window.width() / double(kStageW), window.height() / double(kStageH));
    return QRect(int((window.width() - kStageW * s) / 2), int((window.height() - kStageH * s) / 2), int(kStageW * s),
                 int(kStageH * s));
}

}  // namespace

// Blocks the thread without running an event loop, so `ready` must fetch process output itself, as
// startX() does. The check after the loop means `ready` is called at least once, even with a zero
// timeout.
bool pollFor(int timeoutMs, const std::function<bool()>& ready) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (ready()) return true;
        QThread::msleep(150);
    }
    return ready();
}

// Pixels are read as QRgb, so both images need a 32-bit format. With no overlap the result is 255,
// the largest difference. If one pixel of ten differs by 30 in red alone, the result is 30 / (3 *
// 10) = 1.
double meanDifference(const QImage& a, const QImage& b, QRect r) {
    r = r.intersected(a.rect()).intersected(b.rect());
    if (r.isEmpty()) return 255;
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                   std::abs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    return sum / (3.0 * r.width() * r.height());
}

XSession::XSession() = default;

// The display goes last, so the programs drawing on it are asked to quit while it still exists.
XSession::~XSession() {
    stopProcess(app_);
    stopProcess(service_);
    stopProcess(tiles_);
    stopProcess(x_);
}

QString XSession::program(const QString& name) { return QCoreApplication::applicationDirPath() + "/" + name; }

bool XSession::failed(const QString& why) {
    error_ = why;
    return false;
}

bool XSession::start() {
    if (!home_.isValid()) return failed("no temporary home folder");
    return startX() && startServers();
}

bool XSession::startX() {
    // -displayfd picks a free display and reports its number on our stdout.
    x_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "720x1000x24", "-nolisten", "tcp", "-noreset"});
    if (!x_.waitForStarted(10000)) return failed("Xvfb did not start");
    QByteArray out;
    // The newline shows that the number is complete; stopping at the first bytes could take "1"
    // for display "12".
    pollFor(20000, [&] {
        x_.waitForReadyRead(100);
        out += x_.readAllStandardOutput();
        return out.contains('\n');
    });
    const QString number = QString::fromUtf8(out).trimmed();
    if (number.isEmpty()) return failed("Xvfb reported no display");
    display_ = ":" + number;
    return true;
}

bool XSession::startServers() {
    tiles_.start(program("tile_server"), {"0"});
    const QString tileLine = waitForLine(tiles_, "mapTileAddress=", 20000);
    if (tileLine.isEmpty()) return failed("the tile server did not start");
    tileTemplate_ = tileLine.mid(QString("mapTileAddress=").size());
    // The game service takes a port of our choosing; one freed a moment ago may be taken
    // again by someone else, so a few tries.
    for (int attempt = 0; attempt < 5 && serviceAddress_.isEmpty(); ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return failed("no free port");
        const quint16 port = probe.serverPort();
        // The port must be released before the service can bind it.
        probe.close();
        service_.start(program("game_service"), {QString::number(port)});
        const QString line = waitForLine(service_, "Game service on ", 20000);
        if (!line.isEmpty()) serviceAddress_ = line.section(' ', 3, 3);
        else stopProcess(service_);
    }
    if (!serviceAddress_.startsWith("http://127.0.0.1:")) return failed("the game service did not start");
    return true;
}

bool XSession::launch(const QString& path, const QStringList& args, const QString& title) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home_.path());
    env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
    env.insert("XDG_DATA_HOME", home_.path() + "/data");
    env.insert("XDG_CACHE_HOME", home_.path() + "/cache");
    // Without a session bus of the caller's own, none is started on this display: its keyring
    // would open a password prompt over the window.
    if (!env.contains("DBUS_SESSION_BUS_ADDRESS")) env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    app_.setProcessEnvironment(env);
    app_.setWorkingDirectory(home_.path());  // no quorvel.settings there
    app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app_.start(path, args);
    if (!app_.waitForStarted(10000)) return failed("cannot start " + path);
    // While no window matches, the search yields no ids and polling goes on. The title is matched
    // as a pattern, anchored at both ends so that a longer title containing it does not count.
    const bool shown = pollFor(60000, [&] {
        const QStringList ids =
            QString::fromUtf8(tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}))
                .split('\n', Qt::SkipEmptyParts);
        if (!ids.isEmpty()) window_ = ids.first();
        return !window_.isEmpty();
    });
    return shown || failed("no " + title + " window appeared");
}

bool XSession::launchGame(const QString& locationSource, const QStringList& extra) {
    return launch(
        program("quorvel"),
        QStringList{"--serverBaseAddress=" + serviceAddress_, "--webSiteAddress=" + serviceAddress_,
                    "--mapTileAddress=" + tileTemplate_, "--mapTileCache=none", "--locationSource=" + locationSource} +
            extra,
        "Quorvel");
}

// Empty bytes stand for a failed start, a timeout, a non-zero exit or simply no output; callers
// cannot tell these apart.
QByteArray XSession::tool(const QString& name, const QStringList& args) {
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

QImage XSession::capture() {
    const QImage shot = QImage::fromData(tool("import", {"-window", window_, "png:-"}), "PNG");
    if (shot.isNull()) return {};
    QImage img = shot.copy(stageIn(shot.size())).convertToFormat(QImage::Format_RGB32);
    // Scaling to stage size lets stage coordinates index the pixels directly, whatever size the
    // window has.
    if (img.size() != QSize(kStageW, kStageH))
        img = img.scaled(kStageW, kStageH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

bool XSession::click(QPointF stagePoint) {
    // Only the window's size is needed, not its pixels.
    QSize size;
    for (const QString& line :
         QString::fromUtf8(tool("xdotool", {"getwindowgeometry", "--shell", window_})).split('\n')) {
        if (line.startsWith("WIDTH=")) size.setWidth(line.mid(6).toInt());
        if (line.startsWith("HEIGHT=")) size.setHeight(line.mid(7).toInt());
    }
    // A missing WIDTH or HEIGHT line leaves that side at -1, which counts as empty too.
    if (size.isEmpty()) return false;
    const QRect r = stageIn(size);
    const double s = r.width() / double(kStageW);
    // Coordinates are relative to the window, so the letterbox margin is added after scaling: with
    // s = 2 and a left margin of 50, stage x 10 lands at 70.
    tool("xdotool", {"mousemove", "--window", window_, QString::number(int(r.left() + stagePoint.x() * s)),
                     QString::number(int(r.top() + stagePoint.y() * s)), "click", "1"});
    return true;
}

void XSession::type(const QString& text) {
    // The typing call names no window and its keys go to whichever has the focus, so the focus is
    // set and waited for first.
    tool("xdotool", {"windowfocus", "--sync", window_});
    tool("xdotool", {"type", "--delay", "40", text});
}

}  // namespace quorvel::dev
