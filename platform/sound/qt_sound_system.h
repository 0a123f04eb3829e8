#pragma once
// Library sounds played through Qt Multimedia, overlapping.

#include <memory>

#include "platform/sound/sound_system.h"

namespace qv {

class QtSoundSystem : public SoundSystem {
public:
    QtSoundSystem();
    ~QtSoundSystem() override;
    void play(const QString& name) override;
    void stopAll() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv
