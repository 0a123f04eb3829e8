#pragma once
// App control on a Qt application and the desktop's services.

#include "platform/app/app_control.h"

namespace qv {

class QtAppControl : public AppControl {
public:
    void keepAwake() override;
    void quit() override;
    void openUrl(const QString& url, const QString& target) override;
};

}  // namespace qv
