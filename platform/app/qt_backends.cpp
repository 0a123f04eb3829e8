// Qt backends: real-time driver, window, sounds, app control and storage.
#include "platform/app/qt_backends.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QSettings>
#include <QSoundEffect>
#include <QUrl>
#include <map>
#include <qt6keychain/keychain.h>
#include <vector>

#include "platform/app/trace.h"
#include "platform/display/stage.h"
#include "platform/render/renderer.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"
#include "platform/timeline/library.h"

namespace qv {

// Connects the platform's interfaces to Qt. QtDriver's single-shot timer leads to wake(), which
// brings the scheduler up to real time, repaints if a new frame came, and sets the timer again
// through schedule(). StageWindow draws the stage and sends input back to it, using one transform
// for both directions. The sound system keeps small pools of effects per name. File storage
// answers at once, while the keychain classes answer later through the scheduler.
QtDriver::QtDriver(Scheduler& s) : scheduler_(s) {
    clock_.start();
    // Read right after clock_ starts, so that this wall time belongs to elapsed time 0.
    scheduler_.setWallBase(QDateTime::currentMSecsSinceEpoch());
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { wake(); });
    // A timer that is already due is left alone, and a longer wait is cut to 0 ms. Starting the
    // timer instead of calling wake() keeps the pass out of the poster's call stack.
    scheduler_.setWakeHook([this] {
        // Posted from outside a pass (an HTTP answer, a fix): run soon, on the event loop.
        if (!timer_.isActive() || timer_.remainingTime() > 0) timer_.start(0);
    });
    schedule();
}

void QtDriver::wake() {
    // Read once, so that the jump and the run aim at the same moment.
    const std::int64_t t = clock_.elapsed();
    // Everything overdue runs once at the present time; nothing bursts after a stall.
    scheduler_.jumpTo(t);
    scheduler_.runUntil(t);
    const std::int64_t frame = scheduler_.nextFrameTime();
    // A changed next frame time means a frame has passed, so a wake for a mere timer does not
    // repaint. Until a repaint function is set, lastFrame_ stays untouched.
    if (frame != lastFrame_ && repaint_) {
        lastFrame_ = frame;
        repaint_();
    }
    // Comes last, so the time spent on timers and painting is already taken off the next wait.
    schedule();
}

// Overdue work gives a wait of 0. The cap of 1000 ms keeps the cast to int in range, and a longer
// wait is simply measured again: due at 5000 with 1200 elapsed leaves 3800, so the timer fires
// after 1000 and reschedules.
void QtDriver::schedule() {
    const std::int64_t wait = std::max<std::int64_t>(0, scheduler_.nextDue() - clock_.elapsed());
    timer_.start(int(std::min<std::int64_t>(wait, 1000)));
}

StageWindow::StageWindow(Stage& stage) : stage_(stage) {
    setTitle("Quorvel");
    resize(480, 800);
}

// The smaller ratio wins, so the whole stage fits, and the rest is split into equal bars. With a
// 480 x 800 stage in a 1000 x 800 window, s is 1, ox is 260 and oy is 0.
QTransform StageWindow::stageToWindow() const {
    const double s = std::min(width() / double(Stage::kWidth), height() / double(Stage::kHeight));
    const double ox = (width() - Stage::kWidth * s) / 2, oy = (height() - Stage::kHeight * s) / 2;
    QTransform t;
    // Translate must come before scale: points are then scaled first and moved after, which keeps
    // the offsets in window pixels.
    t.translate(ox, oy);
    t.scale(s, s);
    return t;
}

// A point in the bars maps outside the stage; in the 1000 x 800 example, window x 0 becomes -260.
QPointF StageWindow::toStage(QPointF p) const { return stageToWindow().inverted().map(p); }

void StageWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), height()), Qt::black);
    const QTransform t = stageToWindow();
    // The clip keeps whatever lies beyond the stage's edges from showing in the black bars.
    p.setClipRect(t.mapRect(QRectF(0, 0, Stage::kWidth, Stage::kHeight)));
    p.fillRect(t.mapRect(QRectF(0, 0, Stage::kWidth, Stage::kHeight)), QColor(0x10, 0x1c, 0x24));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Renderer::drawStage(p, stage_, t);
}

void StageWindow::mousePressEvent(QMouseEvent* e) {
    down_ = true;
    stage_.touchBegin(toStage(e->position()));
}

void StageWindow::mouseMoveEvent(QMouseEvent* e) {
    // Moves without a pressed button are only hovering and must not reach the stage as a touch.
    if (down_) stage_.touchMove(toStage(e->position()));
}

void StageWindow::mouseReleaseEvent(QMouseEvent* e) {
    down_ = false;
    stage_.touchEnd(toStage(e->position()));
}

void StageWindow::touchEvent(QTouchEvent* e) {
    for (const auto& pt : e->points()) {
        const QPointF s = toStage(pt.position());
        switch (pt.state()) {
        case QEventPoint::Pressed: stage_.touchBegin(s); break;
        case QEventPoint::Updated: stage_.touchMove(s); break;
        case QEventPoint::Released: stage_.touchEnd(s); break;
        default: break;
        }
    }
    // An unaccepted touch can come back from Qt as mouse events, and the stage would then get it
    // twice.
    e->accept();
}

void StageWindow::keyPressEvent(QKeyEvent* e) {
    // Backspace and paste are tested before the text branch, because their key events can carry
    // control characters as text.
    if (e->key() == Qt::Key_Backspace) stage_.keyBackspace();
    else if (e->matches(QKeySequence::Paste)) {
        // Pasted text goes through the field's allowed-character pattern like typed text.
        if (auto* cb = QGuiApplication::clipboard()) stage_.keyText(cb->text());
    } else if (!e->text().isEmpty()) stage_.keyText(e->text());
}

// Holds one pool of effects per sound name, and a flag that limits the missing-output trace to one
// line.
struct QtSoundSystem::Impl {
    std::map<QString, std::vector<std::unique_ptr<QSoundEffect>>> pools;
    bool warned = false;
};

QtSoundSystem::QtSoundSystem() : impl_(std::make_unique<Impl>()) {}
QtSoundSystem::~QtSoundSystem() = default;

void QtSoundSystem::play(const QString& name) {
    const QString path = rt().library().soundPath(name);
    if (path.isEmpty()) {
        trace("unknown sound " + name);
        return;
    }
    auto& pool = impl_->pools[name];
    // Overlapping plays: take an idle effect from the sound's small pool, else add one.
    QSoundEffect* idle = nullptr;
    for (auto& e : pool)
        if (!e->isPlaying()) idle = e.get();
    // Four effects per name is the limit. With all four playing, the first is used again, so the
    // pool cannot be empty at that point.
    if (!idle && pool.size() < 4) {
        auto e = std::make_unique<QSoundEffect>();
        // A Qt resource path such as ":/a.wav" has to become "qrc:/a.wav", since the effect takes
        // a URL.
        e->setSource(path.startsWith(":") ? QUrl("qrc" + path) : QUrl::fromLocalFile(path));
        idle = e.get();
        pool.push_back(std::move(e));
    }
    if (!idle) idle = pool.front().get();
    if (idle->status() == QSoundEffect::Error) {
        if (!impl_->warned) trace("sound output unavailable; playing without sound");
        impl_->warned = true;
        return;
    }
    idle->play();
}

void QtSoundSystem::stopAll() {
    for (auto& [n, pool] : impl_->pools)
        for (auto& e : pool) e->stop();
}

void QtAppControl::keepAwake() {
    // Phones keep the screen on through the platform's window flag; a desktop has no such
    // switch for a plain window, so this is best effort.
    trace("keep awake");
}

void QtAppControl::quit() { QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection); }

void QtAppControl::openUrl(const QString& url, const QString& target) {
    (void)target;  // a desktop browser opens every address in a window of its own
    QDesktopServices::openUrl(QUrl(url));
}

FileStorage::FileStorage(QString folder) : folder_(std::move(folder)) { QDir().mkpath(folder_); }

QString FileStorage::path(const QString& store) const {
    // Store names are ours (constants in the code), never player input.
    return folder_ + "/" + store + ".ini";
}

std::optional<QString> FileStorage::read(const QString& store, const QString& key) {
    QSettings s(path(store), QSettings::IniFormat);
    // Asked first, so that a missing key gives nullopt while a stored empty text remains a value.
    if (!s.contains(key)) return std::nullopt;
    return s.value(key).toString();
}

void FileStorage::write(const QString& store, const QString& key, const QString& value) {
    QSettings s(path(store), QSettings::IniFormat);
    s.setValue(key, value);
}

// sync() writes pending changes out, and the status then tells whether file access or the format
// failed.
bool FileStorage::flush(const QString& store) {
    QSettings s(path(store), QSettings::IniFormat);
    s.sync();
    return s.status() == QSettings::NoError;
}

// The job deletes itself after finishing, so its text is copied out inside the handler. Any error,
// a missing entry included, gives nullopt. The handler does not use this object, but it needs the
// runtime still installed.
void KeychainStorage::readSecret(const QString& key, std::function<void(std::optional<QString>)> done) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
        std::optional<QString> v;
        if (j->error() == QKeychain::NoError) v = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        rt().scheduler().post([done, v] { done(v); });
    });
    job->start();
}

void KeychainStorage::writeSecret(const QString& key, const QString& value, std::function<void(bool)> done) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
        const bool ok = j->error() == QKeychain::NoError;
        if (!ok) trace("protected storage unavailable");
        // Posted so that done runs from the scheduler like other work, not inside the keychain's
        // signal; done may be empty.
        rt().scheduler().post([done, ok] {
            if (done) done(ok);
        });
    });
    job->start();
}

}  // namespace qv
