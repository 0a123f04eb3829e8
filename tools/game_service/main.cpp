// The local game service for local play: the demo account and players on 127.0.0.1.
//
//   game_service [PORT] [--expired] [--loose-forms] [--xml-error-page]      (default port 8642)
//
// The switches make it answer as other services do: every login "expired"; URL-encoded answers
// with stray "&", a lone "%" and a byte that is no UTF-8; top list and game history as a broken
// error page.
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

#include "tools/lib/demo_data.h"
#include "tools/lib/game_service.h"

namespace {
int usage() {
    std::fprintf(stderr, "usage: game_service [PORT] [--expired] [--loose-forms] [--xml-error-page]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    // The demo players' map pictures are drawn at start-up: fonts and painting, no window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quint16 port = 8642;
    bool portGiven = false;
    quorvel::dev::GameService::Quirks quirks;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == "--expired") {
            quirks.expireLogins = true;
        } else if (arg == "--loose-forms") {
            quirks.looseForms = true;
        } else if (arg == "--xml-error-page") {
            quirks.xmlErrorPage = true;
        } else if (arg.startsWith('-') || portGiven) {
            return usage();
        } else {
            bool ok = false;
            const uint p = arg.toUInt(&ok);
            if (!ok || p == 0 || p > 65535) {
                std::fprintf(stderr, "game_service: %s is no port number (1-65535)\n", qPrintable(arg));
                return 2;
            }
            port = quint16(p);
            portGiven = true;
        }
    }
    quorvel::dev::GameService service;
    quorvel::dev::seedDemoData(service);
    service.setQuirks(quirks);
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
    if (quirks.expireLogins) std::fprintf(stdout, "Every login is answered \"expired\"\n");
    if (quirks.looseForms)
        std::fprintf(stdout, "URL-encoded answers carry stray \"&\", a lone \"%%\" and a byte that is no UTF-8\n");
    if (quirks.xmlErrorPage) std::fprintf(stdout, "Top list and game history answer with a broken error page\n");
    std::fflush(stdout);
    return app.exec();
}
