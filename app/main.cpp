// Quorvel: the app's entry point. Builds the Qt backends and shows the stage in a window.
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdio>

#include "app/app_setup.h"
#include "app/engine.h"
#include "core/global_data.h"
#include "platform/app/qt_app_control.h"
#include "platform/app/qt_driver.h"
#include "platform/app/random_source.h"
#include "platform/app/settings.h"
#include "platform/app/stage_window.h"
#include "platform/app/trace.h"
#include "platform/display/stage.h"
#include "platform/net/http_client_qt.h"
#include "platform/runtime.h"
#include "platform/sound/qt_sound_system.h"
#include "platform/storage/file_storage.h"
#include "platform/storage/keychain_storage.h"
#include "platform/timeline/library.h"

// Starts the app in a fixed order: settings, location source, backends, asset library, then the
// window and the event loop. Settings come in three layers, the defaults, an optional
// quorvel.settings file in the working directory and the command line, and are checked once all
// are loaded. A settings, location or install error exits with 2 and faulty assets with 3;
// otherwise the event loop's code is returned.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(quorvel::kGameName);
    QGuiApplication::setOrganizationName(quorvel::kGameName);
    QGuiApplication::setApplicationVersion(QUORVEL_VERSION);

    qv::Runtime runtime;
    auto settings = std::make_unique<qv::Settings>();
    quorvel::applyDefaultSettings(*settings);
    if (QFileInfo::exists("quorvel.settings")) {
        if (const QString e = settings->loadFile("quorvel.settings"); !e.isEmpty()) {
            std::fprintf(stderr, "quorvel: %s\n", qPrintable(e));
            return 2;
        }
    }
    // Loaded after the file so that arguments have the last word; mid(1) drops the program's own
    // name.
    if (const QString e = settings->loadArguments(app.arguments().mid(1)); !e.isEmpty()) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(e));
        return 2;
    }
    if (const QString e = quorvel::checkSettings(*settings); !e.isEmpty()) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(e));
        return 2;
    }
    QString locationError;
    auto location = quorvel::makeLocationProvider(*settings, &locationError);
    if (!location) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(locationError));
        return 2;
    }
    // Must follow makeLocationProvider, which reads the settings through this pointer.
    runtime.setSettings(std::move(settings));
    runtime.setLocation(std::move(location));
    runtime.setSounds(std::make_unique<qv::QtSoundSystem>());
    runtime.setApp(std::make_unique<qv::QtAppControl>());
    runtime.setHttp(std::make_unique<qv::QtHttpClient>());
    // Qt derives this folder from the organization and application names, so both have to be set
    // before this point.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    runtime.setStorage(std::make_unique<qv::FileStorage>(data));
    runtime.setSecrets(std::make_unique<qv::KeychainStorage>(quorvel::kGameName));
    runtime.setRandom(std::make_unique<qv::SystemRandom>());
    runtime.setTrace(std::make_unique<qv::StderrTrace>());
    if (const QString e = runtime.install(); !e.isEmpty()) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(e));
        return 2;
    }

    auto library = std::make_unique<qv::Library>();
    const QStringList faults = library->loadDirectory(":/assets");
    if (!faults.isEmpty()) {
        // Lists each fault before giving up, so one start shows them all.
        for (const QString& f : faults) std::fprintf(stderr, "quorvel: asset %s\n", qPrintable(f));
        return 3;
    }
    runtime.setLibrary(std::move(library));

    // The driver and window use the runtime's scheduler and stage; being declared after the
    // runtime, they are destroyed before it.
    qv::QtDriver driver(runtime.scheduler());
    qv::StageWindow window(runtime.stage(), quorvel::kGameName);
    driver.setRepaint([&window] { window.frameDone(); });
    // Engine's constructor calls qv::rt() and builds movie clips, so it has to come after
    // install() and setLibrary().
    runtime.stage().addChild(std::make_shared<quorvel::Engine>());
    window.show();
    const int code = app.exec();
    runtime.shutdown();
    // GlobalData's fields are static: without this the GPS source would outlive the runtime and
    // the Qt application.
    quorvel::GlobalData::reset();
    return code;
}
