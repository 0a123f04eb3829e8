#pragma once
// Application control: keep awake, quit, open an address outside the app.

#include <QString>

namespace qv {

class AppControl {
public:
    virtual ~AppControl() = default;
    virtual void keepAwake() = 0;
    // Queued: the tap handler that asks for it finishes first.
    virtual void quit() = 0;
    // target "_self" (in place of the app) or "_blank" (a new browser window).
    virtual void openUrl(const QString& url, const QString& target) = 0;
};

}  // namespace qv
