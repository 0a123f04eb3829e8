// Runtime installation and the small always-present services.
#include "platform/runtime.h"

#include <QStringList>

#include "platform/app/app_control.h"
#include "platform/app/random_source.h"
#include "platform/app/settings.h"
#include "platform/app/trace.h"
#include "platform/display/stage.h"
#include "platform/location/location_source.h"
#include "platform/motion/tween.h"
#include "platform/net/http_client.h"
#include "platform/sound/sound_system.h"
#include "platform/storage/storage.h"
#include "platform/time/scheduler.h"
#include "platform/timeline/library.h"

namespace qv {

namespace {
// Holds the one runtime that qv::rt() hands out and carries it from set-up to teardown. The
// setters supply the backends, install() publishes the object and ties a new stage to the
// scheduler's frame tick, and shutdown() takes that stage apart again. The pointer does not own
// the runtime and stays null until an install() succeeds.
Runtime* g_current = nullptr;
}

Runtime::Runtime()
    : scheduler_(std::make_unique<Scheduler>()),
      tweens_(std::make_unique<TweenEngine>()),
      library_(std::make_unique<Library>()),
      settings_(std::make_unique<Settings>()) {}

Runtime::~Runtime() {
    shutdown();
    // Another runtime may have been installed since; its pointer must survive this destructor.
    if (g_current == this) g_current = nullptr;
}

Runtime& Runtime::current() {
    assert(g_current && "install a qv::Runtime first (main() or the test fixture)");
    return *g_current;
}

bool Runtime::installed() { return g_current != nullptr; }

QString Runtime::install() {
    QStringList missing;
    if (!sounds_) missing << "sounds";
    if (!http_) missing << "http";
    if (!location_) missing << "location";
    if (!storage_) missing << "storage";
    if (!secrets_) missing << "secrets";
    if (!app_) missing << "app";
    if (!random_) missing << "random";
    if (!trace_) missing << "trace";
    // All gaps are reported together: without http and trace the text ends in "http, trace", and
    // the current runtime stays as it was.
    if (!missing.isEmpty()) return "no backend installed for " + missing.join(", ");
    g_current = this;
    // Installing again keeps the existing stage and its handler; after shutdown() a fresh pair is
    // made.
    if (!stage_) {
        stage_ = std::make_shared<Stage>();
        scheduler_->setFrameHandler([this] {
            if (stage_) stage_->frame();
        });
    }
    return {};
}

void Runtime::shutdown() {
    if (!stage_) return;
    // Children go first, while every service they may call on the way out still exists.
    stage_->removeChildren();
    // Cleared before the passes below, so neither can tick a frame on a half-dismantled stage.
    scheduler_->setFrameHandler({});
    // Runs calls posted during the removal and releases retained objects while the stage still
    // exists. Inside a scheduler pass runPending() returns at once, so shutdown() belongs outside
    // one.
    scheduler_->runPending();
    stage_.reset();
    // A second pass handles whatever the stage's own destruction posted or retained.
    scheduler_->runPending();
}

void Runtime::setLibrary(std::unique_ptr<Library> v) { library_ = std::move(v); }
void Runtime::setSounds(std::unique_ptr<SoundSystem> v) { sounds_ = std::move(v); }
void Runtime::setHttp(std::unique_ptr<HttpClient> v) { http_ = std::move(v); }
void Runtime::setLocation(std::unique_ptr<LocationProvider> v) { location_ = std::move(v); }
void Runtime::setStorage(std::unique_ptr<KeyValueStorage> v) { storage_ = std::move(v); }
void Runtime::setSecrets(std::unique_ptr<SecretStorage> v) { secrets_ = std::move(v); }
void Runtime::setApp(std::unique_ptr<AppControl> v) { app_ = std::move(v); }
void Runtime::setRandom(std::unique_ptr<RandomSource> v) { random_ = std::move(v); }
void Runtime::setSettings(std::unique_ptr<Settings> v) { settings_ = std::move(v); }
void Runtime::setTrace(std::unique_ptr<Trace> v) { trace_ = std::move(v); }

}  // namespace qv
