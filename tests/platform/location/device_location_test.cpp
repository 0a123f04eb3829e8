// The device source's hand-over from Qt Positioning, with a stand-in for the platform's source.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <cmath>

#include "platform/location/device_location_source.h"
#include "platform/testing/test_runtime.h"

namespace qv {
namespace {

class FakePositionSource : public QGeoPositionInfoSource {
public:
    // No Qt parent, because the unique_ptr handed to the device source owns this object and a
    // parent would delete it a second time.
    FakePositionSource() : QGeoPositionInfoSource(nullptr) {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return SatellitePositioningMethods; }
    int minimumUpdateInterval() const override { return 100; }
    Error error() const override { return error_; }
    // Starting just counts and brings no update; the tests emit the position signals themselves
    // and so decide when one arrives.
    void startUpdates() override { ++starts; }
    void stopUpdates() override { ++stops; }
    void requestUpdate(int) override {}
    void fail(Error e) {
        // Stored before the signal goes out, so a slot that asks for error() already sees the new
        // value.
        error_ = e;
        emit errorOccurred(e);
    }
    int starts = 0;
    int stops = 0;
    Error error_ = NoError;
};

TEST(DeviceLocationTest, UpdatesArriveInALaterPassWithNaNForMissingValues) {
    TestRuntime t;
    auto fake = std::make_unique<FakePositionSource>();
    // The source takes ownership in the next statement. This raw pointer is good for as long as
    // the source keeps the object.
    FakePositionSource* f = fake.get();
    DeviceLocationSource src(std::move(fake));
    src.setRequestedUpdateInterval(2000);
    EXPECT_EQ(f->updateInterval(), 2000);
    EXPECT_EQ(src.requestedUpdateInterval(), 2000);

    std::vector<LocationFix> got;
    Subscription first = src.subscribe([&](const LocationFix& fix) { got.push_back(fix); });
    EXPECT_EQ(f->starts, 1);
    Subscription second = src.subscribe([](const LocationFix&) {});
    EXPECT_EQ(f->starts, 1);  // one running source for any number of listeners

    QGeoPositionInfo info(QGeoCoordinate(41.3833, 2.1393), QDateTime::fromMSecsSinceEpoch(1748764800000, Qt::UTC));
    // Accuracy is the one attribute set. Speed stays missing and has to arrive as NaN, since 0
    // would read as standing still.
    info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 12.5);
    emit f->positionUpdated(info);
    EXPECT_TRUE(got.empty());  // never inside Qt's signal: in the next scheduler pass
    t.advance(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].latitude, 41.3833);
    EXPECT_DOUBLE_EQ(got[0].horizontalAccuracy, 12.5);
    EXPECT_TRUE(std::isnan(got[0].speed));
    EXPECT_DOUBLE_EQ(got[0].timestamp, 1748764800000.0);

    // An invalid position is still handed on as a fix, with NaN in its fields, so listeners have
    // to check before they calculate.
    emit f->positionUpdated(QGeoPositionInfo());  // nothing at all
    t.advance(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(std::isnan(got[1].latitude) && std::isnan(got[1].longitude) && std::isnan(got[1].timestamp));

    first.reset();
    first.reset();  // ending twice is harmless
    EXPECT_EQ(f->stops, 0) << "the other listener still listens";
    {
        // The move leaves the old handle empty, and the end of this scope ends the last
        // subscription.
        Subscription gone = std::move(second);  // the handle moved on, then went
    }
    EXPECT_EQ(src.subscriberCount(), 0u);
    // With no subscriber left, an update must not reach the old callback, so the count stays at 2.
    emit f->positionUpdated(info);
    t.advance(1);
    EXPECT_EQ(got.size(), 2u);
}

TEST(DeviceLocationTest, AccessDeniedOrClosedMutes) {
    TestRuntime t;
    for (auto e : {QGeoPositionInfoSource::AccessError, QGeoPositionInfoSource::ClosedError}) {
        // A fresh source for each error, so the second round cannot pass because the first had
        // already muted it.
        auto fake = std::make_unique<FakePositionSource>();
        FakePositionSource* f = fake.get();
        DeviceLocationSource src(std::move(fake));
        EXPECT_FALSE(src.muted());
        // A timeout may pass, so it leaves the source unmuted, unlike the two errors in the list.
        f->fail(QGeoPositionInfoSource::UpdateTimeoutError);
        EXPECT_FALSE(src.muted());
        f->fail(e);
        EXPECT_TRUE(src.muted());
    }
    auto denied = std::make_unique<FakePositionSource>();
    // The error is there before the device source is built and no signal announces it, so the
    // constructor has to ask for it.
    denied->error_ = QGeoPositionInfoSource::AccessError;
    EXPECT_TRUE(DeviceLocationSource(std::move(denied)).muted());
    // A null source is accepted and counts as muted, which covers a device without positioning.
    EXPECT_TRUE(DeviceLocationSource(nullptr).muted());
}

TEST(DeviceLocationTest, DestroyedSourceDropsUpdatesAlreadyQueued) {
    TestRuntime t;
    auto fake = std::make_unique<FakePositionSource>();
    FakePositionSource* f = fake.get();
    auto src = std::make_shared<DeviceLocationSource>(std::move(fake));
    int heard = 0;
    Subscription listening = src->subscribe([&](const LocationFix&) { ++heard; });
    // The update is now queued for the next pass but has not been delivered.
    emit f->positionUpdated(QGeoPositionInfo(QGeoCoordinate(1, 2), QDateTime::currentDateTimeUtc()));
    // This drops the last reference while the queued update is waiting. The pass below must
    // neither call the listener nor touch the source that has gone.
    src.reset();
    t.advance(10);
    EXPECT_EQ(heard, 0);
    listening.reset();  // a handle that outlives its source ends quietly
}

}  // namespace
}  // namespace qv
