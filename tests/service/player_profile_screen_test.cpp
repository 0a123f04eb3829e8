// The player profile against local services: totals, the history pager, map pictures, the
// tips overlay and what failed or late exchanges leave behind.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include "core/global_data.h"
#include "core/info_screen_controller.h"
#include "core/screen_host.h"
#include "platform/display/graphic.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "service/canned_service.h"
#include "service/player_profile_screen.h"
#include "support/game_fixture.h"
#include "support/recording_host.h"
#include "tools/lib/game_service.h"

using namespace quorvel;
using quorvel::testing::CannedService;

namespace {
using Holder = quorvel::test::RecordingHost;

// Paints one flat colour, so the middle pixel alone tells which picture arrived. JPEG is lossy
// even at quality 100, which is why the tests compare colours through near() and not for equality.
QByteArray jpeg(QColor colour, int w = 240, int h = 240) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 100);
    return bytes;
}

// Builds the form-encoded answer to getprofile. The name alone is percent-encoded, so "Zoë"
// travels as UTF-8 bytes; the other arguments go in as they are and must hold no "&" or "%". Score
// 48210 and rank 3 are fixed, and the totals test expects exactly these.
QByteArray totals(const QString& name, const QString& games, const QString& stars, const QString& trophies) {
    return ("resultName=" + QUrl::toPercentEncoding(name) + "&resultGames=" + games.toUtf8() +
            "&resultScore=48210&resultRank=3&resultStars=" + stars.toUtf8() + "&resultTrophies=" + trophies.toUtf8());
}

// One game of the history. The fields are text so that a test can send forms a number would lose,
// such as trophies "01" or a date with no time. The picture is the bare key: "k1" is served from
// upload/k1.jpg.
struct Entry {
    QString date, score, trophies, stars, picture;
};
// Writes the entries in the order given, which is the order the pager steps through. Values are
// not XML-escaped, so "<" or "&" in one would break the markup. An empty list gives a well-formed
// page with no entry, unlike the broken pages further down.
QByteArray history(const std::vector<Entry>& entries) {
    QByteArray out = "<?xml version=\"1.0\"?>\n<games>\n";
    for (const Entry& e : entries)
        out += ("  <entry><date_created>" + e.date + "</date_created><score>" + e.score + "</score><trophies>" +
                e.trophies + "</trophies><stars>" + e.stars + "</stars><map_picture>" + e.picture +
                "</map_picture></entry>\n")
                   .toUtf8();
    return out + "</games>\n";
}
}  // namespace

// Fixture that puts an info screen and a recording holder on the stage and points the game at a
// local canned service. Tests set the replies first and then call open(), because the screen
// starts asking once it is in the holder.
class Profile : public quorvel::test::GameFixture {
protected:
    Profile() {
        // The service has to listen before its base address is read for the settings on the next
        // line.
        EXPECT_TRUE(canned.listen());
        t.settings().set("serverBaseAddress", canned.baseAddress());
        GlobalData::loggedScore = 50;  // a new player: tips are shown
        t.stage().addChild(info);
        // The info screen starts switched off, so a label or a visible tip seen later comes from
        // the test's own steps.
        info->turnOffScreen();
        GlobalData::infoScreen = info;
        t.stage().addChild(holder);
    }
    // The caller shares ownership with the holder. A test can therefore still inspect the screen
    // after the holder has let it go, and has to drop its own pointer as well to see the screen
    // destroyed.
    std::shared_ptr<PlayerProfileScreen> open(double id = 42) {
        auto p = std::make_shared<PlayerProfileScreen>(id);
        holder->addChild(p);
        return p;
    }
    // The usual three games of a player with 12 in total, each with its own picture.
    void threeGames() {
        // These are defaults: a test that needs a delay, a failure or another body sets the same
        // key again afterwards, and the later reply replaces this one.
        canned.setText("getprofile", totals("runner7", "12", "2.5", "3"));
        canned.set("getgames", {200, "text/xml",
                                history({{"2026-01-05 18:02:11", "4410", "1", "3", "k1"},
                                         {"2025-12-31", "960", "01", "0", "k2"},
                                         {"2025-12-30 07:00:00", "30", "0", "5", "k3"}})});
        canned.set("upload/k1.jpg", {200, "image/jpeg", jpeg(Qt::red)});
        // The three pictures differ in size and shape, 240 x 240, 600 x 400 and 100 x 100, so that
        // fitting them to one frame is exercised as well.
        canned.set("upload/k2.jpg", {200, "image/jpeg", jpeg(Qt::green, 600, 400)});
        canned.set("upload/k3.jpg", {200, "image/jpeg", jpeg(Qt::blue, 100, 100)});
    }
    QString text(PlayerProfileScreen& p, const char* n) { return p.child<qv::TextField>(n)->text(); }
    bool shown(PlayerProfileScreen& p, const char* n) { return p.childByName(n)->visible(); }
    QString label(PlayerProfileScreen& p, const char* n) { return p.child<qv::MovieClip>(n)->currentLabel(); }
    // A pager button that is off has no tap handler at all, so this checks that a tap would do
    // nothing, which the "off" label by itself does not prove.
    bool listens(PlayerProfileScreen& p, const char* n) { return p.childByName(n)->hasTapHandler(); }
    // ASSERT_TRUE returns from this helper and not from the test, so after a missed tap the test
    // records the failure and carries on with its next line.
    void tap(PlayerProfileScreen& p, const char* n) { ASSERT_TRUE(t.stage().tapObject(p.childByName(n))) << n; }
    // The colour in the middle of the picture shown, or black when none is.
    QColor picture(PlayerProfileScreen& p) {
        auto* box = p.childByName("playerProfilePicContainer_mc");
        // The container has one child of its own and the loaded picture is added after it. Fewer
        // than two children therefore means that no picture is there yet.
        if (box->numChildren() < 2) return Qt::black;
        auto* bmp = dynamic_cast<qv::Bitmap*>(box->childAt(box->numChildren() - 1).get());
        if (!bmp) return Qt::black;
        // Samples the bitmap's own pixels, so the scaling on the stage has no influence on the
        // colour.
        return bmp->image().pixelColor(bmp->image().width() / 2, bmp->image().height() / 2);
    }
    // Each channel may be off by up to 29. That absorbs the JPEG loss, while pure red, green and
    // blue differ from each other by 255 in two channels and cannot be confused.
    static bool near(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 &&
               std::abs(a.blue() - b.blue()) < 30;
    }
    CannedService canned;
    // Both objects are made by their member initialisers, so they already exist when the
    // constructor body adds them to the stage.
    std::shared_ptr<InfoScreenController> info = std::make_shared<InfoScreenController>();
    std::shared_ptr<Holder> holder = std::make_shared<Holder>();
};

TEST_F(Profile, AsksForTheTotalsThenTheHistoryAtTheirAddresses) {
    threeGames();
    // Holds the totals back for longer than the 60 pumped below, which leaves a moment when the
    // screen is up and the totals are still on their way.
    canned.set("getprofile", {200, "text/plain", totals("runner7", "12", "2.5", "3"), false, 150});
    auto p = open(42);
    for (const char* n :
         {"name_txt", "games_txt", "score_txt", "rank_txt", "stars_txt", "trophies_txt", "loaderTop_mc",
          "loaderBottom_mc", "noGames_mc", "listDate_txt", "listScore_txt", "listTrophy_txt", "listGame_txt",
          "stars_mc", "playerProfilePicContainer_mc", "prev_btn", "next_btn", "playerProfileClose_btn"})
        EXPECT_NE(p->childByName(n), nullptr) << n;
    EXPECT_TRUE(listens(*p, "playerProfileClose_btn"));
    // The pager has nothing to step through before the history is in, so neither button may react,
    // while closing has to work from the start.
    EXPECT_FALSE(listens(*p, "next_btn"));
    EXPECT_FALSE(listens(*p, "prev_btn"));
    t.pumpEvents(60);
    EXPECT_EQ(canned.keys(), std::vector<QString>{"getprofile"});  // the history waits for the totals
    t.waitNetworkIdle();
    const auto keys = canned.keys();
    // The picture request follows the history without a tap. An ASSERT is needed here because
    // index 2 is read below.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[1], "getgames");
    // The patterns are anchored at both ends, so an extra or reordered parameter fails. Thirteen
    // digits fit a clock in milliseconds, which is why the value itself is left open.
    const QRegularExpression profile("^/tarvolin/pp\\.php5\\?var1=getprofile&var2=42&nocache=[0-9]{13}$");
    const QRegularExpression games("^/tarvolin/pp\\.php5\\?var1=getgames&var2=42&nocache=[0-9]{13}$");
    const QRegularExpression pic("^/tarvolin/upload/k1\\.jpg\\?nocache=[0-9]{13}$");
    EXPECT_TRUE(profile.match(QString::fromLatin1(canned.requests()[0].target)).hasMatch())
        << canned.requests()[0].target.toStdString();
    EXPECT_TRUE(games.match(QString::fromLatin1(canned.requests()[1].target)).hasMatch())
        << canned.requests()[1].target.toStdString();
    EXPECT_TRUE(pic.match(QString::fromLatin1(canned.requests()[2].target)).hasMatch())
        << canned.requests()[2].target.toStdString();
    for (const auto& r : canned.requests()) EXPECT_EQ(r.method, "GET");
}

// Covers the three formats: names in capitals, stars with at least one decimal and trophies padded
// to two digits. "4" becomes "4.0" but "3.75" keeps both decimals, and "7" becomes "07" but "123"
// is not cut.
TEST_F(Profile, TotalsAreWrittenTheProfileWay) {
    struct Case {
        const char *name, *stars, *trophies, *shownName, *shownStars, *shownTrophies;
    };
    const Case cases[] = {
        {"runner7", "4", "7", "RUNNER7", "4.0", "07"},
        {"Zoë", "0", "0", "ZOË", "0.0", "00"},
        {"a", "2.5", "10", "A", "2.5", "10"},
        {"b", "3.75", "123", "B", "3.75", "123"},
        {"c", "5", "9", "C", "5.0", "09"},
    };
    // With an empty history no picture is requested, so each case is about the totals alone.
    canned.set("getgames", {200, "text/xml", history({})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        canned.setText("getprofile", totals(c.name, "12", c.stars, c.trophies));
        auto p = open();
        t.waitNetworkIdle();
        EXPECT_EQ(text(*p, "name_txt"), c.shownName);
        EXPECT_EQ(text(*p, "stars_txt"), c.shownStars);
        EXPECT_EQ(text(*p, "trophies_txt"), c.shownTrophies);
        EXPECT_EQ(text(*p, "games_txt"), "12");
        EXPECT_EQ(text(*p, "score_txt"), "48210");
        EXPECT_EQ(text(*p, "rank_txt"), "3");
        EXPECT_FALSE(shown(*p, "loaderTop_mc"));
        // Takes the screen off the holder so that the next case starts with a fresh one and not on
        // top of this one.
        holder->removeChild(p.get());
    }
}

// Walks forward through all three games and back again. The number shown counts down from the
// games total: 12 for game 1, then 12 - 1 = 11 and 12 - 2 = 10. The history's length, 3, just
// bounds the pager.
TEST_F(Profile, ThreeGamesStepBothWaysWithTheirNumbersAndPictures) {
    threeGames();
    auto p = open();
    t.waitNetworkIdle();
    auto* box = p->childByName("playerProfilePicContainer_mc");
    // Game 1 of 3.
    EXPECT_EQ(text(*p, "listGame_txt"), "12");
    EXPECT_EQ(text(*p, "listDate_txt"), "05/01/2026");
    EXPECT_EQ(text(*p, "listScore_txt"), "4410");
    EXPECT_EQ(text(*p, "listTrophy_txt"), "YES");
    EXPECT_EQ(label(*p, "stars_mc"), "3star");
    // The star clip has to rest on its label; if it played on, the rating shown would change by
    // itself.
    EXPECT_FALSE(p->child<qv::MovieClip>("stars_mc")->isPlaying());
    EXPECT_EQ(label(*p, "prev_btn"), "off");
    EXPECT_EQ(label(*p, "next_btn"), "on");
    EXPECT_FALSE(listens(*p, "prev_btn"));
    EXPECT_TRUE(listens(*p, "next_btn"));
    EXPECT_FALSE(shown(*p, "noGames_mc"));
    EXPECT_FALSE(shown(*p, "loaderBottom_mc"));
    ASSERT_EQ(box->numChildren(), 2);
    EXPECT_TRUE(near(picture(*p), Qt::red));
    // The 240 x 240 picture is doubled to fill the 480 x 480 frame.
    EXPECT_NEAR(box->childAt(1)->width(), 480, 0.01);
    EXPECT_NEAR(box->childAt(1)->height(), 480, 0.01);

    // Drops the sounds heard so far, so the next check sees just the one made by the tap.
    t.sounds().events.clear();
    tap(*p, "next_btn");
    EXPECT_EQ(t.sounds().events, QStringList{"play:Beep1Sound"});
    EXPECT_TRUE(shown(*p, "loaderBottom_mc"));  // until game 2's picture has come
    EXPECT_EQ(label(*p, "prev_btn"), "on");
    EXPECT_EQ(label(*p, "next_btn"), "on");
    EXPECT_EQ(text(*p, "listGame_txt"), "11");
    EXPECT_EQ(text(*p, "listDate_txt"), "31/12/2025");  // no time after the date: the same form
    EXPECT_EQ(text(*p, "listTrophy_txt"), "NO");        // "01" is no win
    EXPECT_EQ(label(*p, "stars_mc"), "0star");
    t.waitNetworkIdle();
    EXPECT_FALSE(shown(*p, "loaderBottom_mc"));
    ASSERT_EQ(box->numChildren(), 2);  // the earlier picture made way
    EXPECT_TRUE(near(picture(*p), Qt::green));
    EXPECT_NEAR(box->childAt(1)->width(), 480, 0.01);  // 600 x 400 fills the frame too
    // Width and height are scaled separately, 600 by 0.8 and 400 by 1.2, so the picture is
    // stretched to the square and not cropped.
    EXPECT_NEAR(box->childAt(1)->height(), 480, 0.01);

    tap(*p, "next_btn");
    t.waitNetworkIdle();
    EXPECT_EQ(text(*p, "listGame_txt"), "10");
    EXPECT_EQ(label(*p, "next_btn"), "off");
    EXPECT_FALSE(listens(*p, "next_btn"));
    EXPECT_EQ(label(*p, "prev_btn"), "on");
    EXPECT_EQ(label(*p, "stars_mc"), "5star");
    EXPECT_TRUE(near(picture(*p), Qt::blue));

    // Stepping back from the last game has to give next_btn its handler again, not just its label.
    tap(*p, "prev_btn");
    EXPECT_EQ(text(*p, "listGame_txt"), "11");
    EXPECT_EQ(label(*p, "next_btn"), "on");
    EXPECT_TRUE(listens(*p, "next_btn"));
    EXPECT_EQ(label(*p, "prev_btn"), "on");
    // This tap comes without waiting for game 2's picture. The texts change at once, and after the
    // wait the picture has to be game 1's.
    tap(*p, "prev_btn");
    EXPECT_EQ(text(*p, "listGame_txt"), "12");
    EXPECT_EQ(label(*p, "prev_btn"), "off");
    EXPECT_FALSE(listens(*p, "prev_btn"));
    t.waitNetworkIdle();
    EXPECT_TRUE(near(picture(*p), Qt::red));
    // The current game is counted from 1, and the total is the number of entries received, not the
    // 12 from the totals.
    EXPECT_EQ(p->currentGame, 1);
    EXPECT_EQ(p->totalGames, 3);
}

// The totals say 7 while the history holds one entry. The game is numbered 7, so the number comes
// from the totals, and the pager has nowhere to go in either direction.
TEST_F(Profile, OneGameLeavesBothButtonsOffAndCarriesTheGamesTotal) {
    canned.setText("getprofile", totals("solo", "7", "1", "0"));
    canned.set("getgames", {200, "text/xml", history({{"2026-01-02", "120", "0", "1", "only"}})});
    canned.set("upload/only.jpg", {200, "image/jpeg", jpeg(Qt::red)});
    auto p = open();
    t.waitNetworkIdle();
    EXPECT_EQ(text(*p, "listGame_txt"), "7");
    EXPECT_EQ(label(*p, "prev_btn"), "off");
    EXPECT_EQ(label(*p, "next_btn"), "off");
    EXPECT_FALSE(listens(*p, "prev_btn"));
    EXPECT_FALSE(listens(*p, "next_btn"));
    EXPECT_EQ(label(*p, "stars_mc"), "1star");
}

TEST_F(Profile, NoGamesShowsItsClipAndStillAsksForTheTip) {
    canned.setText("getprofile", totals("fresh", "0", "0", "0"));
    canned.set("getgames", {200, "text/xml", "<games/>"});
    auto p = open();
    t.waitNetworkIdle();
    EXPECT_TRUE(shown(*p, "noGames_mc"));
    EXPECT_FALSE(shown(*p, "loaderBottom_mc"));
    EXPECT_FALSE(listens(*p, "next_btn"));
    EXPECT_FALSE(listens(*p, "prev_btn"));
    EXPECT_EQ(canned.requests().size(), 2u);  // no picture asked for
    // The counter shows that the tip was asked for; the clip itself is checked after the clock has
    // moved on by 3100.
    EXPECT_EQ(info->profileInfoShown, 1);
    t.advance(3100);
    EXPECT_EQ(info->currentLabel(), "profile");
    EXPECT_TRUE(info->visible());
}

TEST_F(Profile, TheTipIsAskedForOnceTheHistoryIsHandled) {
    threeGames();
    // Delays the history so that the check after 60 falls between the totals and the history. A
    // tip tied to the totals would already have been counted there.
    canned.set("getgames", {200, "text/xml", history({{"2026-01-05", "1", "1", "1", "k1"}}), false, 150});
    auto p = open();
    t.pumpEvents(60);
    EXPECT_EQ(info->profileInfoShown, 0);
    t.waitNetworkIdle();
    EXPECT_EQ(info->profileInfoShown, 1);
}

TEST_F(Profile, TotalsWithoutANameStayAsAuthoredAndTheHistoryIsStillAsked) {
    // The same clip without the screen's code gives the texts as drawn, so the comparison below
    // does not depend on what the art contains.
    auto authored = std::make_shared<qv::MovieClip>("PlayerProfileScreen");  // the art alone
    // Every field but the name is present. Without resultName none of them is written, yet the
    // exchange counts as finished: the top loader goes and the history is requested.
    canned.setText("getprofile", "resultGames=12&resultScore=5&resultRank=1&resultStars=3&resultTrophies=2");
    canned.set("getgames", {200, "text/xml", history({})});
    auto p = open();
    t.waitNetworkIdle();
    for (const char* n : {"name_txt", "games_txt", "score_txt", "rank_txt", "stars_txt", "trophies_txt"})
        EXPECT_EQ(text(*p, n), authored->child<qv::TextField>(n)->text()) << n;
    EXPECT_FALSE(shown(*p, "loaderTop_mc"));
    EXPECT_EQ(canned.keys(), (std::vector<QString>{"getprofile", "getgames"}));
    EXPECT_TRUE(shown(*p, "noGames_mc"));
}

// Separates exchanges that fail from those that arrive but cannot be read. A failed one, by status
// 500 or a dropped connection, hides the bottom loader; unreadable totals or broken history markup
// leave it turning. The top loader goes only when usable totals have come.
TEST_F(Profile, FailedAndBrokenAnswersChangeOnlyWhatTheyMay) {
    struct Case {
        const char* what;
        CannedService::Reply totals, games;
        bool loaderTop, loaderBottom, historyAsked, tipAsked;
    };
    const CannedService::Reply goodTotals{200, "text/plain", totals("x", "3", "1", "1")};
    const CannedService::Reply goodGames{200, "text/xml", history({{"2026-01-05", "1", "1", "1", "k1"}})};
    const Case cases[] = {
        {"totals 500", {500, "text/html", "<html>oops</html>"}, goodGames, true, false, false, false},
        {"totals hang up", {200, "", "", true}, goodGames, true, false, false, false},
        {"totals garbage", {200, "text/html", "<html><body>Service busy"}, goodGames, true, true, false, false},
        {"history 500", goodTotals, {500, "text/html", "oops"}, false, false, true, false},
        {"history hang up", goodTotals, {200, "", "", true}, false, false, true, false},
        {"history broken markup",
         goodTotals,
         {200, "text/xml", "<games><entry><score>1</games>"},
         false,
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canned.set("getprofile", c.totals);
        canned.set("getgames", c.games);
        canned.set("upload/k1.jpg", {200, "image/jpeg", jpeg(Qt::red)});
        // The service keeps its requests across the cases, so each case counts from where the one
        // before it stopped.
        const size_t before = canned.requests().size();
        auto p = open();
        t.waitNetworkIdle();
        EXPECT_EQ(shown(*p, "loaderTop_mc"), c.loaderTop);
        EXPECT_EQ(shown(*p, "loaderBottom_mc"), c.loaderBottom);
        EXPECT_FALSE(shown(*p, "noGames_mc"));    // as authored
        EXPECT_EQ(text(*p, "listGame_txt"), "");  // no game shown
        // Two requests are the totals and the history. A third would be a picture, which must not
        // be asked for although k1 is available.
        EXPECT_EQ(canned.requests().size() - before, c.historyAsked ? 2u : 1u);
        // The info screen is shared by all cases and its counter is not reset, so adding a case
        // that does ask for a tip would also raise the count seen by the cases after it.
        EXPECT_EQ(info->profileInfoShown, c.tipAsked ? 1 : 0);
        EXPECT_TRUE(listens(*p, "playerProfileClose_btn"));
        // Closing has to work whichever exchange broke. It also takes the screen off the holder
        // before the next case opens another.
        tap(*p, "playerProfileClose_btn");
        EXPECT_EQ(holder->calls.takeLast(), "closePlayerProfile");
    }
}

// Game 2 fails by its status and game 3 by its content, a 200 whose body is no image. In both
// cases the red picture of game 1 stays while the texts move on.
TEST_F(Profile, AFailingPictureHidesTheLoaderAndKeepsThePreviousOne) {
    threeGames();
    canned.set("upload/k2.jpg", {404, "text/plain", "gone"});
    canned.set("upload/k3.jpg", {200, "image/jpeg", "not a picture at all"});
    auto p = open();
    t.waitNetworkIdle();
    EXPECT_TRUE(near(picture(*p), Qt::red));
    for (int step = 2; step <= 3; ++step) {
        SCOPED_TRACE(step);
        tap(*p, "next_btn");
        EXPECT_TRUE(shown(*p, "loaderBottom_mc"));
        t.waitNetworkIdle();
        EXPECT_FALSE(shown(*p, "loaderBottom_mc"));
        EXPECT_EQ(p->childByName("playerProfilePicContainer_mc")->numChildren(), 2);
        EXPECT_TRUE(near(picture(*p), Qt::red));
        // Step 2 shows 13 - 2 = 11 and step 3 shows 10, so the number follows the game and not the
        // picture.
        EXPECT_EQ(text(*p, "listGame_txt"), QString::number(13 - step));
    }
}

TEST_F(Profile, SteppingQuicklyShowsOnlyTheLastGamesPicture) {
    threeGames();
    auto p = open();
    t.waitNetworkIdle();
    // Game 2's picture comes last of all; game 3's was asked for after it.
    canned.set("upload/k2.jpg", {200, "image/jpeg", jpeg(Qt::green), false, 300});
    canned.set("upload/k3.jpg", {200, "image/jpeg", jpeg(Qt::blue), false, 20});
    tap(*p, "next_btn");
    // Gives game 2's request time to go out, so that there really is an older answer that can
    // arrive after game 3's.
    t.pumpEvents(30);
    tap(*p, "next_btn");
    t.waitNetworkIdle();
    EXPECT_EQ(text(*p, "listGame_txt"), "10");
    // Game 3's answer is held for 20 and game 2's for 300, so green arrives last. Taking whichever
    // answer came last would show green here, or leave a third child in the container.
    EXPECT_TRUE(near(picture(*p), Qt::blue));
    EXPECT_EQ(p->childByName("playerProfilePicContainer_mc")->numChildren(), 2);
    EXPECT_FALSE(shown(*p, "loaderBottom_mc"));
}

TEST_F(Profile, CloseWorksWhileLoadingAndLateAnswersAreDropped) {
    threeGames();
    canned.set("getprofile", {200, "text/plain", totals("late", "12", "1", "1"), false, 200});
    auto p = open();  // still referenced here after its holder removed it
    t.advance(3100);
    info->showScreen("myrank");
    t.sounds().events.clear();
    // The totals are still held back at this point, so the close happens in the middle of the
    // exchange.
    tap(*p, "playerProfileClose_btn");
    EXPECT_EQ(t.sounds().events, QStringList{"play:Beep1Sound"});
    EXPECT_EQ(info->currentLabel(), "off");
    EXPECT_EQ(holder->calls, QStringList{"closePlayerProfile"});
    EXPECT_FALSE(p->parent());
    t.waitNetworkIdle();
    // Had the late totals been handled, they would have filled in the name and sent the history
    // request as well.
    EXPECT_EQ(canned.keys(), std::vector<QString>{"getprofile"});  // the late totals changed nothing
    EXPECT_EQ(text(*p, "name_txt"), "");
    EXPECT_EQ(info->profileInfoShown, 0);
}

TEST_F(Profile, ADestroyedProfileIgnoresItsAnswers) {
    threeGames();
    canned.set("getgames", {200, "text/xml", history({{"2026-01-05", "1", "1", "1", "k1"}}), false, 100});
    {
        auto p = open();
        t.pumpEvents(50);
        // The holder gives up its share here and p goes at the end of the block, so the screen's
        // last known owner is gone while the history is still held back.
        holder->removeChild(p.get());
    }
    t.scheduler().runPending();
    t.advance(20);
    t.waitNetworkIdle();
    EXPECT_EQ(info->profileInfoShown, 0);
    // Two requests prove that the history was under way when the screen went. No third one, for a
    // picture, was started by its answer.
    EXPECT_EQ(canned.keys().size(), 2u);
}

// Against the game service itself: a player's own games and the pictures the runs stored.
TEST_F(Profile, ShowsAPlayersGamesFromTheGameService) {
    dev::GameService service;
    service.keepRequests();  // the test reads what the game sent
    ASSERT_TRUE(service.listen(0));
    // Replaces the canned address set by the constructor, and has to come before open(), when the
    // first request is made.
    t.settings().set("serverBaseAddress", service.baseAddress());
    const qint64 id = service.addAccount("Runner7", "run@quorvel.test", "pw");
    // The keys differ in both parts, so the two pictures cannot be mixed up. A game refers to its
    // picture by the bare key, while the file is stored with ".jpg" added.
    const QString keyA = "1767225600000" + QString(40, 'a'), keyB = "1767225700000" + QString(40, 'b');
    service.addGame({id, "2026-01-01 10:00:00", 3200, true, 4, keyA});
    // The newer game is added last but has to be shown first, as number 2 of 2. The older one, the
    // win, then becomes number 1.
    service.addGame({id, "2026-01-03 09:30:00", 150, false, 1, keyB});
    service.storePicture(keyA + ".jpg", jpeg(Qt::red, 480, 480));
    service.storePicture(keyB + ".jpg", jpeg(Qt::blue, 480, 480));
    auto p = open(double(id));
    t.waitNetworkIdle();
    EXPECT_EQ(text(*p, "name_txt"), "RUNNER7");
    EXPECT_EQ(text(*p, "games_txt"), "2");
    EXPECT_EQ(text(*p, "trophies_txt"), "01");
    EXPECT_EQ(text(*p, "listDate_txt"), "03/01/2026");  // newest first
    EXPECT_EQ(text(*p, "listGame_txt"), "2");
    EXPECT_TRUE(near(picture(*p), Qt::blue));
    tap(*p, "next_btn");
    t.waitNetworkIdle();
    EXPECT_EQ(text(*p, "listTrophy_txt"), "YES");
    EXPECT_EQ(text(*p, "listGame_txt"), "1");
    EXPECT_TRUE(near(picture(*p), Qt::red));
}

// A service that prints loose forms and answers the history with an error page that never
// closes: the totals count, the history is ignored as if it had not come.
TEST_F(Profile, LooseTotalsCountAndABrokenHistoryPageIsIgnored) {
    dev::GameService service;
    ASSERT_TRUE(service.listen(0));
    t.settings().set("serverBaseAddress", service.baseAddress());
    const qint64 id = service.addAccount("Runner7", "run@quorvel.test", "pw");
    service.addGame({id, "2026-01-01 10:00:00", 3200, true, 4, "1767225600000" + QString(40, 'a')});
    service.setQuirks({.looseForms = true, .xmlErrorPage = true});
    service.keepRequests();
    auto p = open(double(id));
    t.waitNetworkIdle();
    EXPECT_EQ(text(*p, "name_txt"), "RUNNER7");
    EXPECT_EQ(text(*p, "games_txt"), "1");
    EXPECT_FALSE(shown(*p, "loaderTop_mc"));
    // Totals and history go to the same script and differ in var1, so two requests to it mean that
    // both were sent.
    EXPECT_EQ(service.requestsTo("pp.php5").size(), 2u) << "the history was asked for";
    EXPECT_TRUE(shown(*p, "loaderBottom_mc"));
    EXPECT_FALSE(shown(*p, "noGames_mc")) << "a broken page is no empty history";
    EXPECT_EQ(text(*p, "listGame_txt"), "");
    EXPECT_EQ(info->profileInfoShown, 0);
}
