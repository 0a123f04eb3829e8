#pragma once
// The replay of a recorded NMEA log as a location source. Fixes go through the scheduler, so
// subscribers always hear them in a pass of the event loop and never inside subscribe().

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/location/location_source.h"

namespace qv {

// Which clock paces an NMEA replay.
enum class NmeaClock {
    Scheduler,     // the game's scheduler (virtual time in tests and the headless driver)
    QtSimulation,  // Qt's NMEA source in simulation mode, on real time (desktop play)
};

// When an NMEA replay begins to play.
enum class ReplayStart {
    FirstListener,  // as soon as anyone listens
    OnRestart,      // only once restartRecording() is called (each call starts it over)
};

// Replays a recorded NMEA log at the pace it was recorded. Sentences are read through Qt's NMEA
// parser; the horizontal accuracy is HDOP x kRangeError x 2 (Qt's estimate) and the speed is the
// RMC ground speed.
class NmeaReplaySource : public LocationSource {
public:
    // The receiver's user equivalent range error in metres, so HDOP 1 gives 10 m.
    static constexpr double kRangeError = 5.0;

    NmeaReplaySource(QByteArray nmea, NmeaClock clock, ReplayStart start = ReplayStart::FirstListener);
    ~NmeaReplaySource() override;
    bool muted() const override { return false; }
    // Plays the log again from its first sentence (while anyone listens); fixes of the earlier
    // playing still on their way are dropped.
    void restartRecording() override;
    // With an interval the newest fix is handed on once per interval (as Qt's source does);
    // with 0 every recorded fix is handed on.
    void setRequestedUpdateInterval(int ms) override;
    int requestedUpdateInterval() const override { return interval_; }
    // The log has been played to its end (scheduler clock only).
    bool finished() const;

protected:
    void subscribersChanged() override;

private:
    struct Replay;
    void start();
    void stop();
    void scheduleNext(long long delayMs);
    void playNext();
    void arrived(const LocationFix& fix);
    void intervalTick();
    void makeQtSource();

    std::unique_ptr<Replay> replay_;
    NmeaClock clock_;
    int interval_ = 0;
    bool running_ = false;  // someone listens
    bool armed_ = true;     // may play (false until the first restart with ReplayStart::OnRestart)
    LifetimeToken life_;
};

class NmeaReplayProvider : public LocationProvider {
public:
    // Reads the whole log at once; an unreadable file makes location unsupported.
    NmeaReplayProvider(const QString& path, NmeaClock clock, ReplayStart start = ReplayStart::FirstListener);
    NmeaReplayProvider(QByteArray nmea, NmeaClock clock, ReplayStart start = ReplayStart::FirstListener)
        : data_(std::move(nmea)), readable_(true), clock_(clock), start_(start) {}
    bool supported() const override { return readable_; }
    std::shared_ptr<LocationSource> create() override;
    NmeaReplaySource* source() const { return source_.get(); }

private:
    QByteArray data_;
    bool readable_ = false;
    NmeaClock clock_;
    ReplayStart start_ = ReplayStart::FirstListener;
    std::shared_ptr<NmeaReplaySource> source_;
};

}  // namespace qv
