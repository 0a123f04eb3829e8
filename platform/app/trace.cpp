// Trace lines to stderr, through the installed runtime.
#include "platform/app/trace.h"

#include <cstdio>

#include "platform/runtime.h"

namespace qv {

void StderrTrace::line(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

void trace(const QString& text) {
    if (Runtime::installed()) rt().trace().line(text);
}

}  // namespace qv
