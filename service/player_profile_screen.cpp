// The player profile.
#include "service/player_profile_screen.h"

#include <cmath>

#include "core/global_data.h"
#include "core/info_screen_controller.h"
#include "core/screen_host.h"
#include "platform/display/text_field.h"
#include "platform/runtime.h"
#include "service/profile_texts.h"
#include "service/protocol.h"
#include "service/service_answer.h"

namespace quorvel {

namespace {
// Fills the profile through a chain of requests: the totals, then the game history, then the map
// picture of the game shown. The history waits for the totals because game numbers are worked out
// from the text that the first answer put into games_txt. Paging moves currentGame between 1 and
// totalGames and passes it to showData, which fills the row and requests its picture. Completions
// first check that the screen is still on stage, and a failed exchange hides the lower loading
// clip.
constexpr double kPictureSize = 480;
}

PlayerProfileScreen::PlayerProfileScreen(double id) : qv::MovieClip("PlayerProfileScreen"), playerId(id) {
    // The close button works in every state, loading included.
    if (auto* close = child<DisplayObject>("playerProfileClose_btn")) close->setTapHandler([this] { onCloseScreen(); });
    loadProfileData();
}

void PlayerProfileScreen::setText(const char* name, const QString& text) {
    if (auto* f = child<qv::TextField>(name)) f->setText(text);
}

void PlayerProfileScreen::setVisibleChild(const char* name, bool visible) {
    if (auto* o = childByName(name)) o->setVisible(visible);
}

// Frame and handler are switched together, so a button set to "off" here also stops taking taps. A
// missing button is skipped.
void PlayerProfileScreen::setPager(const char* name, bool on, void (PlayerProfileScreen::*handler)()) {
    auto* button = child<qv::MovieClip>(name);
    if (!button) return;
    button->gotoAndStop(on ? "on" : "off");
    if (on) button->setTapHandler([this, handler] { (this->*handler)(); });  // replaces: one tap, one step
    else button->clearTapHandler();
}

void PlayerProfileScreen::ioErrorHandler() { setVisibleChild("loaderBottom_mc", false); }

void PlayerProfileScreen::loadProfileData() {
    qv::rt().http().send(profileRequest(serverBaseAddress(), playerId, nocacheNow()), guard(),
                         [this](const qv::HttpResponse& r) { loadProfileDataComplete(r); });
}

void PlayerProfileScreen::loadProfileDataComplete(const qv::HttpResponse& response) {
    if (!stillShown()) return;
    if (!response.ok) {
        ioErrorHandler();
        return;
    }
    const auto answer = ServiceAnswer::decode(response.body);
    if (!answer) return;  // not the service's answer: everything stays as it is
    // Without a name in the answer the six texts stay as they are, but the history is still
    // requested.
    if (answer->has("resultName")) {
        setText("name_txt", answer->textOr("resultName").toUpper());
        setText("games_txt", answer->textOr("resultGames"));
        setText("score_txt", answer->textOr("resultScore"));
        setText("rank_txt", answer->textOr("resultRank"));
        setText("stars_txt", profileStarsText(answer->number("resultStars")));
        setText("trophies_txt", profileTrophiesText(answer->number("resultTrophies")));
    }
    setVisibleChild("loaderTop_mc", false);
    // The history's game numbers count down from the games total just set.
    loadGamesXML();
}

void PlayerProfileScreen::loadGamesXML() {
    qv::rt().http().send(gameHistoryRequest(serverBaseAddress(), playerId, nocacheNow()), guard(),
                         [this](const qv::HttpResponse& r) { loadGamesXMLCompleted(r); });
}

void PlayerProfileScreen::loadGamesXMLCompleted(const qv::HttpResponse& response) {
    if (!stillShown()) return;
    if (!response.ok) {
        ioErrorHandler();
        return;
    }
    auto games = readGameHistory(response.body);
    if (!games) return;  // broken markup: as if no answer had come
    gamesDataArray = std::move(*games);
    // An empty list is a valid answer, unlike the broken markup above: noGames_mc replaces the
    // loading clip and currentGame stays 0. With games, the loading clip stays up until the first
    // picture is in.
    if (!gamesDataArray.empty()) {
        setVisibleChild("noGames_mc", false);
        initSelector();
    } else {
        setVisibleChild("loaderBottom_mc", false);
        setVisibleChild("noGames_mc", true);
    }
    if (auto info = GlobalData::infoScreen.lock()) info->showScreen("profile");
}

// Starts at the newest game, so prev is off. With a single game next is off as well; with three it
// is on until onNextGame reaches the third.
void PlayerProfileScreen::initSelector() {
    currentGame = 1;
    totalGames = static_cast<double>(gamesDataArray.size());
    setPager("prev_btn", false, &PlayerProfileScreen::onPrevGame);
    setPager("next_btn", totalGames > 1, &PlayerProfileScreen::onNextGame);
    showData(1);
}

void PlayerProfileScreen::onNextGame() {
    // Keeps currentGame from passing the oldest game, even if a tap arrives with the button
    // already at its end.
    if (currentGame >= totalGames) return;
    // Shown again for the wait on the new picture; loadMapPictureComplete hides it, through
    // ioErrorHandler if the load fails.
    setVisibleChild("loaderBottom_mc", true);
    currentGame += 1;
    clickSound.play();
    // After a step forward there is always a newer game to go back to, so prev is switched on each
    // time. With three games, the step from 2 to 3 also switches next off.
    setPager("prev_btn", true, &PlayerProfileScreen::onPrevGame);
    if (currentGame == totalGames) setPager("next_btn", false, &PlayerProfileScreen::onNextGame);
    showData(static_cast<int>(currentGame));
}

// Mirrors onNextGame: next is switched on at each step, and the step from 2 to 1 switches prev
// off.
void PlayerProfileScreen::onPrevGame() {
    if (currentGame <= 1) return;
    setVisibleChild("loaderBottom_mc", true);
    currentGame -= 1;
    clickSound.play();
    setPager("next_btn", true, &PlayerProfileScreen::onNextGame);
    if (currentGame == 1) setPager("prev_btn", false, &PlayerProfileScreen::onPrevGame);
    showData(static_cast<int>(currentGame));
}

void PlayerProfileScreen::showData(int k) {
    // k counts from 1 and the array from 0, so k = 1 reads element 0, the newest game. A k outside
    // the list leaves the display unchanged.
    if (k < 1 || k > static_cast<int>(gamesDataArray.size())) return;
    const GameRecord& game = gamesDataArray[static_cast<std::size_t>(k - 1)];
    setText("listDate_txt", profileDateText(game.dateCreated));
    setText("listScore_txt", game.score);
    setText("listTrophy_txt", profileTrophyFlag(game.trophies));
    // The newest game carries the player's games total, each older one one less.
    double total = std::nan("");
    if (auto* games = child<qv::TextField>("games_txt")) total = textToNumber(games->text());
    // With a total of 12, k = 1 shows 12 and k = 3 shows 10. If the field is missing or its text
    // gives no finite number, the game number is left empty.
    setText("listGame_txt", std::isfinite(total) ? qv::shortestDecimal(total - (k - 1)) : QString());
    // The frame label is built from the record's text: "3" selects "3star".
    if (auto* stars = child<qv::MovieClip>("stars_mc")) stars->gotoAndStop(game.stars + "star");
    loadMapPicture(game.picture);
}

void PlayerProfileScreen::loadMapPicture(const QString& pictureKey) {
    // Replaced before the request takes it as guard. Paging quickly from game 1 to 3 expires the
    // tokens of the first two pictures, so only the third can be placed.
    imageRequest = std::make_shared<int>(0);
    qv::rt().http().loadImage(storedPictureAddress(serverBaseAddress(), pictureKey, nocacheNow()), imageRequest,
                              [this](bool ok, const QImage& image) { loadMapPictureComplete(ok, image); });
}

void PlayerProfileScreen::loadMapPictureComplete(bool ok, const QImage& image) {
    if (!stillShown()) return;
    // The size tests also keep the scale divisions below from dividing by zero.
    if (!ok || image.isNull() || image.width() <= 0 || image.height() <= 0) {
        ioErrorHandler();  // the container keeps the picture it showed before
        return;
    }
    auto* container = childByName("playerProfilePicContainer_mc");
    if (!container) return;
    // Counts on the container having one child of its own at index 0: pictures then land at index
    // 1, and the earlier one goes before the new one is added.
    if (container->numChildren() > 1) container->removeChild(container->childAt(1).get());
    _bitmap = std::make_shared<qv::Bitmap>(image);
    // Every stored picture fills the 480 x 480 frame, whatever its own size.
    _bitmap->setScaleX(kPictureSize / image.width());
    // Each axis has its own factor, so proportions are not kept: an image of 960 x 240 is scaled
    // by 0.5 across and by 2 down.
    _bitmap->setScaleY(kPictureSize / image.height());
    _bitmap->setPosition(0, 0);
    container->addChild(_bitmap);
    setVisibleChild("loaderBottom_mc", false);
}

void PlayerProfileScreen::onCloseScreen() {
    clickSound.play();
    if (auto info = GlobalData::infoScreen.lock()) info->turnOffScreen();
    // Stays last, because the holder removes this screen in the call.
    if (auto* h = hostOf<ProfileHolder>(this)) h->closePlayerProfile();
}

}  // namespace quorvel
