#pragma once
// The real quorvel program in a real X window: a private Xvfb display, the local game service
// and tile server as processes, and the X tools that click, type into and capture the window.
// Used by the real-window test and the idle benchmark.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace quorvel::dev {

class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Xvfb on a free display, then the tile server and the game service on 127.0.0.1; false
    // (with error()) when one of them does not start.
    bool start();
    // The programs next to this one (the build folder).
    static QString program(const QString& name);

    // Starts a program on the display with a home folder of its own and waits until a window
    // of that title shows.
    bool launch(const QString& path, const QStringList& args, const QString& title);
    // The game, against the session's services, with the given location source and more.
    bool launchGame(const QString& locationSource, const QStringList& extra = {});
    QProcess& app() { return app_; }

    QByteArray tool(const QString& program, const QStringList& args);
    // The window's pixels with the stage cut out of the letterbox, at stage size (null when
    // the capture failed).
    QImage capture();
    // Clicks at a stage point: the window is the stage scaled to fit, centred.
    bool click(QPointF stagePoint);
    void type(const QString& text);

    const QString& error() const { return error_; }
    QString homePath() const { return home_.path(); }

private:
    bool startX();
    bool startServers();
    bool failed(const QString& why);
    QTemporaryDir home_;
    QProcess x_, tiles_, service_, app_;
    QString display_, tileTemplate_, serviceAddress_, window_, error_;
};

// Polls until `ready` holds or `timeoutMs` of real time passed.
bool pollFor(int timeoutMs, const std::function<bool()>& ready);
// Mean absolute difference per channel (0..255) of two same-sized images inside `r`.
double meanDifference(const QImage& a, const QImage& b, QRect r);

}  // namespace quorvel::dev
