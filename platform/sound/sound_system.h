#pragma once
// Library sounds by name: each play starts a new overlapping instance; stopAll silences all.

#include <QString>
#include <QStringList>

namespace qv {

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    virtual void play(const QString& name) = 0;
    virtual void stopAll() = 0;
};

// A sound made once by a screen and played on demand.
class Sound {
public:
    Sound() = default;
    explicit Sound(QString name) : name_(std::move(name)) {}
    void play() const;
    const QString& name() const { return name_; }

private:
    QString name_;
};

// Test backend: records "play:Name" and "stopAll" in order.
class RecordingSoundSystem : public SoundSystem {
public:
    void play(const QString& name) override { events.push_back("play:" + name); }
    void stopAll() override { events.push_back("stopAll"); }
    QStringList events;
};

}  // namespace qv
