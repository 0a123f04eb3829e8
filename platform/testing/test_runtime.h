#pragma once
// A runtime on virtual time with deterministic backends and the Qt HTTP client (tests talk to
// local servers only), for tests and the headless driver.
//
//   qv::TestRuntime t;            // installs itself; the library is the game's own assets
//   t.advance(32 * 60 * 1000);    // every timer, tween and frame of 32 minutes, in order
//   t.sounds().events             // "play:Beep1Sound", "stopAll", ...

#include <QImage>
#include <QString>

#include "platform/app/settings.h"
#include "platform/display/stage.h"
#include "platform/runtime.h"
#include "platform/testing/memory_storage.h"
#include "platform/testing/recording_app_control.h"
#include "platform/testing/recording_sound_system.h"
#include "platform/testing/recording_trace.h"
#include "platform/testing/scripted_location_source.h"
#include "platform/testing/scripted_random.h"
#include "platform/time/scheduler.h"

namespace qv {

class TestRuntime {
public:
    struct Options {
        bool loadAssets = true;
        qint64 wallBase = 1767225600000;  // 2026-01-01 00:00:00 UTC
    };
    TestRuntime();
    explicit TestRuntime(Options o);
    ~TestRuntime();

    Runtime& runtime() { return rt_; }
    Scheduler& scheduler() { return rt_.scheduler(); }
    Stage& stage() { return rt_.stage(); }
    RecordingSoundSystem& sounds() { return *sounds_; }
    RecordingTrace& traces() { return *trace_; }
    RecordingAppControl& app() { return *app_; }
    MemoryStorage& storage() { return *storage_; }
    MemorySecretStorage& secrets() { return *secrets_; }
    ScriptedRandom& random() { return *random_; }
    Settings& settings() { return rt_.settings(); }
    ScriptedLocationProvider& location() { return *location_; }

    void advance(Millis ms) { rt_.scheduler().advance(ms); }
    // Runs the Qt event loop (real HTTP to local servers) while virtual time stands, until no
    // exchange (map tiles included) is pending and no deferred call is left, or timeoutMs of real time passed.
    bool waitNetworkIdle(int timeoutMs = 5000);
    // Processes Qt events for a short while (answers from local servers) and runs deferred calls.
    void pumpEvents(int realMs = 10);
    QImage renderStage();

private:
    Runtime rt_;
    RecordingSoundSystem* sounds_;
    RecordingTrace* trace_;
    RecordingAppControl* app_;
    MemoryStorage* storage_;
    MemorySecretStorage* secrets_;
    ScriptedRandom* random_;
    ScriptedLocationProvider* location_;
};

// The assets folder the game's library loads from (the compiled-in resources).
QString assetsRoot();

}  // namespace qv
