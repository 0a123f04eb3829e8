// Stored credentials.
#include "service/stored_credentials.h"

#include "platform/app/trace.h"
#include "platform/runtime.h"
#include "platform/storage/storage.h"

namespace quorvel {

void storeCredentials(const QString& email, const QString& password) {
    auto& store = qv::rt().storage();
    store.write(kCredentialStore, "username", email);
    // A failed flush is only traced, and the password is still written; the caller learns of
    // neither failure.
    if (!store.flush(kCredentialStore)) qv::trace("the login store could not be written");
    qv::rt().secrets().writeSecret("password", password, [](bool ok) {
        if (!ok) qv::trace("the password could not be kept in protected storage");
    });
}

// A password that was never stored and an empty one look the same to done. It runs later, so
// whatever it captures must still be alive then.
void readStoredPassword(std::function<void(const QString&)> done) {
    qv::rt().secrets().readSecret("password",
                                  [done = std::move(done)](std::optional<QString> v) { done(v.value_or(QString())); });
}

}  // namespace quorvel
