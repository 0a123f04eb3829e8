// Serves generated street-map tiles on 127.0.0.1 for local play and the headless driver.
//
//   tile_server [PORT] [--fail=Z/X/Y ...] [--debug]
// prints the tile address template to use as the setting mapTileAddress, then serves until killed.
// --debug prints each tile's z/x/y name and edge on it.
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "tools/lib/tile_server.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quint16 port = 8088;
    quorvel::LocalTileServer server;
    const QStringList args = app.arguments().mid(1);
    for (const QString& a : args) {
        if (a == "--debug") {
            server.setDebugLabels(true);
        } else if (a.startsWith("--fail=")) {
            const QStringList zxy = a.mid(7).split('/');
            if (zxy.size() != 3) {
                std::fprintf(stderr, "--fail wants Z/X/Y, e.g. --fail=17/66344/48905\n");
                return 2;
            }
            server.failTile(zxy[0].toInt(), zxy[1].toInt(), zxy[2].toInt());
        } else {
            bool ok = false;
            const uint p = a.toUInt(&ok);
            if (!ok || p > 65535) {
                std::fprintf(stderr, "usage: tile_server [PORT] [--fail=Z/X/Y ...] [--debug]\n");
                return 2;
            }
            port = quint16(p);
        }
    }
    if (!server.listen(port)) {
        std::fprintf(stderr, "port %u on 127.0.0.1 is taken\n", unsigned(port));
        return 1;
    }
    std::printf("mapTileAddress=%s\n", server.tileTemplate().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
