#pragma once
// Debug trace output. Never hand it a password, a service key or a request body.

#include <QString>

namespace qv {

class Trace {
public:
    virtual ~Trace() = default;
    virtual void line(const QString& text) = 0;
};

// Trace to stderr (the runtime's debug output).
class StderrTrace : public Trace {
public:
    void line(const QString& text) override;
};

void trace(const QString& text);

}  // namespace qv
