// The game window: stage drawing and touch, key and input-method input.
#include "platform/app/stage_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "platform/display/stage.h"
#include "platform/render/renderer.h"

namespace qv {

// Fits the stage into the window, paints it and turns window input into stage calls. One
// transform, computed afresh from the current window size, serves drawing and, inverted, pointer
// positions, so a touch lands on what is drawn there. Painting records the draw epoch it shows,
// and the check after each display frame compares the stage with it. The focus is synced after a
// press, after a frame and before painting, which keeps the input method in step with the stage.
StageWindow::StageWindow(Stage& stage, const QString& title) : stage_(stage), input_(stage) {
    setTitle(title);
    resize(480, 800);
}

QTransform StageWindow::stageToWindow() const {
    // The smaller ratio lets the whole stage fit, and the spare room is split evenly. A 960 x 1000
    // window gives min(2, 1.25) = 1.25: the stage is 600 wide, with 180 left on either side.
    const double s = std::min(width() / double(Stage::kWidth), height() / double(Stage::kHeight));
    const double ox = (width() - Stage::kWidth * s) / 2, oy = (height() - Stage::kHeight * s) / 2;
    QTransform t;
    t.translate(ox, oy);
    t.scale(s, s);
    return t;
}

QPointF StageWindow::toStage(QPointF p) const { return stageToWindow().inverted().map(p); }

void StageWindow::frameDone() {
    input_.syncFocus();  // a field may have left the stage in this frame
    if (stage_.changedSince(shownEpoch_)) update();
}

bool StageWindow::event(QEvent* e) {
    if (e->type() == QEvent::InputMethodQuery) {
        input_.answer(*static_cast<QInputMethodQueryEvent*>(e), stageToWindow());
        return true;
    }
    if (e->type() == QEvent::InputMethod) {
        input_.apply(*static_cast<QInputMethodEvent*>(e));
        e->accept();
        return true;
    }
    return QRasterWindow::event(e);
}

void StageWindow::paintEvent(QPaintEvent*) {
    input_.syncFocus();
    // Taken before drawing: the epoch moves on here, so a change made during the painting gets a
    // later stamp than this picture and still leads to a repaint.
    shownEpoch_ = DisplayObject::takeDrawEpoch();
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), height()), Qt::black);
    const QTransform t = stageToWindow();
    p.setClipRect(t.mapRect(QRectF(0, 0, Stage::kWidth, Stage::kHeight)));
    p.fillRect(t.mapRect(QRectF(0, 0, Stage::kWidth, Stage::kHeight)), QColor(0x10, 0x1c, 0x24));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Renderer::drawStage(p, stage_, t);
}

void StageWindow::mousePressEvent(QMouseEvent* e) {
    down_ = true;
    stage_.touchBegin(toStage(e->position()));
    input_.syncFocus();
}

void StageWindow::mouseMoveEvent(QMouseEvent* e) {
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
        case QEventPoint::Pressed:
            stage_.touchBegin(s);
            input_.syncFocus();
            break;
        case QEventPoint::Updated: stage_.touchMove(s); break;
        case QEventPoint::Released: stage_.touchEnd(s); break;
        default: break;
        }
    }
    e->accept();
}

void StageWindow::keyPressEvent(QKeyEvent* e) {
    // Tested before the text branch, because a Backspace event carries a control character as its
    // text.
    if (e->key() == Qt::Key_Backspace) stage_.keyBackspace();
    else if (e->matches(QKeySequence::Paste)) {
        // Pasted text goes through the field's allowed-character pattern like typed text.
        if (auto* cb = QGuiApplication::clipboard()) stage_.keyText(cb->text());
    } else if (!e->text().isEmpty()) stage_.keyText(e->text());
}

}  // namespace qv
