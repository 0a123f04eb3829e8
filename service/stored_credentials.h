#pragma once
// The credentials last used on this device: the e-mail address in the named store
// "authentication8464", the password in the platform's protected storage only.

#include <QString>
#include <functional>

namespace quorvel {

// The named store the e-mail address lies in, under "username".
inline const QString kCredentialStore = "authentication8464";

// Writes both at once (after a "verified" login or a "created" registration).
void storeCredentials(const QString& email, const QString& password);
// The stored password, later on the event loop; an empty text when there is none.
void readStoredPassword(std::function<void(const QString&)> done);

}  // namespace quorvel
