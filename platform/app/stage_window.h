#pragma once
// The window that shows the stage.

#include <QRasterWindow>
#include <QString>
#include <cstdint>

#include "platform/app/stage_input_method.h"

namespace qv {

class Stage;

// The game window: the 480 x 800 stage scaled to fit with its aspect kept; mouse and touch map
// to stage touches, keys and the input method's text go to the focused input field.
class StageWindow : public QRasterWindow {
public:
    StageWindow(Stage& stage, const QString& title);
    // Called after each display frame: asks for a repaint only when the stage changed since
    // the picture on screen, so a still screen costs no drawing at all.
    void frameDone();
    StageInputMethod& stageInput() { return input_; }

protected:
    bool event(QEvent*) override;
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
    StageInputMethod input_;
    bool down_ = false;
    std::uint64_t shownEpoch_ = 0;  // the picture on screen shows the stage as of this epoch
};

}  // namespace qv
