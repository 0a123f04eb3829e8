// Keeping a desktop awake: the screen-saver service on the test's own session bus, a fake one.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include "platform/app/screen_saver_inhibitor.h"
#include "platform/testing/test_runtime.h"

using namespace qv;

namespace {

// Answers Inhibit with a cookie and records what it was asked.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt the call has been dealt with, so a reply is sent first; false leaves
    // Qt to answer with an error.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (m.interface() != ScreenSaverInhibitor::kInterface) return false;
        if (m.member() == "Inhibit" && m.arguments().size() == 2) {
            inhibits << m.arguments()[0].toString() + " / " + m.arguments()[1].toString();
            // The number is arbitrary but must come back unchanged in UnInhibit, and it is sent as
            // an unsigned integer because the caller expects that D-Bus type.
            c.send(m.createReply(QVariant::fromValue(uint(4711))));
            return true;
        }
        if (m.member() == "UnInhibit" && m.arguments().size() == 1) {
            released.push_back(m.arguments()[0].toUInt());
            c.send(m.createReply());
            return true;
        }
        return false;
    }
    QStringList inhibits;
    std::vector<uint> released;
};

// Waits in real time, up to 5 seconds, because bus replies do not follow the simulated clock. The
// condition is asked once more at the end, so success on the last pump still counts.
template <class F> bool pumpUntil(TestRuntime& t, F done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) t.pumpEvents(10);
    return done();
}

bool sessionBusFreeOfScreenSavers() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The connection is tested first so that the bus is not queried when there is none. A screen
    // saver already running would hold the name the fake needs.
    return bus.isConnected() && !bus.interface()->isServiceRegistered(ScreenSaverInhibitor::kService).value();
}

TEST(ScreenSaverInhibitor, HoldsAnInhibitionWhileItLivesAndGivesItBack) {
    if (!sessionBusFreeOfScreenSavers())
        GTEST_SKIP() << "needs a session bus without a screen saver (tools/test.sh runs one)";
    TestRuntime t;
    // The service lives on a connection of its own, as another program's would.
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-screen-saver");
    ASSERT_TRUE(service.isConnected());
    FakeScreenSaver fake;
    // The object is registered before the name, so that whoever finds the service can already call
    // it.
    ASSERT_TRUE(service.registerVirtualObject(ScreenSaverInhibitor::kPath, &fake));
    ASSERT_TRUE(service.registerService(ScreenSaverInhibitor::kService));

    {
        ScreenSaverInhibitor inhibitor;
        inhibitor.inhibit("Quorvel", "a run");
        EXPECT_FALSE(inhibitor.active()) << "the answer comes on the event loop";
        ASSERT_TRUE(pumpUntil(t, [&] { return inhibitor.active(); }));
        EXPECT_EQ(fake.inhibits, QStringList{"Quorvel / a run"});
        inhibitor.inhibit("Quorvel", "again");  // one inhibition is enough
        // Gives a mistaken second request time to arrive before the count is checked.
        t.pumpEvents(50);
        EXPECT_EQ(fake.inhibits.size(), 1);
        EXPECT_TRUE(fake.released.empty());
    }
    // Leaving the block destroyed the inhibitor, and that alone must send the cookie back.
    EXPECT_TRUE(pumpUntil(t, [&] { return !fake.released.empty(); }));
    EXPECT_EQ(fake.released, std::vector<uint>{4711});

    // Frees the name for the next test and detaches the fake before it goes out of scope.
    service.unregisterService(ScreenSaverInhibitor::kService);
    service.unregisterObject(ScreenSaverInhibitor::kPath);
    QDBusConnection::disconnectFromBus("fake-screen-saver");
}

TEST(ScreenSaverInhibitor, WithoutAServiceOrABusItOnlyTraces) {
    TestRuntime t;
    // No bus at all: a connection that never connected.
    ScreenSaverInhibitor none(QDBusConnection("quorvel-no-bus"));
    none.inhibit("Quorvel", "a run");
    EXPECT_FALSE(none.active());
    EXPECT_EQ(t.traces().lines.filter("keep awake: no session bus").size(), 1);

    // The skip comes only here because the half without a bus can run anywhere.
    if (!sessionBusFreeOfScreenSavers()) GTEST_SKIP() << "needs a session bus without a screen saver";
    ScreenSaverInhibitor nobody;
    nobody.inhibit("Quorvel", "a run");
    EXPECT_TRUE(pumpUntil(t, [&] { return !t.traces().lines.filter("keep awake: no screen saver service").isEmpty(); }))
        << t.traces().lines.join("\n").toStdString();
    EXPECT_FALSE(nobody.active());
}

}  // namespace
