// Qt sounds on a machine without an audio output: said once, and no effect complains per sound.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>

#include "platform/sound/qt_sound_system.h"
#include "platform/testing/test_runtime.h"

using namespace qv;

namespace {

// Plays effects with no audio device and checks that the runtime's trace mentions it once while Qt
// itself logs nothing about audio. A Qt message handler is a plain function that cannot capture,
// so the texts it collects live at namespace scope.
QStringList qtWarnings;
void recordWarnings(QtMsgType, const QMessageLogContext&, const QString& text) { qtWarnings << text; }

TEST(QtSoundSystem, WithoutAnOutputDeviceSaysSoOnceForTheWholeRun) {
    if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "this machine has an audio output";
    TestRuntime t;
    QtSoundSystem sounds;
    qtWarnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(recordWarnings);
    for (int round = 0; round < 3; ++round)
        for (const char* s : {"Beep1Sound", "Level1Sound", "StarSound", "WinSound"}) sounds.play(s);
    t.pumpEvents(50);
    sounds.stopAll();
    // The earlier handler goes back before the checks, after twelve plays that may leave one trace
    // line.
    qInstallMessageHandler(before);
    EXPECT_EQ(t.traces().lines.filter("without sound").size(), 1) << t.traces().lines.join("\n").toStdString();
    EXPECT_TRUE(qtWarnings.filter("audio", Qt::CaseInsensitive).isEmpty()) << qtWarnings.join("\n").toStdString();
}

}  // namespace
