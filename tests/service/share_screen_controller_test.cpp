// The share box: its feed dialog address, its three buttons and the hand-back to its holder.
#include <QUrl>
#include <QUrlQuery>

#include "core/screen_host.h"
#include "platform/display/stage.h"
#include "service/share_screen_controller.h"
#include "support/game_fixture.h"
#include "support/recording_host.h"

using namespace quorvel;

namespace {
using Holder = quorvel::test::RecordingHost;

// Each box gets this key, and the picture name it is expected to build from it is the key plus
// ".jpg".
const QString kKey = "1767225600123abcdefghijABCDEFGHIJ0123456789klmnopqrstu";
}  // namespace

// Each test puts a real box on a recording holder, taps its buttons through the stage, and then
// reads what happened from three records: the addresses the app opened, the sounds played and the
// calls the holder received.
class ShareBox : public quorvel::test::GameFixture {
protected:
    // The feed address is built from these three settings, so they have to be in place before a
    // box is tapped or feedAddress is called. The holder must be on the stage because the tests
    // tap the box's buttons through it; it already exists here, since member initializers run
    // before the constructor body.
    ShareBox() {
        t.settings().set("feedDialogAddress", "https://social.example/dialog/feed");
        t.settings().set("feedAppId", "184484190795");
        t.settings().set("webSiteAddress", "https://www.quorvel.example");
        t.stage().addChild(holder);
    }
    // The caller's pointer keeps the box alive after it has left the holder, so a test can still
    // look at a closed box.
    std::shared_ptr<ShareScreenController> open(const QString& user = "Runner7", double score = 240, int level = 3,
                                                int stars = 1) {
        auto box = std::make_shared<ShareScreenController>(user, score, level, stars, kKey);
        holder->addChild(box);
        return box;
    }
    qv::DisplayObject* yes(ShareScreenController& b) { return b.childByName("shareBox_mc.yes_btn"); }
    qv::DisplayObject* no(ShareScreenController& b) { return b.childByName("shareBox_mc.no_btn"); }
    // The count runs from the start of the test, so a second tap that sounds brings it to 2, not
    // back to 1.
    int clicks() { return int(t.sounds().events.count("play:Beep1Sound")); }
    std::shared_ptr<Holder> holder = std::make_shared<Holder>();
};

TEST_F(ShareBox, StoresTheResultAndStandsStillOnFrame24) {
    auto box = open("Runner7", 240, 3, 1);
    // The box keeps one less than the level it was given: level 3 is stored as 2.
    EXPECT_EQ(box->levels, 2);
    EXPECT_EQ(box->picture, kKey + ".jpg");
    ASSERT_NE(yes(*box), nullptr);
    ASSERT_NE(no(*box), nullptr);
    EXPECT_TRUE(yes(*box)->hasTapHandler());
    EXPECT_TRUE(no(*box)->hasTapHandler());
    EXPECT_EQ(box->childByName("continue_btn"), nullptr) << "continue comes with its own frame";
    // The intro has had far more time than it needs, so frame 24 here means that the timeline
    // stopped there and is not just passing through.
    t.advance(3000);
    EXPECT_EQ(box->currentFrame(), 24);
    EXPECT_FALSE(box->isPlaying());
}

TEST_F(ShareBox, YesOpensTheFeedDialogOnceInANewWindowWithTheResult) {
    struct Case {
        const char* what;
        QString user;
        double score;
        int level, stars;
        QString name;
    };
    // The level column runs one ahead of the expected text: level 6 reads "5 of 5" and level 1
    // reads "0 of 5".
    const Case cases[] = {
        {"a lost run", "Runner7", 240, 3, 1, "SCORE: 240 | STARS: 1 | LVL: 2 of 5"},
        {"a won run", "Runner7", 96800, 6, 5, "SCORE: 96800 | STARS: 5 | LVL: 5 of 5"},
        {"nothing on level 1", "Runner7", 0, 1, 0, "SCORE: 0 | STARS: 0 | LVL: 0 of 5"},
        {"a name to encode", "Ann & Bo/Ö+1", 30, 2, 0, "SCORE: 30 | STARS: 0 | LVL: 1 of 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list of opened addresses lasts for the whole test; without this the second case
        // would find two entries.
        t.app().opened.clear();
        auto box = open(c.user, c.score, c.level, c.stars);
        ASSERT_TRUE(t.stage().tapObject(yes(*box)));
        ASSERT_EQ(t.app().opened.size(), 1u);
        const auto& [address, target] = t.app().opened[0];
        EXPECT_EQ(target, "_blank");
        ASSERT_TRUE(address.startsWith("https://social.example/dialog/feed?")) << address.toStdString();
        // The space and '&' checks need the text as sent, because decoding would bring both
        // characters back.
        const QString raw = address.mid(address.indexOf('?') + 1);
        EXPECT_FALSE(raw.contains(' '));
        // Eight parameters have seven separators. The bare '&' of "Ann & Bo" would make a ninth
        // part.
        EXPECT_EQ(raw.split('&').size(), 8) << "every value's own '&' is encoded";
        const QUrlQuery query(raw);
        const QString picture = "https://www.quorvel.example/upload/" + kKey + ".jpg";
        const auto value = [&](const char* n) { return query.queryItemValue(n, QUrl::FullyDecoded); };
        EXPECT_EQ(value("app_id"), "184484190795");
        EXPECT_EQ(value("display"), "page");
        EXPECT_EQ(value("picture"), picture);
        EXPECT_EQ(value("link"), picture);
        EXPECT_EQ(value("caption"), c.user + " is playing the Quorvel Android game!");
        EXPECT_EQ(value("name"), c.name);
        EXPECT_EQ(value("description"), "Quorvel is available for free on Google Play and www.quorvel.example");
        EXPECT_EQ(value("redirect_uri"), "https://www.quorvel.example");
        // A tap on yes does not close the box, so each case takes its own box away before the next
        // one opens.
        holder->removeChild(box.get());
    }
}

TEST_F(ShareBox, TheFeedAddressIsPercentEncodedAsUtf8) {
    // Here the level argument is used as it stands, so 1 gives "1 of 5", while a box opened with
    // level 1 shows 0.
    const QString address = ShareScreenController::feedAddress("Ann & Bo/Ö", 10, 1, 0, "k.jpg");
    // Comparing the whole text also fixes the order of the parameters, a space as %20 rather than
    // '+', and Ö as its two UTF-8 bytes, %C3%96.
    EXPECT_EQ(address,
              "https://social.example/dialog/feed?app_id=184484190795&display=page"
              "&picture=https%3A%2F%2Fwww.quorvel.example%2Fupload%2Fk.jpg"
              "&caption=Ann%20%26%20Bo%2F%C3%96%20is%20playing%20the%20Quorvel%20Android%20game%21"
              "&name=SCORE%3A%2010%20%7C%20STARS%3A%200%20%7C%20LVL%3A%201%20of%205"
              "&description=Quorvel%20is%20available%20for%20free%20on%20Google%20Play%20and%20www.quorvel.example"
              "&link=https%3A%2F%2Fwww.quorvel.example%2Fupload%2Fk.jpg"
              "&redirect_uri=https%3A%2F%2Fwww.quorvel.example");
}

TEST_F(ShareBox, YesDisarmsBothAndOnlyContinueCloses) {
    auto box = open();
    t.advance(200);
    ASSERT_LT(box->currentFrame(), 24) << "still animating in";
    ASSERT_TRUE(t.stage().tapObject(yes(*box)));
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(box->currentFrameLabel(), "continue");
    EXPECT_FALSE(box->isPlaying());
    EXPECT_FALSE(yes(*box)->hasTapHandler());
    EXPECT_FALSE(no(*box)->hasTapHandler());
    // Both buttons are disarmed by now, so the results of these taps are not checked; the counts
    // below show that they had no effect.
    t.stage().tapObject(yes(*box));
    t.stage().tapObject(no(*box));
    t.advance(3000);
    EXPECT_EQ(t.app().opened.size(), 1u);
    EXPECT_EQ(holder->calls.count("closeShareBox"), 0);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(box->currentFrameLabel(), "continue") << "stays on the continue frame";
    // The button can only be looked up after the yes tap, because it does not exist before the
    // continue frame.
    auto* next = box->childByName("continue_btn");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(t.stage().tapObject(next));
    EXPECT_EQ(holder->calls.count("closeShareBox"), 1);
    EXPECT_EQ(clicks(), 2);
    EXPECT_FALSE(next->hasTapHandler());
}

TEST_F(ShareBox, NoClosesAtOnceAndOpensNothing) {
    auto box = open();
    ASSERT_TRUE(t.stage().tapObject(no(*box)));
    EXPECT_EQ(holder->calls.count("closeShareBox"), 1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(yes(*box)->hasTapHandler());
    EXPECT_FALSE(no(*box)->hasTapHandler());
    EXPECT_TRUE(t.app().opened.empty());
    EXPECT_EQ(box->parent(), nullptr);
    // Time runs on after the box has left its holder, so that anything still pending gets its turn
    // while the box is detached.
    t.advance(100);
}
