// The GPS signal test: three 3-second ticks over the accuracies of the fixes that came in.
#include "run/test_gps_controller.h"

#include <cmath>

#include "core/global_data.h"
#include "core/screen_host.h"
#include "platform/display/text_field.h"

namespace quorvel {

namespace {

// "Added" lines go under what the field already shows; "set" replaces it.
void addLine(qv::TextField* field, const QString& line) {
    if (!field) return;
    if (field->isHtml()) field->appendHtmlLine(line.toHtmlEscaped());
    else field->setText(field->text().isEmpty() ? line : field->text() + "\n" + line);
}

void setLine(qv::TextField* field, const QString& line) {
    if (field) field->setText(line);
}

// Enough fixes, and a mean good enough once rounded down to whole metres. Written so that a
// reading that is not a number (which makes the mean not a number) fails.
bool signalGoodEnough(const std::vector<double>& readings) {
    if (readings.size() < 2) return false;
    double sum = 0;
    for (double r : readings) sum += r;
    const double mean = sum / static_cast<double>(readings.size());
    return std::floor(mean) <= 100;
}

}  // namespace

TestGPSController::TestGPSController() {
    panel = std::make_shared<qv::MovieClip>("GPSSearchScreen");
    addChild(panel);
    if (auto* retry = panel->childByName("tryAgain_btn")) {
        retry->setVisible(false);
        // The button belongs to the panel, which a holder might keep after this test is gone.
        retry->setTapHandler([g = guard(), this] {
            if (!g.expired()) onTryGPSAgain();
        });
    }
    testTimer.setHandler([this] { testGPSData(); });
    start();
}

void TestGPSController::start() {
    if (started_) return;
    started_ = true;
    if (GlobalData::geo) {
        GlobalData::geo->restartRecording();  // a recorded track plays from its start for each run
        GlobalData::geo->setRequestedUpdateInterval(2000);
    }
    listen();
    testTimer.start();
}

void TestGPSController::listen() {
    if (fixes_.active() || !GlobalData::geo) return;
    fixes_ = GlobalData::geo->subscribe(
        [this](const qv::LocationFix& fix) { readingsArray.push_back(fix.horizontalAccuracy); });
}

void TestGPSController::stopListening() { fixes_.reset(); }

void TestGPSController::testGPSData() {
    ++testCounter;
    auto* signal = panel->child<qv::TextField>("signal_txt");
    if (testCounter == 1) {
        setLine(signal, "TEST #1: GPS SIGNAL");
        return;
    }
    if (testCounter == 2) {
        addLine(signal, "TEST #2: ACCURACY");
        return;
    }
    testTimer.stop();
    if (signalGoodEnough(readingsArray)) {
        setLine(signal, "GPS TEST OK!");
        if (GlobalData::geo) GlobalData::geo->setRequestedUpdateInterval(4000);
        stopListening();
        // The holder removes this panel at once; nothing of it is touched afterwards.
        if (auto* host = hostOf<GpsTestHolder>(this)) host->GPSReady();
        return;
    }
    setLine(signal, "GPS SIGNAL TOO LOW TO PLAY!");
    addLine(signal, "IS YOUR GPS ACTIVATED?");
    testCounter = 0;
    // Fixes keep coming in while the button waits; they count at the retry's decision.
    readingsArray.clear();
    if (auto* retry = panel->childByName("tryAgain_btn")) retry->setVisible(true);
}

void TestGPSController::onTryGPSAgain() {
    // A stopped test stays stopped, whatever its panel still shows.
    if (stopped_) return;
    auto* retry = panel->childByName("tryAgain_btn");
    if (!retry || !retry->visible()) return;
    retry->setVisible(false);
    setLine(panel->child<qv::TextField>("signal_txt"), "PLEASE WAIT...");
    testTimer.start();
}

void TestGPSController::stopGPSTest() {
    stopped_ = true;
    if (GlobalData::geo) GlobalData::geo->setRequestedUpdateInterval(4000);
    testTimer.stop();
    stopListening();
}

}  // namespace quorvel
