// App control on a Qt application.
#include "platform/app/qt_app_control.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#ifdef Q_OS_ANDROID
#include <QtCore/qcoreapplication_platform.h>
#include <QJniObject>
#else
#include "platform/app/screen_saver_inhibitor.h"
#endif

#include "platform/app/trace.h"

namespace qv {

void QtAppControl::keepAwake() {
    trace("keep awake");
    if (awake_) return;
#ifdef Q_OS_ANDROID
    // The activity's window keeps the screen on while it is shown (FLAG_KEEP_SCREEN_ON); window
    // flags are changed on Android's main thread.
    awake_ = std::make_shared<int>(0);
    QNativeInterface::QAndroidApplication::runOnAndroidMainThread([] {
        QJniObject activity(QNativeInterface::QAndroidApplication::context());
        if (!activity.isValid()) return;
        QJniObject window = activity.callObjectMethod("getWindow", "()Landroid/view/Window;");
        constexpr jint kFlagKeepScreenOn = 0x00000080;
        if (window.isValid()) window.callMethod<void>("addFlags", "(I)V", kFlagKeepScreenOn);
    });
#else
    auto inhibitor = std::make_shared<ScreenSaverInhibitor>();
    inhibitor->inhibit(QCoreApplication::applicationName(), "Keeps the screen on while the app runs");
    awake_ = inhibitor;
#endif
}

void QtAppControl::quit() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void QtAppControl::openUrl(const QString& url, const QString& target) {
    (void)target;  // a desktop browser opens every address in a window of its own
    QDesktopServices::openUrl(QUrl(url));
}

}  // namespace qv
