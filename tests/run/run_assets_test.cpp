// The run's authored symbols carry the children and frame labels the run screen drives.
#include "platform/timeline/library.h"
#include "run/run_fixture.h"

using namespace quorvel;

class RunAssets : public quorvel::test::GameFixture {
protected:
    std::shared_ptr<qv::MovieClip> clip(const QString& name) {
        auto c = std::dynamic_pointer_cast<qv::MovieClip>(qv::rt().library().instantiate(name));
        EXPECT_TRUE(c && c->symbol()) << name.toStdString();
        return c;
    }
    static void expectLabels(qv::MovieClip* c, std::initializer_list<const char*> labels) {
        ASSERT_NE(c, nullptr);
        for (const char* l : labels) EXPECT_GT(c->frameOfLabel(l), 0) << l;
    }
};

TEST_F(RunAssets, RunScreenAndMarkersHaveTheirNamedParts) {
    ASSERT_TRUE(qv::rt().library().hasSymbol("GameController"));
    qv::MovieClip screen("GameController");
    for (const char* n : {"mapContainer_mc", "status_txt", "timeLimitText_gfx", "mapTouchBlock_mc",
                          "signalWarningScreen_mc", "zoom_btn"})
        EXPECT_NE(screen.childByName(n), nullptr) << n;
    EXPECT_TRUE(screen.child<qv::MovieClip>("mapTouchBlock_mc")->blocker());
    expectLabels(screen.child<qv::MovieClip>("zoom_btn"), {"zoomin", "zoomout"});
    EXPECT_GT(screen.childIndex(screen.childByName("zoom_btn")), screen.childIndex(screen.childByName("mapTouchBlock_mc")));

    auto flag = clip("PoiMarkerCircle");
    expectLabels(flag.get(), {"level1flag", "level2flag", "level3flag", "level4flag", "level5flag", "dark", "light"});
    // Every frame has the same size, so markers stay centred whatever frame they show.
    const QSizeF size = flag->boundsIn(flag.get()).size();
    for (const char* l : {"level3flag", "dark", "light"}) {
        flag->gotoAndStop(QString(l));
        EXPECT_EQ(flag->boundsIn(flag.get()).size(), size) << l;
    }

    auto radar = clip("Radar");
    for (const char* n : {"innerPoints_txt", "middlePoints_txt", "checkPoints_txt", "radarCheckPointCircle_mc", "run_mc",
                          "radarInner_mc", "radarMiddle_mc"})
        EXPECT_NE(radar->childByName(n), nullptr) << n;
    auto* circle = radar->child<qv::MovieClip>("radarCheckPointCircle_mc");
    expectLabels(circle, {"play", "finish"});
    circle->gotoAndPlay("play");
    EXPECT_NE(circle->childByName("level_txt"), nullptr);
    EXPECT_NE(circle->childByName("meters_txt"), nullptr);
    circle->gotoAndPlay("finish");
    EXPECT_NE(circle->childByName("levelCompleted_txt"), nullptr);
    expectLabels(radar->child<qv::MovieClip>("run_mc"), {"end"});
    expectLabels(radar->child<qv::MovieClip>("radarInner_mc"), {"play"});

    for (const char* n : {"PointsCircle", "PoiTarvolin", "PoiBonusItem"}) clip(n);
}

TEST_F(RunAssets, RadarRingsAndRunPromptRestUntilTheRunMovesThem) {
    auto radar = clip("Radar");
    t.stage().addChild(radar);
    t.advance(5000);
    EXPECT_EQ(radar->child<qv::MovieClip>("radarInner_mc")->currentFrame(), 1);
    EXPECT_EQ(radar->child<qv::MovieClip>("radarMiddle_mc")->currentFrame(), 1);
    EXPECT_NE(radar->child<qv::MovieClip>("run_mc")->currentLabel(), "end");
    auto* inner = radar->child<qv::MovieClip>("radarInner_mc");
    inner->gotoAndPlay("play");
    t.advance(10000);
    EXPECT_NE(inner->currentFrame(), 1) << "a played ring never comes back to frame 1";
}
