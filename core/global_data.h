#pragma once
// The app's one shared record: the signed-in player, the GPS source and the slide menu and tips
// overlay now shown. One set of fields for the whole app; nothing clears the player record.

#include <QString>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/location/location_source.h"

namespace quorvel {

class MenuScreen;
class InfoScreenController;

struct GlobalData {
    static inline std::optional<QString> loggedUser;      // no value until a login or registration
    static inline std::optional<QString> loggedPassword;  // held in memory only
    static inline double loggedScore = std::nan("");
    static inline std::optional<QString> currentMonth;
    static inline std::shared_ptr<qv::LocationSource> geo;  // made once at start-up
    // The menu and overlay on display; Engine owns them. Empty placeholders until loginComplete.
    static inline std::weak_ptr<MenuScreen> menuScreen;
    static inline std::weak_ptr<InfoScreenController> infoScreen;

    // Back to the launch state (tests and the headless driver start every game from here).
    static void reset() {
        loggedUser.reset();
        loggedPassword.reset();
        loggedScore = std::nan("");
        currentMonth.reset();
        geo.reset();
        menuScreen.reset();
        infoScreen.reset();
    }
};

}  // namespace quorvel
