#pragma once
// A stand-in for the run screen in head-up tests: holds one piece on the stage and records what
// the piece asks of its holder.

#include <gtest/gtest.h>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>

#include "core/global_data.h"
#include "core/screen_host.h"
#include "platform/display/text_field.h"
#include "platform/runtime.h"
#include "platform/sound/sound_system.h"
#include "platform/testing/test_runtime.h"

// Readable failures for texts (one copy per test file).
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quorvel::testing {

class HudTestHolder : public qv::Sprite, public GpsTestHolder, public HudHolder {
public:
    // Like the run screen: the passed test is taken off the screen at once.
    void GPSReady() override {
        calls << "GPSReady";
        removeChildren();
    }
    // Like the end of a run: every sound stops before the result screen comes.
    void initGameOver(const QString& reason) override {
        calls << "initGameOver:" + reason;
        qv::rt().sounds().stopAll();
    }
    void disableStar() override {
        calls << "disableStar";
        if (onDisableStar) onDisableStar();
    }
    QStringList calls;
    std::function<void()> onDisableStar;
};

// A virtual-time runtime, a fresh shared record with a scripted GPS source, and a holder on stage.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalData::reset();
        GlobalData::geo = t.location().create();
        holder = std::make_shared<HudTestHolder>();
        t.stage().addChild(holder);
    }
    void TearDown() override { GlobalData::reset(); }

    template <class T> std::shared_ptr<T> hold() {
        auto piece = std::make_shared<T>();
        holder->addChild(piece);
        return piece;
    }
    qv::ScriptedLocationSource& gps() { return *t.location().source(); }
    static QString textOf(const qv::DisplayObject& o, const QString& name) {
        auto* field = o.child<qv::TextField>(name);
        return field ? field->text() : QString("<no %1>").arg(name);
    }

    qv::TestRuntime t;
    std::shared_ptr<HudTestHolder> holder;
};

}  // namespace quorvel::testing
