#pragma once
// Location backends on Qt Positioning: the device's own source and the replay of an NMEA log.
//
// Both hand their fixes to the scheduler, so subscribers always hear them in a pass of the event
// loop and never inside subscribe().

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/location/location_source.h"

class QGeoPositionInfo;
class QGeoPositionInfoSource;

namespace qv {

class Settings;

// A Qt position update as a fix; NaN where the update carries no value.
LocationFix fixFromPositionInfo(const QGeoPositionInfo& info);

// The platform's default position source (Android's, geoclue on Linux). Access denied or the
// service closed makes it muted.
class DeviceLocationSource : public LocationSource {
public:
    explicit DeviceLocationSource(std::unique_ptr<QGeoPositionInfoSource> source);
    ~DeviceLocationSource() override;
    bool muted() const override { return muted_; }
    void setRequestedUpdateInterval(int ms) override;
    int requestedUpdateInterval() const override { return interval_; }

protected:
    void subscribersChanged() override;

private:
    std::unique_ptr<QGeoPositionInfoSource> source_;
    int interval_ = 0;
    bool muted_ = false;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class DeviceLocationProvider : public LocationProvider {
public:
    DeviceLocationProvider();
    ~DeviceLocationProvider() override;
    // False when the platform has no position source at all.
    bool supported() const override { return supported_; }
    std::shared_ptr<LocationSource> create() override;

private:
    std::unique_ptr<QGeoPositionInfoSource> first_;
    bool supported_ = false;
};

// Which clock paces an NMEA replay.
enum class NmeaClock {
    Scheduler,     // the game's scheduler (virtual time in tests and the headless driver)
    QtSimulation,  // Qt's NMEA source in simulation mode, on real time (desktop play)
};

// Replays a recorded NMEA log at the pace it was recorded. Sentences are read through Qt's NMEA
// parser; the horizontal accuracy is HDOP x kRangeError x 2 (Qt's estimate) and the speed is the
// RMC ground speed.
class NmeaReplaySource : public LocationSource {
public:
    // The receiver's user equivalent range error in metres, so HDOP 1 gives 10 m.
    static constexpr double kRangeError = 5.0;

    NmeaReplaySource(QByteArray nmea, NmeaClock clock);
    ~NmeaReplaySource() override;
    bool muted() const override { return false; }
    // With an interval the newest fix is handed on once per interval (as Qt's source does);
    // with 0 every recorded fix is handed on.
    void setRequestedUpdateInterval(int ms) override;
    int requestedUpdateInterval() const override { return interval_; }
    // The log has been played to its end (scheduler clock only).
    bool finished() const;
    int fixesDelivered() const { return delivered_; }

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
    void handOn(const LocationFix& fix);

    std::unique_ptr<Replay> replay_;
    NmeaClock clock_;
    int interval_ = 0;
    bool running_ = false;
    int delivered_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class NmeaReplayProvider : public LocationProvider {
public:
    // Reads the whole log at once; an unreadable file makes location unsupported.
    NmeaReplayProvider(const QString& path, NmeaClock clock);
    NmeaReplayProvider(QByteArray nmea, NmeaClock clock) : data_(std::move(nmea)), readable_(true), clock_(clock) {}
    bool supported() const override { return readable_; }
    std::shared_ptr<LocationSource> create() override;
    NmeaReplaySource* source() const { return source_.get(); }

private:
    QByteArray data_;
    bool readable_ = false;
    NmeaClock clock_;
    std::shared_ptr<NmeaReplaySource> source_;
};

// The location backend the setting `locationSource` names: "device" (or unset) for the device's
// own source, "nmea:FILE" for the replay of a log. Returns null and an error text for anything
// else. `nmeaClock` paces a replay.
std::unique_ptr<LocationProvider> makeLocationProvider(const QString& setting, NmeaClock nmeaClock,
                                                       QString* error = nullptr);

}  // namespace qv
