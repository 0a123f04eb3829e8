#pragma once
// App control on a Qt application and the desktop's services.

#include <memory>

#include "platform/app/app_control.h"

namespace qv {

class QtAppControl : public AppControl {
public:
    // A phone keeps its screen on through the window's keep-screen-on flag; a desktop holds an
    // inhibition of its screen saver on the session bus, given back when this object goes.
    void keepAwake() override;
    void quit() override;
    void openUrl(const QString& url, const QString& target) override;

private:
    std::shared_ptr<void> awake_;  // what keeps the screen on, released with us
};

}  // namespace qv
