// The real quorvel program in a real X window (Xvfb), against the local game service and tile
// server: what the window itself shows must follow the game. The title intro moves, START opens
// the login window and a login typed and clicked through reaches the player menu.
//
// What the window should show is rendered by the headless driver from the same state; regions
// of named objects are compared, so a layout change in the art moves the test along with it.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

#include "platform/display/display_object.h"
#include "platform/display/stage.h"
#include "tools/lib/game_driver.h"

namespace {

constexpr int kStageW = qv::Stage::kWidth;
constexpr int kStageH = qv::Stage::kHeight;

// Polls until `ready` holds or `timeoutMs` of real time passed; generous on a busy machine.
template <class F>
bool pollFor(int timeoutMs, F ready) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (ready()) return true;
        QThread::msleep(150);
    }
    return ready();
}

QString programIn(const QString& name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// Reads lines from a process until one starts with `prefix`.
QString waitForLine(QProcess& p, const QString& prefix, int timeoutMs) {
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
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// Mean absolute difference per channel (0..255) of two same-sized images inside `r`.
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

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (tools/install_deps.sh installs it)";
        ASSERT_TRUE(QFileInfo(programIn("quorvel")).isExecutable());
        ASSERT_TRUE(home_.isValid());
        startX();
        startServers();
    }

    void TearDown() override {
        if (HasFailure() && !last_.isNull()) {
            const QString path = QDir::current().absoluteFilePath("real_window_failure.png");
            last_.save(path);
            std::fprintf(stderr, "last window capture: %s\n", qPrintable(path));
        }
        stopProcess(app_);
        stopProcess(service_);
        stopProcess(tiles_);
        stopProcess(x_);
    }

    void startX() {
        // -displayfd picks a free display and reports its number on our stdout.
        x_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "720x1000x24", "-nolisten", "tcp", "-noreset"});
        ASSERT_TRUE(x_.waitForStarted(10000));
        QByteArray out;
        pollFor(20000, [&] {
            x_.waitForReadyRead(100);
            out += x_.readAllStandardOutput();
            return out.contains('\n');
        });
        const QString number = QString::fromUtf8(out).trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb reported no display";
        display_ = ":" + number;
    }

    void startServers() {
        tiles_.start(programIn("tile_server"), {"0"});
        const QString tileLine = waitForLine(tiles_, "mapTileAddress=", 20000);
        ASSERT_FALSE(tileLine.isEmpty()) << "the tile server did not start";
        tileTemplate_ = tileLine.mid(QString("mapTileAddress=").size());
        // The game service takes a port of our choosing; one freed a moment ago may be taken
        // again by someone else, so a few tries.
        for (int attempt = 0; attempt < 5 && serviceAddress_.isEmpty(); ++attempt) {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 port = probe.serverPort();
            probe.close();
            service_.start(programIn("game_service"), {QString::number(port)});
            const QString line = waitForLine(service_, "Game service on ", 20000);
            if (!line.isEmpty()) serviceAddress_ = line.section(' ', 3, 3);
            else stopProcess(service_);
        }
        ASSERT_TRUE(serviceAddress_.startsWith("http://127.0.0.1:")) << qPrintable(serviceAddress_);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
        env.insert("XDG_DATA_HOME", home_.path() + "/data");
        env.insert("XDG_CACHE_HOME", home_.path() + "/cache");
        // Without a session bus of the test's own, none is started on the test's display: its
        // keyring would open a password prompt over the window.
        if (!env.contains("DBUS_SESSION_BUS_ADDRESS")) env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        return env;
    }

    void startApp(const QStringList& extra = {}) {
        app_.setProcessEnvironment(environment());
        app_.setWorkingDirectory(home_.path());  // no quorvel.settings there
        app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app_.start(programIn("quorvel"), QStringList{"--serverBaseAddress=" + serviceAddress_,
                                                     "--webSiteAddress=" + serviceAddress_,
                                                     "--mapTileAddress=" + tileTemplate_, "--mapTileCache=none",
                                                     "--locationSource=nmea:" QV_SOURCE_DIR "/tests/data/straight_run.nmea"} +
                                             extra);
        ASSERT_TRUE(app_.waitForStarted(10000));
        ASSERT_TRUE(pollFor(60000, [&] {
            const QStringList ids = QString::fromUtf8(tool("xdotool", {"search", "--onlyvisible", "--name", "^Quorvel$"}))
                                        .split('\n', Qt::SkipEmptyParts);
            if (!ids.isEmpty()) window_ = ids.first();
            return !window_.isEmpty();
        })) << "no Quorvel window appeared";
    }

    QByteArray tool(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(2000);
            return {};
        }
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
    }

    // The window's pixels with the stage cut out of the letterbox, at stage size.
    QImage capture() {
        QImage shot = QImage::fromData(tool("import", {"-window", window_, "png:-"}), "PNG");
        if (shot.isNull()) return {};
        const double s = std::min(shot.width() / double(kStageW), shot.height() / double(kStageH));
        const QRect stage(int((shot.width() - kStageW * s) / 2), int((shot.height() - kStageH * s) / 2),
                          int(kStageW * s), int(kStageH * s));
        QImage img = shot.copy(stage).convertToFormat(QImage::Format_RGB32);
        if (img.size() != QSize(kStageW, kStageH))
            img = img.scaled(kStageW, kStageH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        last_ = img;
        return img;
    }

    // Clicks at a stage point: the window is the stage scaled to fit, centred.
    void click(QPointF stagePoint) {
        const QImage shot = QImage::fromData(tool("import", {"-window", window_, "png:-"}), "PNG");
        ASSERT_FALSE(shot.isNull());
        const double s = std::min(shot.width() / double(kStageW), shot.height() / double(kStageH));
        const int x = int((shot.width() - kStageW * s) / 2 + stagePoint.x() * s);
        const int y = int((shot.height() - kStageH * s) / 2 + stagePoint.y() * s);
        tool("xdotool", {"mousemove", "--window", window_, QString::number(x), QString::number(y), "click", "1"});
    }

    void type(const QString& text) {
        tool("xdotool", {"windowfocus", "--sync", window_});
        tool("xdotool", {"type", "--delay", "40", text});
    }

    // Waits until the window shows `want` inside `region` (stage pixels); returns the last
    // difference seen.
    double waitToShow(const QImage& want, QRect region, int timeoutMs) {
        double diff = 255;
        pollFor(timeoutMs, [&] {
            const QImage now = capture();
            if (!now.isNull()) diff = meanDifference(now, want, region);
            return diff < kSame;
        });
        return diff;
    }

    // Under this mean difference two renders of a region count as the same picture.
    static constexpr double kSame = 8;
    // Over this one they are plainly different pictures.
    static constexpr double kDifferent = 30;

    QTemporaryDir home_;
    QProcess x_, tiles_, service_, app_;
    QString display_, tileTemplate_, serviceAddress_, window_;
    QImage last_;
};

// What the game shows at each step, rendered headless from the same state, with the regions of
// the named objects the test looks at and clicks.
struct Expected {
    QImage title, login, typed, menu;
    QRect start, username, loginButton, password, play, welcome;
};

Expected renderExpected() {
    Expected e;
    quorvel::dev::GameDriver d;
    auto bounds = [&](const char* name) {
        qv::DisplayObject* o = d.find(name);
        return o ? o->boundsIn(&d.runtime().stage()).toAlignedRect() : QRect();
    };
    auto run = [&](const QStringList& lines) {
        const bool ok = d.run(lines, {});
        EXPECT_TRUE(ok) << d.lastError().toStdString();
    };
    run({"local-service", "local-tiles", "start", "wait 8000"});
    e.title = d.runtime().renderStage().convertToFormat(QImage::Format_RGB32);
    e.start = bounds("start_btn");
    run({"tap start_btn", "wait 2000"});
    e.login = d.runtime().renderStage().convertToFormat(QImage::Format_RGB32);
    e.username = bounds("txt_username");
    e.password = bounds("txt_password");
    e.loginButton = bounds("loginScreenLogin_btn");
    run({"tap txt_username", "type txt_username demo@quorvel.test", "tap txt_password", "type txt_password demo1234",
         "wait 100"});
    e.typed = d.runtime().renderStage().convertToFormat(QImage::Format_RGB32);
    run({"tap loginScreenLogin_btn", "idle", "wait 3000", "idle"});
    e.menu = d.runtime().renderStage().convertToFormat(QImage::Format_RGB32);
    e.play = bounds("play_btn");
    e.welcome = bounds("welcome_txt");
    return e;
}

TEST_F(RealWindow, FollowsTheGameFromTheTitleIntroThroughLoginToThePlayerMenu) {
    const Expected e = renderExpected();
    for (QRect r : {e.start, e.username, e.password, e.loginButton, e.play, e.welcome}) ASSERT_FALSE(r.isEmpty());
    // The regions tell the screens apart, or matching them would prove nothing.
    ASSERT_GT(meanDifference(e.title, e.login, e.username), kDifferent);
    ASSERT_GT(meanDifference(e.login, e.typed, e.username), kDifferent / 3);
    ASSERT_GT(meanDifference(e.login, e.menu, e.play), kDifferent);

    startApp();

    // The intro plays: the window's picture changes from one capture to the next.
    int changes = 0;
    QImage previous = capture();
    pollFor(20000, [&] {
        const QImage now = capture();
        if (!now.isNull() && !previous.isNull() && meanDifference(now, previous, now.rect()) > 0.2) ++changes;
        if (!now.isNull()) previous = now;
        return changes >= 3;
    });
    ASSERT_GE(changes, 3) << "the title intro stands still in the window";

    // The intro settles on the title with its START button.
    ASSERT_LT(waitToShow(e.title, e.start, 60000), kSame) << "the window never showed the START button";
    click(QRectF(e.start).center());
    ASSERT_LT(waitToShow(e.login, e.username, 30000), kSame) << "a click on START did not show the login window";
    EXPECT_LT(waitToShow(e.login, e.loginButton, 10000), kSame);

    click(QRectF(e.username).center());
    type("demo@quorvel.test");
    click(QRectF(e.password).center());
    type("demo1234");
    ASSERT_LT(waitToShow(e.typed, e.username, 20000), kSame) << "the typed e-mail address is not shown";
    EXPECT_LT(waitToShow(e.typed, e.password, 20000), kSame) << "the typed password is not shown as dots";

    click(QRectF(e.loginButton).center());
    EXPECT_LT(waitToShow(e.menu, e.play, 60000), kSame) << "the login did not reach the player menu";
    EXPECT_LT(waitToShow(e.menu, e.welcome, 10000), kSame) << "the player menu's greeting is not shown";
    EXPECT_EQ(app_.state(), QProcess::Running);
}

}  // namespace
