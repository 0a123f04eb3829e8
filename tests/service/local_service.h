#pragma once
// Test helper: one exchange with a local game service through the runtime's real HTTP client.

#include <QImage>
#include <memory>
#include <optional>

#include "platform/net/http_client.h"
#include "platform/runtime.h"
#include "platform/testing/test_runtime.h"

namespace quorvel::testing {

// Sends the request, waits (real time, virtual clock standing) for its answer or I/O error.
inline std::optional<qv::HttpResponse> exchange(qv::TestRuntime& t, const qv::HttpRequest& request) {
    auto guard = std::make_shared<int>(0);
    std::optional<qv::HttpResponse> got;
    qv::rt().http().send(request, guard, [&got](const qv::HttpResponse& r) { got = r; });
    t.waitNetworkIdle(8000);
    return got;
}

inline std::optional<std::pair<bool, QImage>> loadPicture(qv::TestRuntime& t, const QString& url) {
    auto guard = std::make_shared<int>(0);
    std::optional<std::pair<bool, QImage>> got;
    qv::rt().http().loadImage(url, guard, [&got](bool ok, const QImage& img) { got = std::make_pair(ok, img); });
    t.waitNetworkIdle(8000);
    return got;
}

}  // namespace quorvel::testing
