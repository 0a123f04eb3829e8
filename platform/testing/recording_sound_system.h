#pragma once
// Test backend: records "play:Name" and "stopAll" in order.

#include <QStringList>

#include "platform/sound/sound_system.h"

namespace qv {

class RecordingSoundSystem : public SoundSystem {
public:
    void play(const QString& name) override { events.push_back("play:" + name); }
    void stopAll() override { events.push_back("stopAll"); }
    QStringList events;
};

}  // namespace qv
