// Demo players and games for the local game service.
#include "tools/lib/demo_data.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include "tools/lib/game_service.h"

namespace quorvel::dev {

QByteArray demoMapPicture(int seed) {
    QImage img(480, 480, QImage::Format_RGB32);
    const QColor ground = QColor::fromHsv((seed * 47) % 360, 60, 210);
    const QColor road(250, 250, 245);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const bool onRoad = (x + seed * 13) % 120 < 10 || (y + seed * 29) % 96 < 8;
            line[x] = (onRoad ? road : ground).rgb();
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 90);
    return bytes;
}

void seedDemoData(GameService& service) {
    const QString month = service.monthKey();
    const qint64 demo = service.addAccount(kDemoName, kDemoEmail, kDemoPassword);
    const char* names[] = {"SwiftFox", "TrailHawk", "NightOwl", "RiverRun", "StoneStep", "GreenMile",
                           "LoopQueen", "HillClimb", "CityDash", "ParkPacer", "FogRunner"};
    int seed = 0;
    auto addGame = [&](qint64 player, int day, qint64 score, int level, int stars) {
        ++seed;
        const QString key = QStringLiteral("17672256%1").arg(seed, 5, 10, QLatin1Char('0')) +
                            QStringLiteral("DemoMapPicture%1").arg(seed, 26, 10, QLatin1Char('x'));
        GameService::Game g;
        g.playerId = player;
        g.dateCreated = QStringLiteral("%1-%2 %3:%4:00")
                            .arg(month)
                            .arg(day, 2, 10, QLatin1Char('0'))
                            .arg(7 + seed % 12, 2, 10, QLatin1Char('0'))
                            .arg(seed % 60, 2, 10, QLatin1Char('0'));
        g.score = score;
        g.won = level >= 6;
        g.stars = stars;
        g.pictureKey = key;
        service.addGame(g);
        service.storePicture(key + QStringLiteral(".jpg"), demoMapPicture(seed));
    };
    addGame(demo, 1, 240, 3, 1);
    addGame(demo, 2, 1130, 4, 2);
    int i = 0;
    for (const char* n : names) {
        const qint64 id = service.addAccount(n, QStringLiteral("%1@quorvel.test").arg(QString::fromLatin1(n).toLower()),
                                             QStringLiteral("secret%1").arg(i));
        const int games = 1 + i % 3;
        for (int k = 0; k < games; ++k)
            addGame(id, 1 + (i + k) % 9, 80 + (i * 977 + k * 331) % 9000, 1 + (i + k) % 6, (i + k) % 6);
        ++i;
    }
}

}  // namespace quorvel::dev
