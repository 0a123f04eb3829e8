#pragma once
// Keeps a desktop's screen saver and screen blanking off through the freedesktop screen-saver
// service on the session bus (org.freedesktop.ScreenSaver), for as long as this object lives.

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>

class QDBusPendingCallWatcher;

namespace qv {

class ScreenSaverInhibitor {
public:
    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

    explicit ScreenSaverInhibitor(QDBusConnection bus = QDBusConnection::sessionBus());
    ~ScreenSaverInhibitor();  // lets the screen saver back on
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    // Asks the service, without waiting for it; the answer comes on the event loop. Without a
    // bus or a service this traces why and nothing else happens.
    void inhibit(const QString& application, const QString& reason);
    // The service granted the inhibition and it is held.
    bool active() const { return cookie_.has_value(); }

private:
    QDBusConnection bus_;
    std::unique_ptr<QDBusPendingCallWatcher> pending_;
    std::optional<uint> cookie_;
};

}  // namespace qv
