#pragma once
// Test helper for the player menu and the rank screen: a local game service with the month's
// players, a signed-in player, a tips overlay and a holder for the screen under test.

#include <gtest/gtest.h>

#include <QStringList>

#include "core/global_data.h"
#include "core/info_screen_controller.h"
#include "core/screen_host.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/motion/tween.h"
#include "service/ranking_list_button.h"
#include "service/standing_screen.h"
#include "support/game_fixture.h"
#include "support/recording_host.h"
#include "tools/lib/game_service.h"

namespace quorvel::test {

using StandingHolder = quorvel::test::RecordingHost;

class StandingFixture : public GameFixture {
protected:
    StandingFixture() {
        service.keepRequests();  // the test reads what the game sent
        service.listen(0);
        t.settings().set("serverBaseAddress", service.baseAddress());
        t.stage().addChild(holder);
        info = std::make_shared<InfoScreenController>();
        t.stage().addChild(info);
        info->turnOffScreen();
        GlobalData::infoScreen = info;
        GlobalData::loggedScore = 40;  // a new player: the overlay shows its tips
        GlobalData::currentMonth = service.monthName();
    }

    // A player of this month with one game per entry of scores.
    qint64 addPlayer(const QString& name, const QString& password, std::vector<qint64> scores, int wins = 0,
                     int stars = 0) {
        const qint64 id = service.addAccount(name, name.toLower() + "@quorvel.test", password);
        for (std::size_t i = 0; i < scores.size(); ++i)
            service.addGame(
                {id, service.monthKey() + "-05 10:00:00", scores[i], int(i) < wins, stars, "key" + QString::number(i)});
        return id;
    }
    // Signs in a player of that name.
    void signIn(const QString& name, const QString& password) {
        GlobalData::loggedUser = name;
        GlobalData::loggedPassword = password;
    }
    // Fifty players of 40 px rows, with "Me" at place `ownPlace` (1 the best); returns Me's id.
    qint64 fiftyPlayersWithMeAt(int ownPlace) {
        qint64 me = 0;
        for (int place = 1; place <= 50; ++place) {
            const qint64 score = 10000 - 100 * place;
            if (place == ownPlace) me = addPlayer("Me", "pw", {score});
            else addPlayer("Runner" + QString::number(place), "x", {score});
        }
        signIn("Me", "pw");
        return me;
    }

    template <class S> std::shared_ptr<S> open() {
        auto s = std::make_shared<S>();
        holder->addChild(s);
        return s;
    }
    // The own-standing answer comes in (virtual time stands).
    void answersArrive() { t.waitNetworkIdle(8000); }
    // All 24 ticks of the count-up, then the top list's answer.
    void countUpAndList() {
        for (int i = 0; i < 24; ++i) t.advance(50);
        answersArrive();
    }

    static QString textOf(const qv::DisplayObject& o, const char* name) {
        auto* f = o.child<qv::TextField>(name);
        return f ? f->text() : QStringLiteral("<none>");
    }
    static QPointF pos(const qv::DisplayObject& o) { return {o.x(), o.y()}; }
    static bool shown(const qv::DisplayObject& o, const char* name) {
        auto* c = o.childByName(name);
        return c && c->visible();
    }
    int plays(const char* sound) { return int(t.sounds().events.count(QStringLiteral("play:") + sound)); }
    static qv::DisplayObject* knob(const StandingScreen& s) {
        return s.myRankScreenScroller_mc ? s.myRankScreenScroller_mc->childByName("myRankScreenScroller_btn") : nullptr;
    }
    // A finger on the knob, moved by each of dy in turn (relative to where it touched), then lifted.
    void dragKnob(const StandingScreen& s, std::initializer_list<double> dys, bool lift = true) {
        const QPointF at = knob(s)->boundsIn(&t.stage()).center();
        t.stage().touchBegin(at);
        for (double dy : dys) t.stage().touchMove(at + QPointF(0, dy));
        if (lift) t.stage().touchEnd(at + QPointF(0, dys.size() ? *(dys.end() - 1) : 0));
    }

    dev::GameService service;
    std::shared_ptr<StandingHolder> holder = std::make_shared<StandingHolder>();
    std::shared_ptr<InfoScreenController> info;
};

}  // namespace quorvel::test
