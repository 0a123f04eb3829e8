// Requests of the game service exchanges.
#include "service/protocol.h"

#include <QLocale>
#include <cmath>

#include "platform/app/settings.h"
#include "platform/net/form_encoding.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"
#include "service/random_text.h"

namespace quorvel {

// The setting is read again on each call and nothing is kept here, so each request is built on the
// value the settings hold at that moment.
QString serverBaseAddress() { return qv::rt().settings().value(QStringLiteral("serverBaseAddress")); }

qint64 nocacheNow() { return qv::rt().scheduler().wallNow(); }

QString scriptAddress(const QString& base, const QString& scriptName) {
    return base + QStringLiteral("/tarvolin/") + scriptName;
}

QString nocacheDigits(qint64 epochMs) { return QString::number(epochMs); }

// NaN and the infinities are answered first, because converting them to qint64 below would be
// undefined behaviour.
QString playerIdText(double playerId) {
    if (std::isnan(playerId)) return QStringLiteral("NaN");
    if (std::isinf(playerId)) return playerId > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Below 9.0e15, just under 2^53, a double holds whole numbers exactly and they fit a qint64,
    // so the cast loses nothing: 1234567.0 gives "1234567". Fractions and larger values go on to
    // the next line.
    if (playerId == std::floor(playerId) && std::fabs(playerId) < 9.0e15) return QString::number(qint64(playerId));
    // The 'f' format never switches to an exponent, and the shortest precision writes just the
    // digits needed to read the same double back: 2.5 gives "2.5".
    return QString::number(playerId, 'f', QLocale::FloatingPointShortest);
}

qv::HttpRequest formPost(const QString& address, const std::vector<QString>& values) {
    qv::FormFields fields;
    // Names count from 1 while the index counts from 0, so values[0] travels as var1. A value is
    // known only by its place: reordering a caller's list changes its meaning.
    for (size_t i = 0; i < values.size(); ++i)
        fields.emplace_back(QStringLiteral("var") + QString::number(i + 1), values[i]);
    qv::HttpRequest r;
    r.method = qv::HttpRequest::Method::Post;
    r.url = address;
    r.contentType = "application/x-www-form-urlencoded";
    r.body = qv::encodeForm(fields);
    return r;
}

namespace {

qv::HttpRequest get(const QString& address) {
    qv::HttpRequest r;
    r.method = qv::HttpRequest::Method::Get;
    r.url = address;
    return r;
}

// The exchanges that carry the player's password.
qv::HttpRequest withCredentials(qv::HttpRequest r) {
    r.carriesCredentials = true;
    return r;
}

}  // namespace

qv::HttpRequest loginRequest(const QString& base, const QString& email, const QString& password) {
    // Login sends its three values unwrapped, unlike registration; the client version goes as
    // var3.
    return withCredentials(
        formPost(scriptAddress(base, script::kLogin), {email, password, QString::fromLatin1(kClientVersion)}));
}

qv::HttpRequest registrationRequest(const QString& base, const QString& playerName, const QString& email,
                                    const QString& password, qv::RandomSource& random) {
    // Each wrapping draws three random characters, in the order name, mail, password. A scripted
    // source therefore reproduces the same body as long as this order stays.
    const QString name = wrapValue(playerName, random);
    const QString mail = wrapValue(email, random);
    const QString pass = wrapValue(password, random);
    return withCredentials(formPost(scriptAddress(base, script::kRegistration), {name, mail, pass}));
}

qv::HttpRequest recoveryRequest(const QString& base, const QString& email) {
    // Only the e-mail address travels here, no password, so the request is not marked as carrying
    // credentials.
    return formPost(scriptAddress(base, script::kRecovery), {email});
}

qv::HttpRequest ownStandingRequest(const QString& base, const QString& playerName, const QString& password) {
    return withCredentials(formPost(scriptAddress(base, script::kOwnStanding), {playerName, password}));
}

qv::HttpRequest topListRequest(const QString& base, qint64 nowMs) {
    return get(scriptAddress(base, script::kTopList) + QStringLiteral("?nocache=") + nocacheDigits(nowMs));
}

qv::HttpRequest profileRequest(const QString& base, double playerId, qint64 nowMs) {
    // The id needs no percent-encoding: playerIdText yields only digits, a point, a minus sign or
    // the words NaN and Infinity.
    return get(scriptAddress(base, script::kProfile) + QStringLiteral("?var1=getprofile&var2=") +
               playerIdText(playerId) + QStringLiteral("&nocache=") + nocacheDigits(nowMs));
}

qv::HttpRequest gameHistoryRequest(const QString& base, double playerId, qint64 nowMs) {
    // The same script serves the profile; var1 alone selects the list of games instead.
    return get(scriptAddress(base, script::kProfile) + QStringLiteral("?var1=getgames&var2=") + playerIdText(playerId) +
               QStringLiteral("&nocache=") + nocacheDigits(nowMs));
}

QString storedPictureAddress(const QString& base, const QString& pictureKey, qint64 nowMs) {
    // The folder constant already ends with "/", so the key follows it directly: base +
    // "/tarvolin/upload/" + key + ".jpg?nocache=...".
    return scriptAddress(base, QString::fromLatin1(script::kPictureFolder)) + pictureKey +
           QStringLiteral(".jpg?nocache=") + nocacheDigits(nowMs);
}

qv::HttpRequest scoreRequest(const QString& base, const std::vector<QString>& slotTexts) {
    return withCredentials(formPost(scriptAddress(base, script::kScore), slotTexts));
}

qv::HttpRequest uploadRequest(const QString& base, const QByteArray& boundary, const QByteArray& body) {
    qv::HttpRequest r;
    r.method = qv::HttpRequest::Method::Post;
    r.url = scriptAddress(base, script::kUpload);
    // The boundary must be the one the body was built with, or the receiver cannot find the parts.
    // The content type goes into this list, not into contentType as in formPost, which keeps the
    // two headers in order.
    r.headers = {{"Cache-Control", "no-cache"}, {"Content-Type", "multipart/form-data; boundary=" + boundary}};
    r.body = body;
    return r;
}

}  // namespace quorvel
