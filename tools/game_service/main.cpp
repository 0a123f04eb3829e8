// The local game service for local play: the demo account and players on 127.0.0.1.
//
//   game_service [PORT]        (default 8642)
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

#include "tools/lib/demo_data.h"
#include "tools/lib/game_service.h"

int main(int argc, char** argv) {
    // The demo players' map pictures are drawn at start-up: fonts and painting, no window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    quint16 port = 8642;
    if (args.size() > 1 || (args.size() == 1 && (args[0] == "-h" || args[0] == "--help"))) {
        std::fprintf(stderr, "usage: game_service [PORT]\n");
        return 2;
    }
    if (args.size() == 1) {
        bool ok = false;
        const uint p = args[0].toUInt(&ok);
        if (!ok || p == 0 || p > 65535) {
            std::fprintf(stderr, "game_service: %s is no port number (1-65535)\n", qPrintable(args[0]));
            return 2;
        }
        port = quint16(p);
    }
    quorvel::dev::GameService service;
    quorvel::dev::seedDemoData(service);
    service.setLog([](const QString& line) {
        std::fprintf(stdout, "%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    if (!service.listen(port)) {
        std::fprintf(stderr, "game_service: cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    std::fprintf(stdout, "Game service on %s (serverBaseAddress)\n", qPrintable(service.baseAddress()));
    std::fprintf(stdout, "Demo login: %s / %s (player %s)\n", quorvel::dev::kDemoEmail, quorvel::dev::kDemoPassword,
                 quorvel::dev::kDemoName);
    std::fflush(stdout);
    return app.exec();
}
