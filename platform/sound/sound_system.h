#pragma once
// Library sounds by name: each play starts a new overlapping instance; stopAll silences all.

#include <QString>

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

}  // namespace qv
