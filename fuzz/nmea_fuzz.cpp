// Recorded NMEA logs: any bytes replay on virtual time to fixes or to nothing.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/location/nmea_replay_source.h"
#include "platform/testing/test_runtime.h"
#include "platform/time/scheduler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "nmea_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    static qv::TestRuntime* t = new qv::TestRuntime(qv::TestRuntime::Options{false});
    (void)app;
    qv::NmeaReplayProvider provider(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                    qv::NmeaClock::Scheduler);
    auto source = provider.create();
    const auto subscription = source->subscribe([](const qv::LocationFix&) {});
    // A log of this size holds at most this many epochs. Time jumps a day at a time, without
    // the frames in between, and each jump plays the epochs due by then.
    qv::Scheduler& clock = t->scheduler();
    for (size_t i = 0; i <= size / 8 && !provider.source()->finished(); ++i) {
        clock.jumpTo(clock.now() + 24LL * 60 * 60 * 1000);
        clock.runPending();
    }
    return 0;
}
