#pragma once
// Debug trace output. Never hand it a password, a service key or a request body.

#include <QString>
#include <QStringList>

namespace qv {

class Trace {
public:
    virtual ~Trace() = default;
    virtual void line(const QString& text) = 0;
};

// Trace to stderr (the runtime's debug output); the test backend records lines.
class StderrTrace : public Trace {
public:
    void line(const QString& text) override;
};

class RecordingTrace : public Trace {
public:
    void line(const QString& text) override { lines.push_back(text); }
    QStringList lines;
};

void trace(const QString& text);

}  // namespace qv
