// Storage in memory for tests.
#include "platform/testing/memory_storage.h"

#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

// Backs both storage interfaces with public maps that a test can fill and inspect. Plain storage
// answers at once, while secrets settle their result during the call and post the callback to the
// scheduler.
std::optional<QString> MemoryStorage::read(const QString& store, const QString& key) {
    auto s = stores.find(store);
    // Looking up with find() keeps a read from adding an empty store to the map.
    if (s == stores.end()) return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

void MemoryStorage::write(const QString& store, const QString& key, const QString& value) {
    stores[store][key] = value;
}

bool MemoryStorage::flush(const QString&) {
    ++flushes;
    return true;
}

void MemorySecretStorage::readSecret(const QString& key, std::function<void(std::optional<QString>)> done) {
    std::optional<QString> v;
    // To the caller, a failing read looks the same as a missing key.
    if (!failing) {
        auto it = secrets.find(key);
        if (it != secrets.end()) v = it->second;
    }
    rt().scheduler().post([done = std::move(done), v] { done(v); });
}

void MemorySecretStorage::writeSecret(const QString& key, const QString& value, std::function<void(bool)> done) {
    if (!failing) secrets[key] = value;
    // Fixed now, so changing failing before the callback runs does not alter this answer.
    const bool ok = !failing;
    rt().scheduler().post([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

}  // namespace qv
