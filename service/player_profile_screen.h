#pragma once
// A player's profile: totals (name, games, score, rank, stars, trophies) and past games one at
// a time with the map picture of each run, fetched from the game service in that order.

#include <memory>
#include <vector>

#include "platform/display/graphic.h"
#include "platform/net/http_client.h"
#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"
#include "service/xml_answers.h"

namespace quorvel {

class PlayerProfileScreen : public qv::MovieClip {
public:
    // Made with the player's id by the player menu's profile button or a top-list row; the
    // holder adds it at (0, 0). Arms the close button and asks for the totals at once. The close
    // button calls closePlayerProfile on the holder, which removes the screen. Answers that come
    // once the screen has left the display tree are dropped.
    explicit PlayerProfileScreen(double playerId);
    double playerId = 0;

    std::vector<GameRecord> gamesDataArray;
    double currentGame = 0;  // 1-based; 0 until the history has games
    double totalGames = 0;

private:
    void loadProfileData();
    void loadProfileDataComplete(const qv::HttpResponse& response);
    void loadGamesXML();
    void loadGamesXMLCompleted(const qv::HttpResponse& response);
    void initSelector();
    void onNextGame();
    void onPrevGame();
    void showData(int k);
    void loadMapPicture(const QString& pictureKey);
    void loadMapPictureComplete(bool ok, const QImage& image);
    void onCloseScreen();
    // An I/O error of any exchange: only the lower loading clip goes.
    void ioErrorHandler();
    bool stillShown() const { return onStage(); }
    void setText(const char* name, const QString& text);
    void setVisibleChild(const char* name, bool visible);
    // A pager button's frame ("on" or "off") and whether it listens.
    void setPager(const char* name, bool on, void (PlayerProfileScreen::*handler)());

    std::shared_ptr<qv::Bitmap> _bitmap;
    // The one picture loader: a new request replaces this token, so an answer to an older
    // request finds its guard expired and is dropped.
    std::shared_ptr<int> imageRequest;
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
