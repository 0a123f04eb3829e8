// Replay of a recorded NMEA log, paced by the scheduler or by Qt's simulation mode.
#include "platform/location/nmea_replay_source.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QGeoPositionInfo>
#include <QNmeaPositionInfoSource>
#include <optional>

#include "platform/location/fix_from_position_info.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

namespace {

// Qt's own NMEA sentence parser, reached through its documented extension point.
class NmeaSentenceParser : public QNmeaPositionInfoSource {
public:
    NmeaSentenceParser() : QNmeaPositionInfoSource(RealTimeMode) {
        setUserEquivalentRangeError(NmeaReplaySource::kRangeError);
    }
    bool parse(const QByteArray& line, QGeoPositionInfo* info, bool* hasFix) {
        return parsePosInfoFromNmeaData(line.constData(), int(line.size()), info, hasFix);
    }
};

// The sentences of one receiver epoch (one UTC time), merged.
struct Epoch {
    QTime time;
    QDate date;
    QGeoPositionInfo info;
    bool hasFix = false;
    LocationFix fix;  // made when read, with the date known at that point of the log
};

constexpr long long kDayMs = 24LL * 60 * 60 * 1000;

}  // namespace

struct NmeaReplaySource::Replay {
    // Scheduler clock.
    QBuffer device;
    NmeaSentenceParser parser;
    QByteArray lookahead;
    std::optional<Epoch> next;  // read, not yet played
    bool started = false;
    QDate lastDate;
    Scheduler::TimerId epochTimer = 0;
    Scheduler::TimerId intervalTimer = 0;
    std::optional<LocationFix> pending;
    bool lastIntervalEmpty = true;
    // Qt clock.
    QBuffer qtDevice;
    std::unique_ptr<QNmeaPositionInfoSource> qtSource;

    std::optional<Epoch> readEpoch() {
        std::optional<Epoch> e;
        while (true) {
            QByteArray line;
            if (!lookahead.isEmpty()) {
                line = std::exchange(lookahead, {});
            } else {
                if (device.atEnd()) break;
                line = device.readLine(4096);
            }
            if (line.trimmed().isEmpty()) continue;
            QGeoPositionInfo pos;
            bool fix = false;
            if (!parser.parse(line, &pos, &fix)) continue;  // garbage or a sentence Qt does not read
            const QTime t = pos.timestamp().time();
            if (e && e->time.isValid() && t.isValid() && t != e->time) {
                lookahead = line;  // the first sentence of the following epoch
                break;
            }
            if (!e) e.emplace();
            merge(*e, pos, fix);
        }
        if (e && e->date.isValid()) lastDate = e->date;
        if (e) e->fix = fixOf(*e);
        return e;
    }

    static void merge(Epoch& e, const QGeoPositionInfo& pos, bool fix) {
        e.hasFix = e.hasFix || fix;
        if (pos.timestamp().time().isValid()) e.time = pos.timestamp().time();
        if (pos.timestamp().date().isValid()) e.date = pos.timestamp().date();
        const QGeoCoordinate c = pos.coordinate();
        if (c.isValid()) e.info.setCoordinate(c);
        for (auto a : {QGeoPositionInfo::GroundSpeed, QGeoPositionInfo::HorizontalAccuracy,
                       QGeoPositionInfo::VerticalAccuracy, QGeoPositionInfo::Direction}) {
            if (pos.hasAttribute(a)) e.info.setAttribute(a, pos.attribute(a));
        }
    }

    LocationFix fixOf(const Epoch& e) const {
        QGeoPositionInfo info = e.info;
        const QDate d = e.date.isValid() ? e.date : lastDate;
        if (e.time.isValid() && d.isValid()) info.setTimestamp(QDateTime(d, e.time, Qt::UTC));
        return fixFromPositionInfo(info);
    }

    static long long gap(const Epoch& a, const Epoch& b) {
        if (!a.time.isValid() || !b.time.isValid()) return 1000;
        if (a.date.isValid() && b.date.isValid())
            return std::max(0LL, QDateTime(a.date, a.time, Qt::UTC).msecsTo(QDateTime(b.date, b.time, Qt::UTC)));
        long long d = a.time.msecsTo(b.time);
        if (d < 0) d += kDayMs;  // past midnight
        return d;
    }
};

NmeaReplaySource::NmeaReplaySource(QByteArray nmea, NmeaClock clock, ReplayStart start)
    : replay_(std::make_unique<Replay>()), clock_(clock), armed_(start == ReplayStart::FirstListener) {
    if (clock_ == NmeaClock::Scheduler) {
        replay_->device.setData(nmea);
        replay_->device.open(QIODevice::ReadOnly);
        return;
    }
    replay_->qtDevice.setData(nmea);
    replay_->qtDevice.open(QIODevice::ReadOnly);
    makeQtSource();
}

void NmeaReplaySource::makeQtSource() {
    // A fresh reader at the log's first sentence; the old one (if any) stops reading.
    replay_->qtSource.reset();
    replay_->qtDevice.seek(0);
    replay_->qtSource = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
    replay_->qtSource->setUserEquivalentRangeError(kRangeError);
    replay_->qtSource->setDevice(&replay_->qtDevice);
    replay_->qtSource->setUpdateInterval(interval_);
    // A restart renews life_, so fixes of an older reader still on their way are dropped.
    const auto alive = life_.guard();
    QObject::connect(replay_->qtSource.get(), &QGeoPositionInfoSource::positionUpdated, replay_->qtSource.get(),
                     [this, alive](const QGeoPositionInfo& info) {
                         if (alive.expired() || !Runtime::installed()) return;
                         const LocationFix fix = fixFromPositionInfo(info);
                         rt().scheduler().post([this, alive, fix] {
                             if (!alive.expired() && running_ && armed_) deliver(fix);
                         });
                     });
}

void NmeaReplaySource::restartRecording() {
    if (running_ && armed_) stop();
    armed_ = true;
    life_.renew();  // whatever the old playing still has under way never comes
    if (clock_ == NmeaClock::Scheduler) {
        replay_->device.seek(0);
        replay_->lookahead.clear();
        replay_->next.reset();
        replay_->started = false;
        replay_->lastDate = QDate();
        replay_->pending.reset();
        replay_->lastIntervalEmpty = true;
    } else {
        makeQtSource();
    }
    if (running_) start();
}

NmeaReplaySource::~NmeaReplaySource() {
    life_.end();
    stop();
}

bool NmeaReplaySource::finished() const {
    return clock_ == NmeaClock::Scheduler && replay_->started && !replay_->next && replay_->lookahead.isEmpty() &&
           replay_->device.atEnd();
}

void NmeaReplaySource::setRequestedUpdateInterval(int ms) {
    interval_ = std::max(0, ms);
    if (clock_ == NmeaClock::QtSimulation) {
        replay_->qtSource->setUpdateInterval(interval_);
        return;
    }
    if (!running_ || !armed_) return;
    if (replay_->intervalTimer) rt().scheduler().cancelTimer(replay_->intervalTimer);
    replay_->intervalTimer = 0;
    // A fix held for the old interval goes out at the new interval's first tick.
    replay_->lastIntervalEmpty = !replay_->pending;
    if (interval_ > 0) {
        const auto alive = life_.guard();
        replay_->intervalTimer = rt().scheduler().addTimer(interval_, true, [this, alive] {
            if (!alive.expired()) intervalTick();
        });
    }
}

void NmeaReplaySource::subscribersChanged() {
    const bool want = subscriberCount() > 0;
    if (want == running_) return;
    running_ = want;
    if (!armed_) return;  // nothing plays before the first restart
    if (want) start();
    else stop();
}

void NmeaReplaySource::start() {
    if (clock_ == NmeaClock::QtSimulation) {
        replay_->qtSource->setUpdateInterval(interval_);
        replay_->qtSource->startUpdates();
        return;
    }
    if (!replay_->started) {
        replay_->started = true;
        replay_->next = replay_->readEpoch();
    }
    setRequestedUpdateInterval(interval_);  // arms the interval timer
    // Never inside subscribe(): the first recorded fix comes in a later pass.
    if (replay_->next) scheduleNext(0);
}

void NmeaReplaySource::stop() {
    if (clock_ == NmeaClock::QtSimulation) {
        if (replay_->qtSource) replay_->qtSource->stopUpdates();
        return;
    }
    if (!Runtime::installed()) return;
    Scheduler& s = rt().scheduler();
    if (replay_->epochTimer) s.cancelTimer(replay_->epochTimer);
    if (replay_->intervalTimer) s.cancelTimer(replay_->intervalTimer);
    replay_->epochTimer = replay_->intervalTimer = 0;
    replay_->pending.reset();
}

void NmeaReplaySource::scheduleNext(long long delayMs) {
    const auto alive = life_.guard();
    replay_->epochTimer = rt().scheduler().addTimer(delayMs, false, [this, alive] {
        if (alive.expired()) return;
        replay_->epochTimer = 0;
        playNext();
    });
}

void NmeaReplaySource::playNext() {
    if (!replay_->next) return;
    const Epoch now = *std::exchange(replay_->next, std::nullopt);
    replay_->next = replay_->readEpoch();
    if (replay_->next) scheduleNext(Replay::gap(now, *replay_->next));
    // Qt hands on only epochs with a fix and a position; so do we.
    if (now.hasFix && now.info.coordinate().isValid()) arrived(now.fix);
}

void NmeaReplaySource::arrived(const LocationFix& fix) {
    if (interval_ <= 0) {
        deliver(fix);
        return;
    }
    // Periodic updates want the newest fix; after an interval without one, the next goes at once.
    if (replay_->lastIntervalEmpty) {
        replay_->lastIntervalEmpty = false;
        deliver(fix);
        return;
    }
    replay_->pending = fix;
}

void NmeaReplaySource::intervalTick() {
    if (replay_->pending) {
        deliver(*std::exchange(replay_->pending, std::nullopt));
        replay_->lastIntervalEmpty = false;
    } else {
        replay_->lastIntervalEmpty = true;
    }
}

NmeaReplayProvider::NmeaReplayProvider(const QString& path, NmeaClock clock, ReplayStart start)
    : clock_(clock), start_(start) {
    QFile f(path);
    // A log is a few megabytes at most; anything far larger is not one.
    if (f.open(QIODevice::ReadOnly) && f.size() < 256LL * 1024 * 1024) {
        data_ = f.readAll();
        readable_ = true;
    }
}

std::shared_ptr<LocationSource> NmeaReplayProvider::create() {
    source_ = std::make_shared<NmeaReplaySource>(data_, clock_, start_);
    return source_;
}

}  // namespace qv
