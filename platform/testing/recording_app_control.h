#pragma once
// Test backend: records what the game asked of the app.

#include <QString>
#include <utility>
#include <vector>

#include "platform/app/app_control.h"

namespace qv {

class RecordingAppControl : public AppControl {
public:
    void keepAwake() override { awake = true; }
    void quit() override { ++quits; }
    void openUrl(const QString& url, const QString& target) override { opened.push_back({url, target}); }
    bool awake = false;
    int quits = 0;
    std::vector<std::pair<QString, QString>> opened;
};

}  // namespace qv
