// Test entry point: an offscreen GUI application, so fonts, images and networking work.
#include <gtest/gtest.h>
#include <QGuiApplication>

// Sanitizer settings of the test program itself: ctest's per-test environment cannot carry a
// list of variables through test discovery, so they are compiled in. Qt keeps some allocations
// to the end of the process on purpose, so leak checking stays off.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
