#pragma once
// Test backend: keeps every trace line.

#include <QStringList>

#include "platform/app/trace.h"

namespace qv {

class RecordingTrace : public Trace {
public:
    void line(const QString& text) override { lines.push_back(text); }
    QStringList lines;
};

}  // namespace qv
