#pragma once
// Test backends: storage and protected storage kept in memory.

#include <map>

#include "platform/storage/storage.h"

namespace qv {

class MemoryStorage : public KeyValueStorage {
public:
    std::optional<QString> read(const QString& store, const QString& key) override;
    void write(const QString& store, const QString& key, const QString& value) override;
    bool flush(const QString& store) override;
    std::map<QString, std::map<QString, QString>> stores;
    int flushes = 0;
};

// Answers on the next scheduler pass, like the keychain; `failing` makes every call fail.
class MemorySecretStorage : public SecretStorage {
public:
    void readSecret(const QString& key, std::function<void(std::optional<QString>)> done) override;
    void writeSecret(const QString& key, const QString& value, std::function<void(bool)> done) override;
    std::map<QString, QString> secrets;
    bool failing = false;
};

}  // namespace qv
