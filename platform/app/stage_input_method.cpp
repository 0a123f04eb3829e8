// Input-method support for the stage's text fields.
#include "platform/app/stage_input_method.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>

#include "platform/display/stage.h"
#include "platform/display/text_field.h"

namespace qv {

namespace {

void systemKeyboard(bool visible) {
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!im) return;
    if (visible) im->show();
    else im->hide();
}

Qt::InputMethodHints hintsFor(const TextField& f) {
    // Our fields hold addresses, names and passwords: no word suggestions, no capitals forced.
    Qt::InputMethodHints h = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (f.password()) h |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
    else if (f.emailInput()) h |= Qt::ImhEmailCharactersOnly;
    return h;
}

}  // namespace

StageInputMethod::StageInputMethod(Stage& stage) : stage_(stage), keyboard_(systemKeyboard) {}

QVariant StageInputMethod::query(Qt::InputMethodQuery q, const QTransform& stageToWindow) const {
    const TextField* f = stage_.focus();
    if (q == Qt::ImEnabled) return f != nullptr;
    if (!f) return {};
    // A password is never handed out, not even to the input method.
    const QString text = f->password() ? QString() : f->text();
    const QRectF box = stageToWindow.mapRect(f->boundsIn(&stage_));
    switch (q) {
    case Qt::ImHints: return int(hintsFor(*f));
    case Qt::ImSurroundingText: return text;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: return int(text.size());  // typing always goes on at the end
    case Qt::ImCurrentSelection: return QString();
    case Qt::ImCursorRectangle: return QRectF(box.right(), box.top(), 1, box.height());
    case Qt::ImInputItemClipRectangle: return box;
    default: return {};
    }
}

void StageInputMethod::answer(QInputMethodQueryEvent& e, const QTransform& stageToWindow) const {
    for (const Qt::InputMethodQuery q :
         {Qt::ImEnabled, Qt::ImHints, Qt::ImSurroundingText, Qt::ImCursorPosition, Qt::ImAnchorPosition,
          Qt::ImCurrentSelection, Qt::ImCursorRectangle, Qt::ImInputItemClipRectangle}) {
        if (e.queries() & q) e.setValue(q, query(q, stageToWindow));
    }
    e.accept();
}

void StageInputMethod::apply(const QInputMethodEvent& e) {
    // Only edits that end at the cursor (the end of the text) can be made to our fields.
    if (e.replacementLength() > 0 && e.replacementStart() < 0 && e.replacementStart() + e.replacementLength() == 0) {
        for (int i = 0; i < e.replacementLength(); ++i) stage_.keyBackspace();
    }
    if (!e.commitString().isEmpty()) stage_.keyText(e.commitString());
}

void StageInputMethod::syncFocus() {
    TextField* f = stage_.focus();
    auto before = focused_.lock();
    if (f == before.get() && shown_ == (f != nullptr)) return;
    focused_ = f ? f->weak_from_this() : std::weak_ptr<DisplayObject>();
    if (QInputMethod* im = QGuiApplication::inputMethod()) {
        im->reset();  // what was being composed belonged to the other field
        im->update(Qt::ImQueryAll);
    }
    shown_ = f != nullptr;
    if (keyboard_) keyboard_(shown_);
}

}  // namespace qv
