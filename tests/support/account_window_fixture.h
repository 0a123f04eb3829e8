#pragma once
// A login, registration or recovery window held where the title holds it (its origin on the
// stage centre), talking to a local game service with one account.

#include <memory>

#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "support/game_fixture.h"
#include "support/recording_host.h"
#include "tools/lib/game_service.h"

namespace quorvel::test {

template <class Window> class AccountWindowFixture : public GameFixture {
protected:
    explicit AccountWindowFixture(const QString& password) {
        service.keepRequests();  // the test reads what the game sent
        service.listen(0);
        service.addAccount("Runner7", "run@quorvel.test", password);
        t.settings().set("serverBaseAddress", service.baseAddress());
        holder->setPosition(240, 400);  // the title screen's place: windows centre on the stage
        t.stage().addChild(holder);
    }
    // Makes a window on the holder and lets a few display frames pass (timelines settle).
    std::shared_ptr<Window> open() {
        auto w = std::make_shared<Window>();
        holder->addChild(w);
        t.advance(100);
        return w;
    }
    qv::TextField* field(Window& w, const char* n) { return w.template child<qv::TextField>(n); }
    QString text(Window& w, const char* n) { return field(w, n)->text(); }
    void tap(Window& w, const char* n) { ASSERT_TRUE(t.stage().tapObject(w.childByName(n))) << n; }
    // Taps the field (its first tap may empty it) and types into it.
    void type(Window& w, const char* n, const QString& s) {
        tap(w, n);
        t.stage().keyText(s);
    }
    dev::GameService service;
    std::shared_ptr<RecordingHost> holder = std::make_shared<RecordingHost>();
};

}  // namespace quorvel::test
