#pragma once
// The ten exchanges with the game service, each built exactly as the service expects it.
//
// Every script lies under serverBaseAddress + "/tarvolin/". GET addresses end with "nocache",
// the wall-clock milliseconds in plain digits, taken when the request is built, so that no cache
// on the way answers for the service. POST bodies are form variables var1, var2, ... encoded so
// that the service gets each value back byte for byte (Base64's "+", "/" and "=" included).
// Builders only build: the screens send with qv::rt().http() and read the answers with
// ServiceAnswer (service/service_answer.h) or the XML readers (service/xml_answers.h).

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/net/http_client.h"

namespace qv {
class RandomSource;
}

namespace quorvel {

// Sent with every login; the game service refuses versions it no longer serves ("expired").
inline constexpr const char* kClientVersion = QUORVEL_VERSION;

namespace script {
inline constexpr const char* kLogin = "ua.php";
inline constexpr const char* kRegistration = "ra.php5";
inline constexpr const char* kRecovery = "rp.php5";
inline constexpr const char* kOwnStanding = "mr.php5";
inline constexpr const char* kTopList = "tr.php5";
inline constexpr const char* kProfile = "pp.php5";  // profile and game history
inline constexpr const char* kScore = "ss.php5";
inline constexpr const char* kUpload = "uploadpicture.php";
inline constexpr const char* kPictureFolder = "upload/";
}  // namespace script

// Answer codes, compared with the whole decoded value.
namespace code {
inline constexpr const char* kVerified = "verified";
inline constexpr const char* kError = "error";
inline constexpr const char* kExpired = "expired";
inline constexpr const char* kCreated = "created";
inline constexpr const char* kEmailExists = "email_exists";
inline constexpr const char* kNameExists = "name_exists";
inline constexpr const char* kEmailInvalid = "email_invalid";
inline constexpr const char* kSent = "sent";
inline constexpr const char* kCompleted = "completed";
}  // namespace code

// The setting "serverBaseAddress" of the running app (scheme and host, no closing "/").
QString serverBaseAddress();
// The current wall-clock time for "nocache".
qint64 nocacheNow();

// base + "/tarvolin/" + script name.
QString scriptAddress(const QString& base, const QString& scriptName);
// Whole milliseconds in plain digits: no sign, fraction or exponent.
QString nocacheDigits(qint64 epochMs);
// A player id as the service wants it back: whole numbers in plain digits, never an exponent
// (1234567, not 1.234567e+06). Ids that are no whole number (the conversion of a broken answer)
// go as their plain decimal or "NaN" text, which the service answers with nothing.
QString playerIdText(double playerId);

qv::HttpRequest loginRequest(const QString& base, const QString& email, const QString& password);
// Each value is wrapped with a fresh draw (wrapValue); no client version is sent.
qv::HttpRequest registrationRequest(const QString& base, const QString& playerName, const QString& email,
                                    const QString& password, qv::RandomSource& random);
qv::HttpRequest recoveryRequest(const QString& base, const QString& email);
// The player name (not the e-mail address) and the password of the signed-in player.
qv::HttpRequest ownStandingRequest(const QString& base, const QString& playerName, const QString& password);
qv::HttpRequest topListRequest(const QString& base, qint64 nowMs);
qv::HttpRequest profileRequest(const QString& base, double playerId, qint64 nowMs);
qv::HttpRequest gameHistoryRequest(const QString& base, double playerId, qint64 nowMs);
// The address of a stored map picture, for HttpClient::loadImage.
QString storedPictureAddress(const QString& base, const QString& pictureKey, qint64 nowMs);
// var1..var11 in slot order (service/score_form.h builds the slotTexts).
qv::HttpRequest scoreRequest(const QString& base, const std::vector<QString>& slotTexts);
// The multipart body of service/upload_body.h with its two headers in the order the service
// expects: Cache-Control, then Content-Type naming the boundary.
qv::HttpRequest uploadRequest(const QString& base, const QByteArray& boundary, const QByteArray& body);

// var1..varN form, in that order.
qv::HttpRequest formPost(const QString& address, const std::vector<QString>& values);

}  // namespace quorvel
