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
    // The backends installed now; a test that installed a backend of another kind and then asks
    // for the recording one fails loudly instead of reaching a freed object.
    RecordingSoundSystem& sounds() { return installed<RecordingSoundSystem>(rt_.sounds(), "sounds"); }
    RecordingTrace& traces() { return installed<RecordingTrace>(rt_.trace(), "traces"); }
    RecordingAppControl& app() { return installed<RecordingAppControl>(rt_.app(), "app"); }
    MemoryStorage& storage() { return installed<MemoryStorage>(rt_.storage(), "storage"); }
    MemorySecretStorage& secrets() { return installed<MemorySecretStorage>(rt_.secrets(), "secrets"); }
    ScriptedRandom& random() { return installed<ScriptedRandom>(rt_.random(), "random"); }
    Settings& settings() { return rt_.settings(); }
    ScriptedLocationProvider& location() { return installed<ScriptedLocationProvider>(rt_.location(), "location"); }

    void advance(Millis ms) { rt_.scheduler().advance(ms); }
    // Runs the Qt event loop (real HTTP to local servers) while virtual time stands, until no
    // exchange (map tiles included) is pending and no deferred call is left, or timeoutMs of real time passed.
    bool waitNetworkIdle(int timeoutMs = 5000);
    // Processes Qt events for a short while (answers from local servers) and runs deferred calls.
    void pumpEvents(int realMs = 10);
    QImage renderStage();

private:
    template <class T, class Base> static T& installed(Base& b, const char* what) {
        T* t = dynamic_cast<T*>(&b);
        if (!t) qFatal("test runtime: the %s backend installed now is not the test one", what);
        return *t;
    }

    Runtime rt_;
};

// The assets folder the game's library loads from (the compiled-in resources).
QString assetsRoot();

}  // namespace qv
