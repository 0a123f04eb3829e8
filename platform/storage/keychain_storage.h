#pragma once
// Protected storage in the platform keychain.

#include "platform/storage/storage.h"

namespace qv {

// The platform keychain through QtKeychain.
class KeychainStorage : public SecretStorage {
public:
    explicit KeychainStorage(QString service) : service_(std::move(service)) {}
    void readSecret(const QString& key, std::function<void(std::optional<QString>)> done) override;
    void writeSecret(const QString& key, const QString& value, std::function<void(bool)> done) override;

private:
    QString service_;
};

}  // namespace qv
