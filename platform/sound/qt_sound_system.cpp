// Library sounds through Qt Multimedia.
#include "platform/sound/qt_sound_system.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <map>
#include <vector>

#include "platform/app/trace.h"
#include "platform/runtime.h"
#include "platform/timeline/library.h"

namespace qv {

struct QtSoundSystem::Impl {
    std::map<QString, std::vector<std::unique_ptr<QSoundEffect>>> pools;
    bool warned = false;

    // Said once per run of the app, however many sounds go unheard.
    void silent() {
        if (!warned) trace("no sound output; playing without sound");
        warned = true;
    }
};

QtSoundSystem::QtSoundSystem() : impl_(std::make_unique<Impl>()) {}
QtSoundSystem::~QtSoundSystem() = default;

void QtSoundSystem::play(const QString& name) {
    const QString path = rt().library().soundPath(name);
    if (path.isEmpty()) {
        trace("unknown sound " + name);
        return;
    }
    // Without an output device every new effect would complain on its own; none is made. A
    // device that turns up later (headphones plugged in) is used from then on.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        impl_->silent();
        return;
    }
    auto& pool = impl_->pools[name];
    // Overlapping plays: take an idle effect from the sound's small pool, else add one.
    QSoundEffect* idle = nullptr;
    for (auto& e : pool)
        if (!e->isPlaying()) idle = e.get();
    if (!idle && pool.size() < 4) {
        auto e = std::make_unique<QSoundEffect>();
        e->setSource(path.startsWith(":") ? QUrl("qrc" + path) : QUrl::fromLocalFile(path));
        idle = e.get();
        pool.push_back(std::move(e));
    }
    if (!idle) idle = pool.front().get();
    if (idle->status() == QSoundEffect::Error) {
        impl_->silent();
        return;
    }
    idle->play();
}

void QtSoundSystem::stopAll() {
    for (auto& [n, pool] : impl_->pools)
        for (auto& e : pool) e->stop();
}

}  // namespace qv
