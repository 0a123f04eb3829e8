// Virtual-time runtime for tests.
#include "platform/testing/test_runtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

#include "platform/map/tile_loader.h"
#include "platform/net/http_client_qt.h"
#include "platform/render/renderer.h"
#include "platform/timeline/library.h"

namespace qv {

// Assembles a runtime from recording, scripted and in-memory backends plus the Qt HTTP client,
// then offers ways to wait for real network traffic and to draw the stage. The waiting loops
// measure real time and run deferred calls at the present app clock, which they never move
// forward.
QString assetsRoot() { return ":/assets"; }

TestRuntime::TestRuntime() : TestRuntime(Options{}) {}

TestRuntime::TestRuntime(Options o) {
    auto sounds = std::make_unique<RecordingSoundSystem>();
    rt_.setSounds(std::move(sounds));
    auto tr = std::make_unique<RecordingTrace>();
    rt_.setTrace(std::move(tr));
    auto app = std::make_unique<RecordingAppControl>();
    rt_.setApp(std::move(app));
    auto st = std::make_unique<MemoryStorage>();
    rt_.setStorage(std::move(st));
    auto sec = std::make_unique<MemorySecretStorage>();
    rt_.setSecrets(std::move(sec));
    auto rnd = std::make_unique<ScriptedRandom>();
    rt_.setRandom(std::move(rnd));
    auto loc = std::make_unique<ScriptedLocationProvider>();
    rt_.setLocation(std::move(loc));
    rt_.setHttp(std::make_unique<QtHttpClient>());
    rt_.scheduler().setWallBase(o.wallBase);
    // The backends must all be set by now, as install() names any gap and the test process then
    // aborts.
    if (const QString e = rt_.install(); !e.isEmpty()) qFatal("test runtime: %s", qPrintable(e));
    if (o.loadAssets) {
        auto lib = std::make_unique<Library>();
        const QStringList errors = lib->loadDirectory(assetsRoot());
        // Asset errors do not stop the set-up; they land in the recorded trace, which is already
        // installed here.
        for (const auto& e : errors) traces().line("asset: " + e);
        rt_.setLibrary(std::move(lib));
    }
}

// The Runtime destructor calls shutdown() again, finds no stage and returns.
TestRuntime::~TestRuntime() { rt_.shutdown(); }

bool TestRuntime::waitNetworkIdle(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (rt_.scheduler().hasDeferred()) rt_.scheduler().runPending();
        // Checked after the deferred calls have run, so a request started by one of them still
        // counts as busy.
        const bool busy =
            rt_.http().pending() > 0 || TileLoader::pendingEverywhere() > 0 || rt_.scheduler().hasDeferred();
        if (!busy) return true;
    }
    return false;
}

void TestRuntime::pumpEvents(int realMs) {
    QElapsedTimer t;
    t.start();
    // The body runs before the time check, so even a realMs of 0 handles one round of events.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (rt_.scheduler().hasDeferred()) rt_.scheduler().runPending();
    } while (t.elapsed() < realMs);
}

QImage TestRuntime::renderStage() {
    QImage img(Stage::kWidth, Stage::kHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so areas the stage leaves unpainted need this
    // fill.
    img.fill(Qt::black);
    QPainter p(&img);
    Renderer::drawStage(p, stage(), QTransform());
    return img;
}

}  // namespace qv
