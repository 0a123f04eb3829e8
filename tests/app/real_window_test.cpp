// The real quorvel program in a real X window (Xvfb), against the local game service and tile
// server: what the window itself shows must follow the game. The title intro moves, START opens
// the login window and a login typed and clicked through reaches the player menu.
//
// What the window should show is rendered by the headless driver from the same state; regions
// of named objects are compared, so a layout change in the art moves the test along with it.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "platform/display/display_object.h"
#include "platform/display/stage.h"
#include "tools/lib/game_driver.h"
#include "tools/lib/x_session.h"

namespace {

using quorvel::dev::meanDifference;
using quorvel::dev::pollFor;

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (tools/install_deps.sh installs it)";
        ASSERT_TRUE(QFileInfo(quorvel::dev::XSession::program("quorvel")).isExecutable());
        ASSERT_TRUE(x_.start()) << qPrintable(x_.error());
    }

    void TearDown() override {
        if (HasFailure() && !last_.isNull()) {
            const QString path = QDir::current().absoluteFilePath("real_window_failure.png");
            last_.save(path);
            std::fprintf(stderr, "last window capture: %s\n", qPrintable(path));
        }
    }

    void startApp(const QStringList& extra = {}) {
        ASSERT_TRUE(x_.launchGame("nmea:" QV_SOURCE_DIR "/tests/data/straight_run.nmea", extra))
            << qPrintable(x_.error());
    }

    QImage capture() {
        QImage img = x_.capture();
        if (!img.isNull()) last_ = img;
        return img;
    }

    void click(QPointF stagePoint) { ASSERT_TRUE(x_.click(stagePoint)); }
    void type(const QString& text) { x_.type(text); }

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

    quorvel::dev::XSession x_;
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
    EXPECT_EQ(x_.app().state(), QProcess::Running);
}

}  // namespace
