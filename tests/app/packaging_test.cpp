// What the app is installed and packaged with: the desktop entry and icon, the install rules,
// and the phone package's manifest.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Checks the packaging files by using them: the desktop entry is read as an INI file, the icon is
// drawn, the install rules run into a temporary folder and the phone manifest is parsed. The tests
// share only this path into the source tree. The install test also needs cmake on the path and a
// finished build.
const QString kPackaging = QV_SOURCE_DIR "/packaging/";

TEST(Packaging, DesktopEntryStartsTheInstalledProgramWithItsIcon) {
    QSettings entry(kPackaging + "quorvel.desktop", QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    EXPECT_EQ(entry.value("Name").toString(), "Quorvel");
    EXPECT_EQ(entry.value("Exec").toString(), "quorvel");
    EXPECT_EQ(entry.value("Icon").toString(), "quorvel");
    EXPECT_EQ(entry.value("Terminal").toString(), "false");

    QSvgRenderer icon(kPackaging + "quorvel.svg");
    ASSERT_TRUE(icon.isValid());
    EXPECT_EQ(icon.defaultSize(), QSize(256, 256));
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this the corner check below would read whatever
    // was in memory.
    img.fill(Qt::transparent);
    QPainter p(&img);
    icon.render(&p);
    p.end();
    EXPECT_EQ(qAlpha(img.pixel(32, 32)), 255) << "the icon's middle is drawn";
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "its corners are rounded off";
}

TEST(Packaging, InstallPutsTheProgramEntryAndIconWhereADesktopLooks) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // Installs from the folder of the test program, which therefore has to be the top of the build
    // tree. The temporary prefix keeps the system untouched and is deleted with its object.
    install.start("cmake", {"--install", QCoreApplication::applicationDirPath(), "--prefix", prefix.path()});
    // Also false when cmake cannot be started at all.
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(prefix.path() + "/bin/quorvel").isExecutable());
    EXPECT_TRUE(QFileInfo::exists(prefix.path() + "/share/applications/quorvel.desktop"));
    EXPECT_TRUE(QFileInfo::exists(prefix.path() + "/share/icons/hicolor/scalable/apps/quorvel.svg"));
}

TEST(Packaging, PhoneManifestAsksForTheLocationAndLaunchesTheGame) {
    QFile f(kPackaging + "android/AndroidManifest.xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QStringList permissions;
    QString package, orientation;
    bool launcher = false;
    while (!xml.atEnd()) {
        // End tags and text are passed over, so each element counts once.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto attr = [&](const char* name) {
            // Looks the name up as written, prefix included, so the manifest has to use "android:"
            // itself.
            return xml.attributes().value("android:" + QString(name)).toString();
        };
        if (xml.name() == QLatin1String("manifest")) package = xml.attributes().value("package").toString();
        if (xml.name() == QLatin1String("uses-permission")) permissions << attr("name");
        // With several activities the last one decides, while a launcher category found anywhere
        // is kept.
        if (xml.name() == QLatin1String("activity")) orientation = attr("screenOrientation");
        if (xml.name() == QLatin1String("category"))
            launcher = launcher || attr("name") == "android.intent.category.LAUNCHER";
    }
    // atEnd() is also true after a parse error, so a broken manifest ends the loop too and is told
    // apart here.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(package, "game.quorvel");  // the store page the game links to
    EXPECT_TRUE(permissions.contains("android.permission.ACCESS_FINE_LOCATION"));
    EXPECT_TRUE(permissions.contains("android.permission.INTERNET"));
    EXPECT_EQ(orientation, "portrait");  // the stage is 480 x 800
    EXPECT_TRUE(launcher);
}

}  // namespace
