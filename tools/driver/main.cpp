// The headless driver: plays the real game offscreen on virtual time from a script.
//   driver SCRIPT [--settings=FILE] [--key=value ...]
#include <QGuiApplication>
#include <cstdio>

#include "platform/app/settings.h"
#include "tools/lib/game_driver.h"

int main(int argc, char** argv) {
    // QGuiApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before that. A non-empty value from the environment wins over offscreen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0].startsWith("--")) {
        std::fprintf(stderr, "usage: driver SCRIPT [--settings=FILE] [--key=value ...]\n");
        return 2;
    }
    quorvel::dev::GameDriver driver;
    // Everything after the script path goes to the settings before the script runs, so its first
    // command already sees them.
    if (const QString e = driver.runtime().settings().loadArguments(args.mid(1)); !e.isEmpty()) {
        std::fprintf(stderr, "driver: %s\n", qPrintable(e));
        return 2;
    }
    // Exit status 1 means runFile failed; 2 means the arguments were refused before it.
    const bool ok = driver.runFile(args[0], [](const QString& line) { std::printf("%s\n", qPrintable(line)); });
    if (!ok) {
        std::fprintf(stderr, "driver: %s\n", qPrintable(driver.lastError()));
        return 1;
    }
    std::printf("script passed\n");
    return 0;
}
