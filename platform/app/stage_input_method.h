#pragma once
// The stage's input fields and the platform's input method (a phone's soft keyboard, a desktop
// input method): answers the input method's queries about the focused field, takes the text it
// commits, and shows the keyboard while a field has the focus and hides it when none has.

#include <QTransform>
#include <QVariant>
#include <functional>
#include <memory>

class QInputMethodEvent;
class QInputMethodQueryEvent;

namespace qv {

class DisplayObject;
class Stage;

class StageInputMethod {
public:
    // Shows or hides the keyboard; the default asks Qt's input method.
    using KeyboardFn = std::function<void(bool visible)>;

    explicit StageInputMethod(Stage& stage);
    void setKeyboard(KeyboardFn fn) { keyboard_ = std::move(fn); }

    // One answer for the focused field; `stageToWindow` maps stage points to the window's.
    QVariant query(Qt::InputMethodQuery q, const QTransform& stageToWindow) const;
    void answer(QInputMethodQueryEvent& e, const QTransform& stageToWindow) const;
    // Committed text goes into the focused field as typed text; deleting before the cursor
    // takes characters off its end. Text still being composed is not shown.
    void apply(const QInputMethodEvent& e);
    // After anything that can move the focus (a touch, a frame in which a field left the stage):
    // tells the input method and shows or hides the keyboard when the focus changed.
    void syncFocus();

private:
    Stage& stage_;
    KeyboardFn keyboard_;
    std::weak_ptr<DisplayObject> focused_;
    bool shown_ = false;
};

}  // namespace qv
