// The game window and the platform's input method: queries, committed text and the keyboard,
// driven by synthesized input-method and mouse events.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QMouseEvent>

#include "platform/app/stage_window.h"
#include "platform/display/text_field.h"
#include "platform/testing/test_runtime.h"

using namespace qv;

namespace {

// Sends Qt events straight to a StageWindow over a stage with two input fields, then checks its
// answers, the fields' text and the on and off calls collected in keyboard. SetUp makes an e-mail
// field and a password field, and a press inside one gives it the focus. Queries and commits then
// concern the focused field; with none focused, a commit changes nothing. The window is shown in
// one test only, where a drawn frame is needed.
class InputMethodWindow : public ::testing::Test {
protected:
    void SetUp() override {
        email = field(QPointF(40, 100));
        email->setEmailInput(true);
        // The caret makes this a list of refused characters, here just the space.
        email->setRestrict("^ ");
        password = field(QPointF(40, 200));
        password->setPassword(true);
        password->setText("secret");
        window = std::make_unique<StageWindow>(t.stage(), "input test");
        window->stageInput().setKeyboard([this](bool shown) { keyboard.push_back(shown); });
    }

    std::shared_ptr<TextField> field(QPointF at) {
        auto f = std::make_shared<TextField>(QSizeF(200, 40), TextFormat{});
        f->setInput(true);
        f->setPosition(at.x(), at.y());
        t.stage().addChild(f);
        return f;
    }

    // The window is the stage's own size, so window and stage points are the same.
    void press(QPointF p) {
        QMouseEvent down(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &up);
    }

    QVariant ask(Qt::InputMethodQuery q) {
        // The event carries the question in and the answer out: sendEvent returns after the window
        // has filled it in, so the value can be read at once.
        QInputMethodQueryEvent e(q);
        QCoreApplication::sendEvent(window.get(), &e);
        return e.value(q);
    }

    // A range replaces existing text and is counted from the cursor, so a negative start reaches
    // back before it. The defaults simply insert.
    void commit(const QString& text, int from = 0, int length = 0) {
        QInputMethodEvent e;
        e.setCommitString(text, from, length);
        QCoreApplication::sendEvent(window.get(), &e);
    }

    // Declared first and so destroyed last, because the window and the fields use its stage.
    TestRuntime t;
    std::shared_ptr<TextField> email, password;
    std::unique_ptr<StageWindow> window;
    std::vector<bool> keyboard;
};

TEST_F(InputMethodWindow, AnswersForTheFocusedFieldWithItsKindOfKeyboard) {
    EXPECT_FALSE(ask(Qt::ImEnabled).toBool());
    EXPECT_FALSE(ask(Qt::ImHints).isValid());

    email->setText("ab");
    press(QPointF(60, 120));
    EXPECT_TRUE(ask(Qt::ImEnabled).toBool());
    const auto emailHints = Qt::InputMethodHints(ask(Qt::ImHints).toInt());
    EXPECT_TRUE(emailHints & Qt::ImhEmailCharactersOnly);
    EXPECT_TRUE(emailHints & Qt::ImhNoPredictiveText);
    EXPECT_FALSE(emailHints & Qt::ImhHiddenText);
    EXPECT_EQ(ask(Qt::ImSurroundingText).toString(), "ab");
    EXPECT_EQ(ask(Qt::ImCursorPosition).toInt(), 2);
    // The field's position and size in window points, which here equal stage points.
    EXPECT_EQ(ask(Qt::ImInputItemClipRectangle).toRectF(), QRectF(40, 100, 200, 40));
    EXPECT_EQ(keyboard, (std::vector<bool>{true}));

    press(QPointF(60, 220));
    const auto passwordHints = Qt::InputMethodHints(ask(Qt::ImHints).toInt());
    EXPECT_TRUE(passwordHints & Qt::ImhHiddenText);
    EXPECT_TRUE(passwordHints & Qt::ImhSensitiveData);
    EXPECT_FALSE(passwordHints & Qt::ImhEmailCharactersOnly);
    EXPECT_EQ(ask(Qt::ImSurroundingText).toString(), "") << "a password is never handed to the input method";
    EXPECT_EQ(keyboard, (std::vector<bool>{true, true}));  // shown again with the password's hints

    press(QPointF(60, 225));  // the same field again: nothing to tell
    EXPECT_EQ(keyboard.size(), 2u);
}

TEST_F(InputMethodWindow, CommittedTextGoesThroughTheFieldsRules) {
    commit("lost");  // no field has the focus
    EXPECT_EQ(email->text(), "");

    press(QPointF(60, 120));
    commit("demo @quorvel.test");
    EXPECT_EQ(email->text().toStdString(), "demo@quorvel.test") << "the field's pattern refuses spaces";
    // Removes the five characters of ".test".
    commit("", -5, 5);  // deleting before the cursor
    EXPECT_EQ(email->text().toStdString(), "demo@quorvel");
    // Steps back over the final "l" and puts "x" in its place, as an input method does when it
    // corrects a typed letter.
    commit("x", -1, 1);
    EXPECT_EQ(email->text().toStdString(), "demo@quorvex");
    // Carries only preedit text and no commit string.
    QInputMethodEvent composing("pre", {});
    QCoreApplication::sendEvent(window.get(), &composing);
    EXPECT_EQ(email->text().toStdString(), "demo@quorvex") << "text still being composed is not typed";
    EXPECT_EQ(password->text(), "secret");
}

TEST_F(InputMethodWindow, KeyboardHidesWhenTheFocusedFieldLeavesTheStage) {
    press(QPointF(60, 120));
    ASSERT_EQ(keyboard, (std::vector<bool>{true}));
    t.stage().removeChild(email);
    // Queries reflect the removal immediately, whereas the keyboard callback waits for a frame.
    EXPECT_FALSE(ask(Qt::ImEnabled).toBool());
    // The next frame drawn tells the input method.
    window->show();
    QElapsedTimer clock;
    clock.start();
    // Painting happens in real time, so a repaint is requested on each pass until the second call
    // arrives or 5 seconds are over.
    while (keyboard.size() < 2 && clock.elapsed() < 5000) {
        window->update();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
}

}  // namespace
