#pragma once
// The Qt backends of the app: the real-time driver and window, sounds, app control, storage.

#include <QElapsedTimer>
#include <QRasterWindow>
#include <QTimer>
#include <memory>

#include "platform/app/app_control.h"
#include "platform/sound/sound_system.h"
#include "platform/storage/storage.h"

namespace qv {

class Scheduler;
class Stage;

// Drives the scheduler from Qt's event loop on real time: wakes when the next timer or frame is
// due (or work was posted), delivers what is overdue once, and repaints after each frame.
class QtDriver : public QObject {
public:
    explicit QtDriver(Scheduler& s);
    void setRepaint(std::function<void()> fn) { repaint_ = std::move(fn); }

private:
    void wake();
    void schedule();
    Scheduler& scheduler_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::function<void()> repaint_;
    std::int64_t lastFrame_ = -1;
};

// The game window: the 480 x 800 stage scaled to fit with its aspect kept; mouse and touch map
// to stage touches, keys go to the focused input field.
class StageWindow : public QRasterWindow {
public:
    explicit StageWindow(Stage& stage);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void touchEvent(QTouchEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QTransform stageToWindow() const;
    QPointF toStage(QPointF windowPoint) const;
    Stage& stage_;
    bool down_ = false;
};

class QtSoundSystem : public SoundSystem {
public:
    QtSoundSystem();
    ~QtSoundSystem() override;
    void play(const QString& name) override;
    void stopAll() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class QtAppControl : public AppControl {
public:
    void keepAwake() override;
    void quit() override;
    void openUrl(const QString& url, const QString& target) override;
};

// Named stores as INI files in the app's data folder.
class FileStorage : public KeyValueStorage {
public:
    explicit FileStorage(QString folder);
    std::optional<QString> read(const QString& store, const QString& key) override;
    void write(const QString& store, const QString& key, const QString& value) override;
    bool flush(const QString& store) override;

private:
    QString path(const QString& store) const;
    QString folder_;
};

// The platform keychain through QtKeychain.
class KeychainStorage : public SecretStorage {
public:
    explicit KeychainStorage(QString service) : service_(std::move(service)) {}
    void readSecret(const QString& key, std::function<void(std::optional<QString>)> done) override;
    void writeSecret(const QString& key, const QString& value, std::function<void(bool)> done) override;

private:
    QString service_;
};

}  // namespace qv
