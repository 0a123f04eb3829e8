// NMEA replay on virtual time: what the fixes carry, when they arrive, who hears them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>

#include "platform/location/make_location_provider.h"
#include "platform/location/nmea_replay_source.h"
#include "platform/testing/test_runtime.h"

namespace qv {
namespace {

QByteArray trackFile(const char* name) {
    QFile f(QString(QV_SOURCE_DIR) + "/tests/data/" + name);
    // A fatal assertion cannot be used in a function that returns a value. When the file does not
    // open, the test is marked as failed and goes on with empty data.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Appends the checksum a receiver would send.
QByteArray nmea(const QByteArray& body) {
    unsigned char c = 0;
    // The checksum is the XOR of the characters between the dollar sign and the star, both left
    // out.
    for (char ch : body) c ^= static_cast<unsigned char>(ch);
    // The sum is written as two upper-case hex digits. Padding keeps the leading zero, so a sum of
    // 10 becomes 0A and not A.
    return "$" + body + "*" + QByteArray::number(c, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Collects what one subscriber hears. The callback holds this object's address, so a listener must
// not be copied or moved while it is attached.
struct Listener {
    std::vector<LocationFix> fixes;
    // Declared after the fixes, so it is destroyed first and no callback can reach a vector that
    // has gone.
    Subscription subscription;
    void attach(LocationSource& s) {
        // Attaching again ends the earlier subscription through the assignment.
        subscription = s.subscribe([this](const LocationFix& f) { fixes.push_back(f); });
    }
};

TEST(NmeaReplayTest, StraightRunDeliversPositionAccuracySpeedAndTimeOfEveryEpoch) {
    TestRuntime t;
    NmeaReplaySource src(trackFile("straight_run.nmea"), NmeaClock::Scheduler);
    Listener l;
    l.attach(src);
    // Ten virtual minutes are far more than the track's 144 epochs need, so the replay runs to its
    // end.
    t.advance(10 * 60 * 1000);
    EXPECT_TRUE(src.finished());
    // 10 s standing, then 200 m and 200 m at 3 m/s (67 one-second steps each).
    ASSERT_EQ(l.fixes.size(), 10u + 67u + 67u);
    const LocationFix& first = l.fixes.front();
    EXPECT_NEAR(first.latitude, 41.3833, 1e-6);
    EXPECT_NEAR(first.longitude, 2.1393, 1e-6);
    // Accuracy is twice the HDOP times the range error, here with an HDOP of 1.0. Other tests in
    // this file see 25 for an HDOP of 2.5, that is 10 for each unit.
    EXPECT_DOUBLE_EQ(first.horizontalAccuracy, 2 * 1.0 * NmeaReplaySource::kRangeError);
    EXPECT_DOUBLE_EQ(first.speed, 0.0);
    EXPECT_DOUBLE_EQ(first.timestamp, double(QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch()));
    // Starts at the first moving epoch. The ten standing ones before it also make the index i - 1
    // valid.
    for (std::size_t i = 10; i < l.fixes.size(); ++i) {
        ASSERT_NEAR(l.fixes[i].speed, 3.0, 0.01) << i;  // RMC ground speed, knots to m/s
        ASSERT_DOUBLE_EQ(l.fixes[i].timestamp - l.fixes[i - 1].timestamp, 1000.0);
    }
    // 200 m north of the start: 0.0017986 degrees of latitude.
    EXPECT_NEAR(l.fixes[10 + 66].latitude - 41.3833, 200.0 / 6371000.0 * 180.0 / M_PI, 2e-6);
}

TEST(NmeaReplayTest, AReplayWaitingForARestartPlaysFromTheBeginningAtEachOne) {
    TestRuntime t;
    const double trackStart = double(QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
    NmeaReplaySource src(trackFile("straight_run.nmea"), NmeaClock::Scheduler, ReplayStart::OnRestart);
    Listener l;
    l.attach(src);
    t.advance(60 * 1000);
    EXPECT_TRUE(l.fixes.empty()) << "listening alone does not start it";

    src.restartRecording();
    EXPECT_TRUE(l.fixes.empty()) << "never inside the call";
    // Epochs at 0, 1 and so on up to 30 s make 31 fixes. The extra millisecond lets the one due at
    // 30 s out.
    t.advance(30 * 1000 + 1);
    ASSERT_EQ(l.fixes.size(), 31u);
    EXPECT_DOUBLE_EQ(l.fixes.front().timestamp, trackStart);

    // Again mid-track, with an interval set: the newest fix per interval, from the first epoch.
    src.setRequestedUpdateInterval(2000);
    // Emptied before the restart, so the front is the first fix of the new run.
    l.fixes.clear();
    src.restartRecording();
    t.advance(10 * 1000);
    // One fix at once and then one per 2 s gives at least five in 10 s.
    ASSERT_GE(l.fixes.size(), 5u);
    EXPECT_DOUBLE_EQ(l.fixes.front().timestamp, trackStart);
    // A replay that had gone on from where it was would be past 30 s on the track by now, far
    // beyond this bound.
    EXPECT_LT(l.fixes.back().timestamp, trackStart + 11 * 1000);

    // Nobody listening: a restart only rewinds, and the next listener hears the beginning.
    l.subscription.reset();
    t.advance(5000);
    // The 5 s that follow pass without a listener. They must not use up the track, so the late
    // listener still gets its first epoch.
    src.restartRecording();
    t.advance(5000);
    Listener late;
    late.attach(src);
    t.advance(1);
    ASSERT_EQ(late.fixes.size(), 1u);
    EXPECT_DOUBLE_EQ(late.fixes.front().timestamp, trackStart);
}

TEST(NmeaReplayTest, ReplayKeepsTheRecordedPaceOnVirtualTime) {
    TestRuntime t;
    NmeaReplaySource src(trackFile("level1_run.nmea"), NmeaClock::Scheduler);
    Listener l;
    l.attach(src);
    // The first fix is due at once but waits for a pass, so one millisecond is enough to receive
    // it.
    t.advance(1);
    EXPECT_EQ(l.fixes.size(), 1u);
    // At 4001 ms the epochs of 1, 2, 3 and 4 s have joined the first one, which makes five.
    t.advance(4000);
    EXPECT_EQ(l.fixes.size(), 5u);
}

TEST(NmeaReplayTest, NeverDeliversInsideSubscribeAndServesEverySubscriber) {
    TestRuntime t;
    NmeaReplaySource src(trackFile("straight_run.nmea"), NmeaClock::Scheduler);
    Listener a, b;
    a.attach(src);
    EXPECT_TRUE(a.fixes.empty());
    // By 2.5 s the epochs of 0, 1 and 2 s are out, which gives the first listener three fixes.
    t.advance(2500);
    b.attach(src);
    EXPECT_TRUE(b.fixes.empty());
    EXPECT_EQ(a.fixes.size(), 3u);
    // By 4.5 s the epochs of 3 and 4 s follow. The second listener joins the running replay and
    // gets these two, not a replay of its own from the start.
    t.advance(2000);
    EXPECT_EQ(a.fixes.size(), 5u);
    EXPECT_EQ(b.fixes.size(), 2u);
    EXPECT_EQ(a.fixes.back().timestamp, b.fixes.back().timestamp);

    b.subscription.reset();
    b.subscription.reset();  // idempotent
    EXPECT_EQ(src.subscriberCount(), 1u);
    // Up to 7.5 s the epochs of 5, 6 and 7 s reach the remaining listener and bring it to eight.
    t.advance(3000);
    EXPECT_EQ(b.fixes.size(), 2u);
    EXPECT_EQ(a.fixes.size(), 8u);

    // A handle replaced by an empty one ends: its subscriber hears nothing more and is dropped.
    a.subscription = Subscription();
    EXPECT_EQ(src.subscriberCount(), 0u);
    t.advance(3000);
    EXPECT_EQ(a.fixes.size(), 8u);
}

TEST(NmeaReplayTest, SubscribingInsideAFixHandlerWaitsForTheNextFix) {
    TestRuntime t;
    NmeaReplaySource src(trackFile("straight_run.nmea"), NmeaClock::Scheduler);
    Listener late;
    int heard = 0;
    Subscription first = src.subscribe([&](const LocationFix&) {
        // Subscribes while the source is still going through its subscribers. The newcomer must
        // not receive the fix being delivered, and the list must stand being extended at this
        // point.
        if (++heard == 1) late.attach(src);
    });
    t.advance(1);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(late.fixes.empty());
    t.advance(1000);
    EXPECT_EQ(late.fixes.size(), 1u);
}

TEST(NmeaReplayTest, ValuesTheLogDoesNotGiveAreNaN) {
    TestRuntime t;
    // GGA only, no HDOP, no date; then an RMC with an empty speed field and a GGA with HDOP.
    const QByteArray log = nmea("GPGGA,101500.00,4122.99800,N,00208.35800,E,1,05,,12.0,M,49.5,M,,") +
                           nmea("GPRMC,101501.00,A,4122.99900,N,00208.35800,E,,,020625,,,A") +
                           nmea("GPGGA,101501.00,4122.99900,N,00208.35800,E,1,05,2.50,12.0,M,49.5,M,,");
    // Three sentences give two fixes, because the RMC and the GGA of 10:15:01 describe the same
    // epoch and are joined.
    NmeaReplaySource src(log, NmeaClock::Scheduler);
    Listener l;
    l.attach(src);
    t.advance(5000);
    ASSERT_EQ(l.fixes.size(), 2u);
    // NMEA writes degrees and minutes together: 4122.998 is 41 degrees and 22.998 minutes, and
    // 22.998 / 60 is 0.3833.
    EXPECT_NEAR(l.fixes[0].latitude, 41.3833, 1e-6);
    EXPECT_TRUE(std::isnan(l.fixes[0].horizontalAccuracy));
    EXPECT_TRUE(std::isnan(l.fixes[0].speed));
    // GGA carries a time of day without a date, which is not enough for a timestamp.
    EXPECT_TRUE(std::isnan(l.fixes[0].timestamp));
    EXPECT_DOUBLE_EQ(l.fixes[1].horizontalAccuracy, 25.0);
    // The RMC is valid but its speed field is empty. That has to stay unknown and not turn into 0.
    EXPECT_TRUE(std::isnan(l.fixes[1].speed));
    EXPECT_DOUBLE_EQ(l.fixes[1].timestamp,
                     double(QDateTime(QDate(2025, 6, 2), QTime(10, 15, 1), Qt::UTC).toMSecsSinceEpoch()));
}

TEST(NmeaReplayTest, WeakSignalStretchCarriesLargeAccuracies) {
    TestRuntime t;
    NmeaReplaySource src(trackFile("weak_signal.nmea"), NmeaClock::Scheduler);
    Listener l;
    l.attach(src);
    t.advance(10 * 60 * 1000);
    int weak = 0, exactly50 = 0, over50 = 0;
    for (const auto& f : l.fixes) {
        if (f.horizontalAccuracy == 80.0) ++weak;
        if (f.horizontalAccuracy == 50.0) ++exactly50;
        // 50.1 has no exact binary form and may come out of the multiplication slightly off, so it
        // is compared with a tolerance. 50.0 and 80.0 are exact.
        if (std::abs(f.horizontalAccuracy - 50.1) < 1e-9) ++over50;
    }
    EXPECT_EQ(weak, 15);  // 45 m at 3 m/s
    EXPECT_EQ(exactly50, 3);
    EXPECT_EQ(over50, 3);
}

TEST(NmeaReplayTest, SlowAndFastTracksHaveTheirSpeeds) {
    struct Case {
        const char* file;
        double speed;
    };
    for (const Case c :
         {Case{"walk_too_slow.nmea", 0.8}, Case{"car_too_fast.nmea", 12.0}, Case{"level1_run.nmea", 3.0}}) {
        // A new runtime for each track, so virtual time and the scheduler start afresh.
        TestRuntime t;
        NmeaReplaySource src(trackFile(c.file), NmeaClock::Scheduler);
        Listener l;
        l.attach(src);
        // An hour of virtual time costs no real waiting.
        t.advance(60 * 60 * 1000);
        // Must hold before index 12 is read below.
        ASSERT_GT(l.fixes.size(), 12u) << c.file;
        EXPECT_NEAR(l.fixes[12].speed, c.speed, 0.01) << c.file;
    }
}

TEST(NmeaReplayTest, RequestedIntervalHandsOnTheNewestFixOncePerInterval) {
    TestRuntime t;
    NmeaReplaySource src(trackFile("straight_run.nmea"), NmeaClock::Scheduler);
    src.setRequestedUpdateInterval(4000);
    EXPECT_EQ(src.requestedUpdateInterval(), 4000);
    Listener l;
    l.attach(src);
    // One fix at the start and five more at 4 s intervals make six in 20 s.
    t.advance(20000);
    // The first fix goes at once, then one per interval.
    ASSERT_EQ(l.fixes.size(), 6u);
    // Starts at 2, so the gap between the immediate first fix and the second is not checked, just
    // the steady rhythm after it.
    for (std::size_t i = 2; i < l.fixes.size(); ++i)
        EXPECT_DOUBLE_EQ(l.fixes[i].timestamp - l.fixes[i - 1].timestamp, 4000.0) << i;
}

TEST(NmeaReplayTest, GarbageInTheLogIsSkipped) {
    TestRuntime t;
    QByteArray log;
    log += "\x01\x02\xff garbage\r\n";
    // Apart from its checksum this sentence is complete. If it were accepted, there would be a
    // second fix, for 10:15:00.
    log += "$GPRMC,101500.00,A,4122.99800,N,00208.35800,E,5.832,0.0,020625,,,A*00\r\n";  // bad checksum
    log += "$GPGGA,101500.00,41\r\n";                                                    // cut short
    log += QByteArray(5000, 'x') + "\r\n";                                               // overlong line
    // Its checksum is right, so it has to be refused for its status V and not for damage.
    log += nmea("GPRMC,101501.00,V,,,,,,,020625,,,N");                                   // no fix
    // This RMC and the GGA after it share the time 10:15:02 and form the one good epoch. It comes
    // after the bad lines, so the reader must have recovered from them.
    log += nmea("GPRMC,101502.00,A,4122.99800,N,00208.35800,E,5.832,0.0,020625,,,A");
    log += nmea("GPGGA,101502.00,4122.99800,N,00208.35800,E,1,08,1.00,12.0,M,49.5,M,,");
    // Malformed input after the good epoch must neither add a fix nor hold back the one before it.
    log += "$GPGGA,99,,,,,,,,,,\r\n";
    NmeaReplaySource src(log, NmeaClock::Scheduler);
    Listener l;
    l.attach(src);
    t.advance(10000);
    ASSERT_EQ(l.fixes.size(), 1u);
    // 5.832 knots times 0.5144 is 3.0 m/s.
    EXPECT_NEAR(l.fixes[0].speed, 3.0, 0.01);
    EXPECT_DOUBLE_EQ(l.fixes[0].horizontalAccuracy, 10.0);
}

TEST(NmeaReplayTest, ProviderFromSetting) {
    TestRuntime t;
    QString error;
    // An unknown kind of source gives a null provider and fills in the error text.
    EXPECT_EQ(makeLocationProvider("gps-of-the-moon", NmeaClock::Scheduler, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    // A known kind with an unreadable file is a different case: the provider exists but reports
    // itself as unsupported. The error pointer may be left out.
    auto missing = makeLocationProvider("nmea:/no/such/file.nmea", NmeaClock::Scheduler);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->supported());

    auto replay =
        makeLocationProvider("nmea:" + QString(QV_SOURCE_DIR) + "/tests/data/level1_run.nmea", NmeaClock::Scheduler);
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(replay->supported());
    auto src = replay->create();
    EXPECT_FALSE(src->muted());
    Listener l;
    l.attach(*src);
    t.advance(3000);
    // These are the epochs of 0, 1 and 2 s. The one of 3 s is not out yet at exactly 3000 ms.
    EXPECT_EQ(l.fixes.size(), 3u);
}

TEST(NmeaReplayTest, QtSimulationModeDeliversAccuracyAndSpeedOnRealTime) {
    TestRuntime t;
    // The epochs lie at 0, 0.3 and 10 s. The first two each have an RMC for speed and a GGA for
    // accuracy, and the last is a lone RMC well after them.
    const QByteArray log = nmea("GPRMC,101500.00,A,4122.99800,N,00208.35800,E,5.832,0.0,020625,,,A") +
                           nmea("GPGGA,101500.00,4122.99800,N,00208.35800,E,1,08,1.20,12.0,M,49.5,M,,") +
                           nmea("GPRMC,101500.30,A,4122.99900,N,00208.35800,E,5.832,0.0,020625,,,A") +
                           nmea("GPGGA,101500.30,4122.99900,N,00208.35800,E,1,08,1.20,12.0,M,49.5,M,,") +
                           nmea("GPRMC,101510.00,A,4122.99900,N,00208.35800,E,5.832,0.0,020625,,,A");
    NmeaReplaySource src(log, NmeaClock::QtSimulation);
    Listener l;
    l.attach(src);
    EXPECT_TRUE(l.fixes.empty());
    // Qt replays on real time, so the test pumps events in small steps. It stops at two fixes or
    // after 100 rounds, so a silent source fails the check below and does not hang.
    for (int i = 0; i < 100 && l.fixes.size() < 2; ++i) t.pumpEvents(20);
    ASSERT_GE(l.fixes.size(), 1u);
    EXPECT_NEAR(l.fixes[0].latitude, 41.3833, 1e-6);
    EXPECT_NEAR(l.fixes[0].speed, 3.0, 0.01);
    EXPECT_NEAR(l.fixes[0].horizontalAccuracy, 12.0, 1e-9);
}

// Thirty one-second epochs, each a little further north.
QByteArray qtTrack() {
    QByteArray log;
    for (int s = 0; s < 30; ++s) {
        // Padded to two digits, as second 5 must read 101505.00. With 30 epochs the seconds stay
        // below 60.
        const QByteArray hhmmss = "1015" + QByteArray::number(s).rightJustified(2, '0') + ".00";
        // The added seconds move just the last decimals, from 99800 to 99829, so the field keeps
        // its five decimals.
        const QByteArray lat = "4122." + QByteArray::number(99800 + s);
        log += nmea("GPRMC," + hhmmss + ",A," + lat + ",N,00208.35800,E,5.832,0.0,020625,,,A") +
               nmea("GPGGA," + hhmmss + "," + lat + ",N,00208.35800,E,1,08,1.20,12.0,M,49.5,M,,");
    }
    return log;
}

TEST(NmeaReplayTest, QtSimulationModeStartsOverOnARestart) {
    TestRuntime t;
    NmeaReplaySource src(qtTrack(), NmeaClock::QtSimulation, ReplayStart::OnRestart);
    Listener l;
    l.attach(src);
    // Real time has to pass here, since a replay started by mistake would show up just after some
    // event handling.
    t.pumpEvents(300);
    EXPECT_TRUE(l.fixes.empty()) << "listening alone does not start it";
    src.restartRecording();
    // Waits for two fixes, so the replay has demonstrably moved past its first epoch before the
    // second restart.
    for (int i = 0; i < 200 && l.fixes.size() < 2; ++i) t.pumpEvents(20);
    ASSERT_GE(l.fixes.size(), 2u);
    const double first = l.fixes.front().timestamp;
    EXPECT_GT(l.fixes.back().timestamp, first);
    l.fixes.clear();
    src.restartRecording();
    for (int i = 0; i < 200 && l.fixes.empty(); ++i) t.pumpEvents(20);
    ASSERT_FALSE(l.fixes.empty());
    // The same timestamp as in the first run shows that the log is read from its beginning again.
    EXPECT_DOUBLE_EQ(l.fixes.front().timestamp, first);
}

TEST(NmeaReplayTest, QtSimulationFixOnItsWayWhenRestartedIsDropped) {
    TestRuntime t;
    NmeaReplaySource src(qtTrack(), NmeaClock::QtSimulation, ReplayStart::OnRestart);
    Listener l;
    l.attach(src);
    src.restartRecording();
    for (int i = 0; i < 200 && l.fixes.empty(); ++i) t.pumpEvents(20);
    ASSERT_EQ(l.fixes.size(), 1u);
    const double first = l.fixes.front().timestamp;
    // Qt reads the next epoch, but the game's loop has not yet handed it on when the run restarts.
    QElapsedTimer waited;
    waited.start();
    // Processes Qt's events without running the scheduler, so a fix that Qt reads stays queued as
    // deferred work. The 5 s limit turns a silent reader into a failed assertion and not an
    // endless loop.
    while (!t.scheduler().hasDeferred() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(t.scheduler().hasDeferred());
    // The second fix is queued but not yet heard, which is the state this test needs at the
    // restart.
    ASSERT_EQ(l.fixes.size(), 1u);
    l.fixes.clear();
    // Restarts with the old run's fix still in the queue. If that fix were delivered, it would
    // come first and carry a later timestamp than the track's start.
    src.restartRecording();
    for (int i = 0; i < 200 && l.fixes.empty(); ++i) t.pumpEvents(20);
    ASSERT_FALSE(l.fixes.empty());
    EXPECT_DOUBLE_EQ(l.fixes.front().timestamp, first) << "the old reader's fix came after the restart";
}

}  // namespace
}  // namespace qv
