#pragma once
// Local persistent key-value storage under a name, and protected storage for secrets.

#include <QString>
#include <functional>
#include <optional>

namespace qv {

class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    virtual std::optional<QString> read(const QString& store, const QString& key) = 0;
    virtual void write(const QString& store, const QString& key, const QString& value) = 0;
    // Writes the store to disk now; false when that failed.
    virtual bool flush(const QString& store) = 0;
};

// Protected storage (the platform keychain). Answers come later, on the event loop.
class SecretStorage {
public:
    virtual ~SecretStorage() = default;
    virtual void readSecret(const QString& key, std::function<void(std::optional<QString>)> done) = 0;
    virtual void writeSecret(const QString& key, const QString& value, std::function<void(bool)> done) = 0;
};

}  // namespace qv
