// The guide's pages.
#include "core/guide_screen_controller.h"

#include "core/screen_host.h"

namespace quorvel {

namespace {
// Shows one of four guide pages, keeping the page buttons in step with the frame. A tap goes to
// showPage, which finds the buttons by the names built here, such as "page3_btn" for 3, and stops
// at the label "page3".
QString pageButton(int page) { return "page" + QString::number(page) + "_btn"; }
}  // namespace

GuideScreenController::GuideScreenController() : qv::MovieClip("GuideScreenController") {
    for (int f : {1, 20, 40, 61}) addStop(f);
    showPage(1);
    for (int p = 1; p <= 4; ++p) {
        if (auto* b = child<qv::MovieClip>(pageButton(p)))
            b->setTapHandler([this, p] {
                clickSound.play();
                showPage(p);
            });
    }
    child<DisplayObject>("close_btn")->setTapHandler([this] {
        clickSound.play();
        // The holder removes this guide during the call, so nothing may follow it.
        if (auto* h = hostOf<GuideHolder>(this)) h->closeGuideScreen();
    });
}

void GuideScreenController::showPage(int page) {
    // Turning all four off first means the previous page need not be remembered.
    for (int p = 1; p <= 4; ++p)
        if (auto* b = child<qv::MovieClip>(pageButton(p))) b->gotoAndStop("off");
    if (auto* b = child<qv::MovieClip>(pageButton(page))) b->gotoAndStop("on");
    gotoAndStop("page" + QString::number(page));
}

}  // namespace quorvel
