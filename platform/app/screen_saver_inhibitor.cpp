// The freedesktop screen-saver inhibition over D-Bus.
#include "platform/app/screen_saver_inhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/app/trace.h"

namespace qv {

// Asks the desktop's screen-saver service over D-Bus to hold off, and withdraws the request at the
// end. inhibit() sends the call and returns; the reply handler keeps the cookie, which the
// destructor sends back with UnInhibit. Both run on the event loop's terms, with no blocking wait.
ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus) : bus_(std::move(bus)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    pending_.reset();  // an answer still on its way is not waited for
    if (!cookie_ || !bus_.isConnected()) return;
    QDBusMessage release = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
    release << *cookie_;
    bus_.send(release);
}

void ScreenSaverInhibitor::inhibit(const QString& application, const QString& reason) {
    // One request at a time: a second cookie would overwrite the first, which could then no longer
    // be given back. After an error both are empty, so a new call may ask again.
    if (cookie_ || pending_) return;
    if (!bus_.isConnected()) {
        trace("keep awake: no session bus, the screen saver stays as it is");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << application << reason;
    pending_ = std::make_unique<QDBusPendingCallWatcher>(bus_.asyncCall(call));
    // The watcher is also the connection's context, so destroying it drops the handler that uses
    // this object.
    QObject::connect(pending_.get(), &QDBusPendingCallWatcher::finished, pending_.get(),
                     [this](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<uint> reply = *w;
                         if (reply.isError()) {
                             trace("keep awake: no screen saver service (" + reply.error().name() + ")");
                         } else {
                             cookie_ = reply.value();
                             trace("keep awake: screen saver inhibited");
                         }
                         // Not deleted inside its own signal; it goes with the next call or with us.
                         pending_.release()->deleteLater();
                     });
}

}  // namespace qv
