// App control on a Qt application.
#include "platform/app/qt_app_control.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "platform/app/trace.h"

namespace qv {

void QtAppControl::keepAwake() {
    // Phones keep the screen on through the platform's window flag; a desktop has no such
    // switch for a plain window, so this is best effort.
    trace("keep awake");
}

void QtAppControl::quit() { QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection); }

void QtAppControl::openUrl(const QString& url, const QString& target) {
    (void)target;  // a desktop browser opens every address in a window of its own
    QDesktopServices::openUrl(QUrl(url));
}

}  // namespace qv
