#pragma once
// The platform services the game talks to, installed once by the app or by a test fixture.
//
// Game code reaches them through qv::rt(). Nothing here is created behind the caller's back:
// main() installs the Qt backends, tests install deterministic ones (platform/testing/), and
// install() refuses a runtime that lacks one.

#include <QString>
#include <cassert>
#include <memory>

namespace qv {

class Scheduler;
class TweenEngine;
class Stage;
class Library;
class SoundSystem;
class HttpClient;
class LocationProvider;
class KeyValueStorage;
class SecretStorage;
class AppControl;
class RandomSource;
class Settings;
class Trace;

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static bool installed();

    Scheduler& scheduler() { return *scheduler_; }
    TweenEngine& tweens() { return *tweens_; }
    Stage& stage() { return *stage_; }
    Library& library() { return *library_; }
    SoundSystem& sounds() { return *sounds_; }
    HttpClient& http() { return *http_; }
    LocationProvider& location() { return *location_; }
    KeyValueStorage& storage() { return *storage_; }
    SecretStorage& secrets() { return *secrets_; }
    AppControl& app() { return *app_; }
    RandomSource& random() { return *random_; }
    Settings& settings() { return *settings_; }
    Trace& trace() { return *trace_; }

    // Backends are set before install(); the scheduler, tweens and stage are always made here,
    // the library and the settings start empty.
    void setLibrary(std::unique_ptr<Library> v);
    void setSounds(std::unique_ptr<SoundSystem> v);
    void setHttp(std::unique_ptr<HttpClient> v);
    void setLocation(std::unique_ptr<LocationProvider> v);
    void setStorage(std::unique_ptr<KeyValueStorage> v);
    void setSecrets(std::unique_ptr<SecretStorage> v);
    void setApp(std::unique_ptr<AppControl> v);
    void setRandom(std::unique_ptr<RandomSource> v);
    void setSettings(std::unique_ptr<Settings> v);
    void setTrace(std::unique_ptr<Trace> v);

    // Makes this runtime the current one; the destructor uninstalls it. Refuses, naming them,
    // while any backend is missing: returns that text, or an empty string once installed.
    [[nodiscard]] QString install();
    // Tears the stage down while every service is still there (call before destruction).
    void shutdown();

private:
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<TweenEngine> tweens_;
    std::unique_ptr<Library> library_;
    std::unique_ptr<SoundSystem> sounds_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<LocationProvider> location_;
    std::unique_ptr<KeyValueStorage> storage_;
    std::unique_ptr<SecretStorage> secrets_;
    std::unique_ptr<AppControl> app_;
    std::unique_ptr<RandomSource> random_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Trace> trace_;
    std::shared_ptr<Stage> stage_;
};

inline Runtime& rt() { return Runtime::current(); }

}  // namespace qv
