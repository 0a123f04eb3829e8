// The local game service: connections, routing and the ten exchanges.
#include "tools/lib/game_service.h"

#include <QHostAddress>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/net/form_encoding.h"
#include "service/protocol.h"
#include "service/random_text.h"
#include "service/score_form.h"

namespace quorvel::dev {

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

// Outcomes of the game's own rules, such as a wrong password, travel as a code inside a form with
// status 200. The text/plain type is also how answer() recognises a form.
GameService::Answer urlEncoded(const qv::FormFields& fields, int status = 200) {
    return {status, "text/plain; charset=utf-8", qv::encodeForm(fields)};
}

// Used for requests that are malformed or go to the wrong place. The status is not 200, so the
// quirks in answer() leave it alone.
GameService::Answer refused(int status) { return {status, "text/plain; charset=utf-8", statusText(status)}; }

bool lettersAndDigits(const QString& s, int maxLength) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]+$"));
    return !s.isEmpty() && s.size() <= maxLength && re.match(s).hasMatch();
}

bool plausibleEmail(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    return s.size() <= 254 && re.match(s).hasMatch();
}

// Picture files are named by their key: the digits of a timestamp and 40 letters and digits.
bool isPictureFileName(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,19}[A-Za-z0-9]{40}\\.jpg$"));
    return re.match(s).hasMatch();
}

// Rounds to two decimals and then prints as few digits as the value needs: 11 stars in 3 games
// give 3.67, an average of 3.5 stays 3.5, and 4 is written without decimals.
QString starsText(double v) {
    const double r = std::round(v * 100) / 100;
    return QString::number(r, 'f', QLocale::FloatingPointShortest);
}

}  // namespace

// Undoes two layers of Base64 with three filler characters between them. "eHl6WVdKag==" decodes to
// "xyzYWJj", dropping the first three leaves "YWJj", and that decodes to "abc". Null means that a
// layer did not decode or that the filler was too short; what the filler contains is not looked
// at.
std::optional<QString> unwrapValue(const QString& wrapped) {
    const auto outer = textFromBase64(wrapped);
    if (!outer || outer->size() < 3) return std::nullopt;
    return textFromBase64(outer->mid(3));
}

// The same as unwrapValue() with three more filler characters in front of the outer layer, so
// "123eHl6WVdKag==" also gives "abc". Registration fields use the shorter form, score slots this
// one.
std::optional<QString> unscrambleValue(const QString& scrambled) {
    if (scrambled.size() < 3) return std::nullopt;
    const auto outer = textFromBase64(scrambled.mid(3));
    if (!outer || outer->size() < 3) return std::nullopt;
    return textFromBase64(outer->mid(3));
}

// Accepts the header in exactly one spelling: lower case, one space, the boundary without quotes
// and nothing after it. The boundary may have 1 to 70 letters, digits, hyphens or underscores.
// Anything else gives null, which upload() answers with 400.
std::optional<QByteArray> multipartBoundary(const QByteArray& contentType) {
    static const QByteArray prefix = "multipart/form-data; boundary=";
    if (!contentType.startsWith(prefix)) return std::nullopt;
    const QByteArray b = contentType.mid(prefix.size());
    if (b.isEmpty() || b.size() > 70) return std::nullopt;
    for (const char c : b)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return std::nullopt;
    return b;
}

// Cuts the body into parts in one pass, with pos standing at the first header line of the next
// part. The result is all or nothing: one bad header, a missing delimiter or bytes after the
// closing boundary give null, and no partly filled list comes back.
std::optional<std::vector<MultipartPart>> parseMultipart(const QByteArray& body, const QByteArray& boundary) {
    const QByteArray delimiter = "--" + boundary;
    // The line break before a delimiter belongs to the delimiter. Searching for both together
    // keeps those two bytes out of the part's content.
    const QByteArray next = "\r\n" + delimiter;
    if (!body.startsWith(delimiter + "\r\n")) return std::nullopt;
    std::vector<MultipartPart> parts;
    qsizetype pos = delimiter.size() + 2;
    for (;;) {
        // At most 16 parts are accepted; the test runs when another part is about to be read.
        if (parts.size() >= 16) return std::nullopt;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0) return std::nullopt;
        MultipartPart part;
        bool named = false;
        for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
            QByteArray l = line;
            if (l.endsWith('\r')) l.chop(1);
            const qsizetype colon = l.indexOf(':');
            // Covers both a line without a colon and one with nothing before it.
            if (colon <= 0) return std::nullopt;
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                static const QRegularExpression re(
                    QStringLiteral("^form-data; name=\"([^\"]*)\"(?:; filename=\"([^\"]*)\")?$"));
                const auto m = re.match(QString::fromUtf8(value));
                if (!m.hasMatch()) return std::nullopt;
                part.name = m.captured(1);
                // The start is -1 when the header has no filename at all, so a missing file name
                // stays unset while filename="" is kept as an empty one.
                if (m.capturedStart(2) >= 0) part.fileName = m.captured(2);
                named = true;
            } else if (name == "content-type") {
                part.contentType = value;
            } else {
                // Headers other than these two make the body invalid instead of being skipped.
                return std::nullopt;
            }
        }
        if (!named) return std::nullopt;
        const qsizetype contentStart = headEnd + 4;
        const qsizetype contentEnd = body.indexOf(next, contentStart);
        if (contentEnd < 0) return std::nullopt;
        part.content = body.mid(contentStart, contentEnd - contentStart);
        parts.push_back(std::move(part));
        // Steps past the delimiter. What follows is either "--" as the very end of the body or a
        // line break and another part.
        pos = contentEnd + next.size();
        if (body.mid(pos) == "--") return parts;  // the closing boundary ends the body
        if (body.mid(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;
    }
}

// The accepted version starts out as the client's own kClientVersion, so login() takes a client
// built from the same source unless currentVersion_ is changed.
GameService::GameService(QObject* parent)
    : QObject(parent), server_(std::make_unique<QTcpServer>()), currentVersion_(QString::fromLatin1(kClientVersion)) {
    QObject::connect(server_.get(), &QTcpServer::newConnection, this, [this] { onNewConnection(); });
}

// The handlers are unhooked first because they use connections_. Otherwise a socket closing during
// server_.reset() could call back into an object that is being taken apart.
GameService::~GameService() {
    // Sockets belong to the server object; closing it drops every connection and its timers.
    for (QTcpSocket* s : server_->findChildren<QTcpSocket*>()) QObject::disconnect(s, nullptr, this, nullptr);
    connections_.clear();
    server_.reset();
}

// Listens on the loopback address, so other machines cannot connect. With port 0 the system
// chooses, and port() and baseAddress() are useful only after this has succeeded.
bool GameService::listen(quint16 port) { return server_->listen(QHostAddress::LocalHost, port); }

quint16 GameService::port() const { return server_->serverPort(); }

QString GameService::baseAddress() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port()); }

// Does not look for duplicates; registration() does that before it calls this. Ids are handed out
// in rising order and not reused.
qint64 GameService::addAccount(const QString& name, const QString& email, const QString& password) {
    const qint64 id = nextId_++;
    accounts_.push_back({id, name, email, password});
    return id;
}

// Null means that no picture has this name, which keeps it apart from a picture without bytes.
std::optional<QByteArray> GameService::picture(const QString& fileName) const {
    auto it = pictures_.find(fileName);
    if (it == pictures_.end()) return std::nullopt;
    return it->second.get();
}

// Months and game dates are all taken from here, so setting clock_ moves the whole service to
// another time.
QDateTime GameService::now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }

// Has the same form as the start of Game::dateCreated, so a prefix test tells whether a game
// belongs to this month. Both use UTC; mixing in local time would put games near midnight into the
// wrong month.
QString GameService::monthKey() const { return now().toUTC().toString(QStringLiteral("yyyy-MM")); }

// The English locale is named so that the text does not change with the machine's language.
QString GameService::monthName() const {
    return QLocale(QLocale::English).toString(now().toUTC().date(), QStringLiteral("MMMM yyyy"));
}

// scriptName must be what exchangeOf() returns, which is "upload/" for stored pictures. A new
// fault replaces the earlier one and stays until it is changed. lateMs matters only for
// Fault::Late.
void GameService::setFault(const QString& scriptName, Fault f, int lateMs) { faults_[scriptName] = {f, lateMs}; }

// Returns copies in the order of arrival. The list is empty unless keepRequests(true) was set
// before the requests came.
std::vector<WireRequest> GameService::requestsTo(const QString& scriptName) const {
    std::vector<WireRequest> out;
    for (const auto& r : requests_)
        if (exchangeOf(r.path) == scriptName) out.push_back(r);
    return out;
}

const GameService::Account* GameService::accountById(qint64 id) const {
    for (const auto& a : accounts_)
        if (a.id == id) return &a;
    return nullptr;
}

// Computed anew from games_ on each call, so nothing has to be updated when a game is added.
// Accounts without a game this month get a row of zeros, which makes the number of rows the number
// of accounts.
std::vector<GameService::Standing> GameService::monthStandings() const {
    const QString month = monthKey();
    std::vector<Standing> rows;
    for (const auto& a : accounts_) {
        Standing s;
        s.playerId = a.id;
        int starSum = 0;
        for (const auto& g : games_) {
            if (g.playerId != a.id || !g.dateCreated.startsWith(month)) continue;
            s.score += g.score;
            s.trophies += g.won ? 1 : 0;
            s.games += 1;
            starSum += g.stars;
        }
        // The average number of stars per game; an account without games gets 0 instead of a
        // division by zero.
        s.stars = s.games ? double(starSum) / s.games : 0.0;
        rows.push_back(s);
    }
    // Score decides first, then trophies. The sort is stable, so full ties stay in the order of
    // the accounts and the list does not change from call to call.
    std::stable_sort(rows.begin(), rows.end(), [](const Standing& x, const Standing& y) {
        if (x.score != y.score) return x.score > y.score;
        return x.trophies > y.trophies;
    });
    // Ranks follow the position, so tied players still get different ranks: two equal rows at the
    // top are 1 and 2.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].rank = int(i) + 1;
    return rows;
}

// --- connections ------------------------------------------------------------------------------

struct GameService::Connection {
    // Kept for the life of the connection because a request may arrive in several pieces.
    RequestReader reader;
    QTimer* idle = nullptr;  // a child of the socket
    // A value of the activity_ counter and not a time; a smaller one means idle for longer.
    qint64 lastActive = 0;
    bool awaitingAnswer = false;  // a late answer is on its way
};

// Switching off also forgets what was kept so far.
void GameService::keepRequests(bool on) {
    keepRequests_ = on;
    if (!on) requests_.clear();
}

void GameService::onNewConnection() {
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        if (int(connections_.size()) >= kMaxConnections) {
            // Idle clients must not lock out a new one: the connection idle longest makes room.
            QTcpSocket* idlest = nullptr;
            qint64 since = std::numeric_limits<qint64>::max();
            for (const auto& [sock, c] : connections_) {
                // A client that waits for a late answer is passed over, since it is the service
                // that is slow there. The start value of `since` lets the first candidate win.
                if (!c->awaitingAnswer && c->lastActive < since) {
                    idlest = sock;
                    since = c->lastActive;
                }
            }
            // With all connections waiting for answers there is none to give up, so the new one is
            // turned away.
            if (!idlest) {
                s->abort();
                s->deleteLater();
                continue;
            }
            drop(idlest);
        }
        auto c = std::make_unique<Connection>();
        // The socket owns the timer, so deleting the socket ends the timer as well.
        c->idle = new QTimer(s);
        c->idle->setSingleShot(true);
        QObject::connect(c->idle, &QTimer::timeout, this, [this, s] { drop(s); });
        // The entry has to exist before markActive(), which looks it up and starts the idle timer.
        connections_[s] = std::move(c);
        markActive(s);
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        // Also runs for sockets already taken out of the map by respond() or a refusal; erasing
        // again does nothing then, and the socket is still deleted. deleteLater() is needed
        // because the socket is in the middle of sending this signal.
        QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
            connections_.erase(s);
            s->deleteLater();
        });
    }
}

// Cuts the connection at once, without sending what is still queued. Callers must not use the
// socket's Connection afterwards.
void GameService::drop(QTcpSocket* s) {
    // Makes repeated calls harmless, for example from the idle timer of a connection that is
    // already closing.
    if (connections_.erase(s) == 0) return;
    // abort() makes the socket report that it is disconnected; unhooking first keeps the handler
    // from doing the same cleanup a second time.
    QObject::disconnect(s, nullptr, this, nullptr);
    s->abort();
    s->deleteLater();
}

// Gives the connection the newest activity number and restarts its timeout. While an answer is
// being held back the timer is stopped, so a delay longer than the timeout does not cut the client
// off.
void GameService::markActive(QTcpSocket* s, bool waitingForAnswer) {
    auto it = connections_.find(s);
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    c.lastActive = ++activity_;
    c.awaitingAnswer = waitingForAnswer;
    if (waitingForAnswer) c.idle->stop();
    else c.idle->start(idleTimeoutMs_);
}

QString GameService::exchangeOf(const QByteArray& path) {
    // Tested before the general prefix, which would otherwise return the picture's name as part of
    // the exchange. All pictures share the one name "upload/", whichever of the two paths was
    // used.
    if (path.startsWith("/tarvolin/upload/") || path.startsWith("/upload/")) return QStringLiteral("upload/");
    // The prefix is 10 characters long; what follows it is the exchange name. Other paths give an
    // empty name, which route() answers with 404.
    if (path.startsWith("/tarvolin/")) return QString::fromLatin1(path.mid(10));
    return {};
}

// Feeds the new bytes to the connection's reader and answers the requests that are complete.
// Several may arrive in one read, so the loop goes on until the reader needs more. Any incoming
// bytes count as activity, even half a request.
void GameService::onReadyRead(QTcpSocket* s) {
    auto it = connections_.find(s);
    if (it == connections_.end()) return;
    RequestReader& reader = it->second->reader;
    reader.feed(s->readAll());
    markActive(s);
    for (;;) {
        const auto state = reader.poll();
        if (state == RequestReader::State::NeedMore) return;
        if (state == RequestReader::State::Refused) {
            const int status = reader.refusalStatus();
            s->write(answerBytes(status, "text/plain", statusText(status), false));
            // disconnectFromHost() lets the queued answer go out before closing, which abort()
            // would not do.
            s->disconnectFromHost();
            connections_.erase(s);  // nothing more is read from this client
            return;
        }
        const WireRequest r = reader.take();
        if (keepRequests_) requests_.push_back(r);
        respond(s, r);
        // Once the entry is erased, `reader` refers to a destroyed object, so the loop must not
        // poll it again.
        if (connections_.find(s) == connections_.end()) return;  // the answer hung up
    }
}

// Picks the fault set for the exchange and writes the answer it calls for. With a dropped
// connection, a 500 or garbage, answer() is not called, so the request changes nothing in the
// service: a score sent then is not stored.
void GameService::respond(QTcpSocket* s, const WireRequest& r) {
    const QString exchange = exchangeOf(r.path);
    const auto f = faults_.find(exchange);
    const Fault fault = f == faults_.end() ? Fault::None : f->second.first;
    const bool keep = r.keepAlive();
    auto logLine = [&](const QString& status) {
        if (log_) log_(QString::fromLatin1(r.method + ' ' + r.path) + ' ' + status);
    };
    switch (fault) {
    case Fault::DropConnection:
        logLine(QStringLiteral("dropped"));
        drop(s);
        return;
    case Fault::Status500:
        logLine(QStringLiteral("500"));
        s->write(answerBytes(500, "text/html", "<html><body>Internal Server Error</body></html>", keep));
        break;
    case Fault::Garbage:
        logLine(QStringLiteral("garbage"));
        s->write(answerBytes(200, "text/html", garbage_, keep));
        break;
    case Fault::Late: {
        // The exchange runs now and only the sending is delayed. A score is therefore already
        // stored while its client still waits.
        const Answer a = answer(r);
        logLine(QString::number(a.status) + QStringLiteral(" late"));
        const QByteArray bytes = answerBytes(a.status, a.contentType, a.body, keep);
        QPointer<QTcpSocket> guard(s);
        markActive(s, true);
        // The socket is the timer's context, so the delayed call is cancelled if the client leaves
        // first.
        QTimer::singleShot(f->second.second, s, [this, guard, bytes, keep] {
            if (!guard) return;
            guard->write(bytes);
            // Ends the waiting state and starts the idle timeout again.
            markActive(guard);
            if (!keep) guard->disconnectFromHost();
        });
        return;
    }
    case Fault::None: {
        const Answer a = answer(r);
        logLine(QString::number(a.status));
        s->write(answerBytes(a.status, a.contentType, a.body, keep));
        break;
    }
    }
    if (!keep) {
        // Removing the entry tells the loop in onReadyRead() to stop. The socket itself lives on
        // until the answer is sent, and the disconnected handler then deletes it.
        connections_.erase(s);
        s->disconnectFromHost();
    }
}

// --- exchanges --------------------------------------------------------------------------------

const QByteArray GameService::kXmlErrorPage = "<?php Fatal error: 100% &%%& broken <unclosed";

// Rewrites a form so that it has the same values in an untidy shape. "a=1&b=2" becomes
// "&a=1&&b=2&" followed by the note, so a reader meets empty pairs at the start, in the middle and
// at the end.
QByteArray GameService::looseForm(const QByteArray& form) {
    QByteArray out = "&";
    const QList<QByteArray> pairs = form.split('&');
    for (qsizetype i = 0; i < pairs.size(); ++i) out += pairs[i] + (i == 0 ? "&&" : "&");
    // The note holds a percent sign that starts no escape and a single byte that is not valid
    // UTF-8.
    return out + "resultNote=100% sure, caf\xE9&";
}

// Runs the exchange and then applies the quirks to the finished answer. They touch only answers
// with status 200, so refusals keep their status and text. The error page replaces an XML answer
// but keeps status 200, so a client cannot tell it by the status.
GameService::Answer GameService::answer(const WireRequest& r) {
    Answer a = route(r);
    const bool form = a.status == 200 && a.contentType.startsWith("text/plain");
    const bool xml = a.status == 200 && a.contentType.startsWith("text/xml");
    if (form && quirks_.looseForms) a.body = looseForm(a.body);
    if (xml && quirks_.xmlErrorPage) a = {200, "text/html; charset=utf-8", kXmlErrorPage};
    return a;
}

GameService::Answer GameService::route(const WireRequest& r) {
    const QString exchange = exchangeOf(r.path);
    const bool get = r.method == "GET";
    const bool post = r.method == "POST";
    // Checked before the path, so another method gets 405 even on an unknown path.
    if (!get && !post) return refused(405);
    if (exchange == QLatin1String("upload/")) {
        if (!get) return refused(405);
        const qsizetype slash = r.path.lastIndexOf('/');
        return storedPicture(r.path.mid(slash + 1));
    }
    if (exchange == QLatin1String(script::kTopList) || exchange == QLatin1String(script::kProfile)) {
        if (!get) return refused(405);
        return exchange == QLatin1String(script::kTopList) ? topList() : profile(r);
    }
    // Maps the exchanges that take a POST to their methods. A name missing here is answered with
    // 404 before the method is considered; a known name asked for with GET gets 405.
    static const std::map<QString, Answer (GameService::*)(const WireRequest&)> posts = {
        {script::kLogin, &GameService::login},       {script::kRegistration, &GameService::registration},
        {script::kRecovery, &GameService::recovery}, {script::kOwnStanding, &GameService::ownStanding},
        {script::kScore, &GameService::score},       {script::kUpload, &GameService::upload},
    };
    const auto it = posts.find(exchange);
    if (it == posts.end()) return refused(404);
    if (!post) return refused(405);
    return (this->*(it->second))(r);
}

// Takes the email in var1, the password in var2 and the client's version in var3. A missing email
// or password is a malformed request and gets 400.
GameService::Answer GameService::login(const WireRequest& r) {
    const Fields f = decodeFormFields(r.body);
    const auto email = formField(f, "var1");
    const auto password = formField(f, "var2");
    const auto version = formField(f, "var3");
    if (!email || !password) return refused(400);
    // Comes before the account is looked up, so an outdated client is told so even with a wrong
    // password. A missing version counts as an empty text.
    if (quirks_.expireLogins || version.value_or(QString()) != currentVersion_)
        return urlEncoded({{"resultAuthentication", code::kExpired}});
    for (const auto& a : accounts_) {
        // The email may differ in upper and lower case; the password must match exactly.
        if (a.email.compare(*email, Qt::CaseInsensitive) != 0 || a.password != *password) continue;
        // Sums the games of all months, although the answer also names the current month.
        qint64 total = 0;
        for (const auto& g : games_)
            if (g.playerId == a.id) total += g.score;
        return urlEncoded({{"resultAuthentication", code::kVerified},
                           {"resultName", a.name},
                           {"resultScore", QString::number(total)},
                           {"resultMonth", monthName()}});
    }
    // An unknown email and a wrong password get the same answer.
    return urlEncoded({{"resultAuthentication", code::kError}});
}

// The three values arrive wrapped: name, email and password in var1 to var3. One that is missing
// or does not unwrap ends the request with 400.
GameService::Answer GameService::registration(const WireRequest& r) {
    const Fields f = decodeFormFields(r.body);
    std::optional<QString> values[3];
    for (int i = 0; i < 3; ++i) {
        const auto raw = formField(f, QStringLiteral("var") + QString::number(i + 1));
        if (raw) values[i] = unwrapValue(*raw);
        if (!values[i]) return refused(400);
    }
    const QString& name = *values[0];
    const QString& email = *values[1];
    const QString& password = *values[2];
    // Letters and digits exclude the comma, which matters later: score() splits a record at
    // commas, and the name and password are two of its fields.
    if (!lettersAndDigits(name, 32) || !lettersAndDigits(password, 64)) return refused(400);
    if (!plausibleEmail(email)) return urlEncoded({{"resultRegistration", code::kEmailInvalid}});
    // The email is compared before the name, so when both are taken the answer speaks of the
    // email. Both comparisons ignore upper and lower case.
    for (const auto& a : accounts_)
        if (a.email.compare(email, Qt::CaseInsensitive) == 0)
            return urlEncoded({{"resultRegistration", code::kEmailExists}});
    for (const auto& a : accounts_)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return urlEncoded({{"resultRegistration", code::kNameExists}});
    addAccount(name, email, password);
    return urlEncoded({{"resultRegistration", code::kCreated}, {"resultMonth", monthName()}});
}

GameService::Answer GameService::recovery(const WireRequest& r) {
    const auto email = formField(decodeFormFields(r.body), "var1");
    if (!email) return refused(400);
    for (const auto& a : accounts_) {
        if (a.email.compare(*email, Qt::CaseInsensitive) != 0) continue;
        // Notes the address as it is stored in the account, not as it was typed.
        recoveryMails_ << a.email;
        return urlEncoded({{"resultRecover", code::kSent}});
    }
    return urlEncoded({{"resultRecover", code::kError}});
}

// Identifies the player by name and password, both compared exactly, where login() goes by email.
// A failed match is reported as an authentication code in a 200 answer.
GameService::Answer GameService::ownStanding(const WireRequest& r) {
    const Fields f = decodeFormFields(r.body);
    const auto name = formField(f, "var1");
    const auto password = formField(f, "var2");
    if (!name || !password) return refused(400);
    const Account* who = nullptr;
    for (const auto& a : accounts_)
        if (a.name == *name && a.password == *password) who = &a;
    if (!who) return urlEncoded({{"resultAuthentication", code::kError}});
    const auto rows = monthStandings();
    for (const auto& s : rows) {
        if (s.playerId != who->id) continue;
        // The total is the number of rows in the standings, so it includes players without a game
        // this month.
        return urlEncoded({{"resultPlayerID", QString::number(s.playerId)},
                           {"resultTotalRanks", QString::number(rows.size())},
                           {"resultRank", QString::number(s.rank)},
                           {"resultScore", QString::number(s.score)},
                           {"resultTrophies", QString::number(s.trophies)},
                           {"resultStars", starsText(s.stars)},
                           {"resultGames", QString::number(s.games)}});
    }
    return urlEncoded({{"resultAuthentication", code::kError}});
}

GameService::Answer GameService::topList() {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("ranking");
    xml.writeAttribute("month", monthName());
    int n = 0;
    for (const auto& s : monthStandings()) {
        // Tests the count before it is raised, so at most kTopListRows rows are written.
        if (n++ >= kTopListRows) break;
        const Account* a = accountById(s.playerId);
        // The attributes written next belong to this empty element, so they must follow it
        // directly.
        xml.writeEmptyElement("p");
        xml.writeAttribute("p_id", QString::number(s.playerId));
        xml.writeAttribute("p_n", a ? a->name : QString());
        xml.writeAttribute("r", QString::number(s.rank));
        xml.writeAttribute("sc", QString::number(s.score));
        xml.writeAttribute("t", QString::number(s.trophies));
        xml.writeAttribute("st", starsText(s.stars));
        xml.writeAttribute("g", QString::number(s.games));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return {200, "text/xml; charset=utf-8", out};
}

// Serves two questions chosen by var1 of the query, getprofile and getgames, about the player
// whose id is in var2.
GameService::Answer GameService::profile(const WireRequest& r) {
    const Fields f = decodeFormFields(r.query);
    const auto what = formField(f, "var1");
    const auto idText = formField(f, "var2");
    // Eighteen digits fit into a qint64, so the conversion below cannot overflow.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!what || !idText) return refused(400);
    // An id that is not a number is treated like one nobody has: getprofile answers "unknown" and
    // getgames gives an empty list.
    const Account* a = digits.match(*idText).hasMatch() ? accountById(idText->toLongLong()) : nullptr;
    if (*what == QLatin1String("getprofile")) {
        if (!a) return urlEncoded({{"resultProfile", "unknown"}});
        int games = 0, trophies = 0, starSum = 0;
        qint64 total = 0;
        for (const auto& g : games_) {
            if (g.playerId != a->id) continue;
            ++games;
            trophies += g.won ? 1 : 0;
            starSum += g.stars;
            total += g.score;
        }
        // The rank is that of the current month, while games, score, stars and trophies in the
        // same answer cover all months.
        int rank = 0;
        for (const auto& s : monthStandings())
            if (s.playerId == a->id) rank = s.rank;
        return urlEncoded({{"resultName", a->name},
                           {"resultGames", QString::number(games)},
                           {"resultScore", QString::number(total)},
                           {"resultRank", QString::number(rank)},
                           {"resultStars", starsText(games ? double(starSum) / games : 0.0)},
                           {"resultTrophies", QString::number(trophies)}});
    }
    if (*what == QLatin1String("getgames")) {
        std::vector<const Game*> mine;
        if (a)
            for (const auto& g : games_)
                if (g.playerId == a->id) mine.push_back(&g);
        // Newest first; games of the same second keep the order they came in, newest first too.
        std::stable_sort(mine.begin(), mine.end(),
                         [](const Game* x, const Game* y) { return x->dateCreated > y->dateCreated; });
        // The stable sort leaves games of one second in the order they came in, so each such group
        // is copied in reverse. With A at second 1 and then B and C at second 2, the sort gives B,
        // C, A and this loop C, B, A.
        std::vector<const Game*> ordered;
        for (size_t i = 0; i < mine.size();) {
            size_t j = i;
            while (j < mine.size() && mine[j]->dateCreated == mine[i]->dateCreated) ++j;
            for (size_t k = j; k > i; --k) ordered.push_back(mine[k - 1]);
            i = j;
        }
        QByteArray out;
        QXmlStreamWriter xml(&out);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement("games");
        int n = 0;
        for (const Game* g : ordered) {
            if (n++ >= kHistoryEntries) break;
            xml.writeStartElement("entry");
            xml.writeTextElement("date_created", g->dateCreated);
            xml.writeTextElement("score", QString::number(g->score));
            xml.writeTextElement("trophies", g->won ? "1" : "0");
            xml.writeTextElement("stars", QString::number(g->stars));
            xml.writeTextElement("map_picture", g->pictureKey);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        return {200, "text/xml; charset=utf-8", out};
    }
    return refused(400);
}

// Reads one game hidden among several slots: the last slot names the slot that holds the real
// record, and both are scrambled. Then it checks the fields and the player, and stores the game.
GameService::Answer GameService::score(const WireRequest& r) {
    const Fields f = decodeFormFields(r.body);
    // All failures share this answer, so the client does not learn which check it failed.
    const Answer rejected = urlEncoded({{"resultData", code::kError}});
    std::vector<QString> slotTexts;
    // All kScoreSlots slots must be present, including those whose content is not used.
    for (int i = 1; i <= kScoreSlots; ++i) {
        const auto v = formField(f, QStringLiteral("var") + QString::number(i));
        if (!v) return rejected;
        slotTexts.push_back(*v);
    }
    const auto positions = unscrambleValue(slotTexts[kScoreSlots - 1]);
    if (!positions) return rejected;
    const QStringList list = positions->split(',');
    if (list.size() != kPositionListLength) return rejected;
    bool ok = false;
    // kRealSlotEntry counts from 1, as the slots do. If that entry is 4, the record is in var4,
    // which is slotTexts[3].
    const int slot = list[kRealSlotEntry - 1].toInt(&ok);
    if (!ok || slot < 1 || slot > 10) return rejected;
    const auto record = unscrambleValue(slotTexts[size_t(slot - 1)]);
    if (!record) return rejected;
    const QStringList fields = record->split(',');
    // The fields are name, password, points, win, stars and picture key, in this order.
    if (fields.size() != 6) return rejected;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression key(QStringLiteral("^[0-9]{1,19}[A-Za-z0-9]{40}$"));
    const QString &name = fields[0], &password = fields[1], &points = fields[2], &win = fields[3], &stars = fields[4],
                  &pictureKey = fields[5];
    // contains() looks for a substring, so it also accepts an empty text and "12"; the size test
    // reduces it to one digit from 0 to 5.
    if (!digits.match(points).hasMatch() || (win != "0" && win != "1") || !QStringLiteral("012345").contains(stars) ||
        stars.size() != 1 || !key.match(pictureKey).hasMatch())
        return rejected;
    const Account* who = nullptr;
    for (const auto& a : accounts_)
        if (a.name == name && a.password == password) who = &a;
    if (!who) return rejected;
    // Sending the same run again is rejected here, and no second game is added.
    for (const auto& g : games_)
        if (g.pictureKey == pictureKey) return rejected;  // a run is taken once
    // The date is the time of arrival in UTC, not one sent by the client. Its fixed width is
    // relied on elsewhere: monthStandings() compares the beginning, and profile() sorts it as
    // text.
    games_.push_back({who->id, now().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), points.toLongLong(),
                      win == "1", stars.toInt(), pictureKey});
    return urlEncoded({{"resultData", code::kCompleted}});
}

// Stores the map picture of a run. The run's score must have been accepted before, because the
// picture's key is looked up among the stored games.
GameService::Answer GameService::upload(const WireRequest& r) {
    const auto boundary = multipartBoundary(r.header("Content-Type").value_or(QByteArray()));
    if (!boundary) return refused(400);
    const auto parts = parseMultipart(r.body, *boundary);
    if (!parts) return refused(400);
    const MultipartPart* fileName = nullptr;
    const MultipartPart* fileData = nullptr;
    // If a name occurs twice, the first part with it counts.
    for (const auto& p : *parts) {
        if (p.name == QLatin1String("Filename") && !fileName) fileName = &p;
        if (p.name == QLatin1String("Filedata") && !fileData) fileData = &p;
    }
    if (!fileName || !fileData || !fileData->fileName) return refused(400);
    const QString name = *fileData->fileName;
    // The name is sent twice, as the content of Filename and in the header of Filedata, and the
    // two must agree. The pattern also ensures that the name ends in ".jpg", which is cut off
    // below to get the key.
    if (QString::fromUtf8(fileName->content) != name || !isPictureFileName(name)) return refused(400);
    // These three bytes begin a JPEG file. The rest of the picture is not examined.
    if (!fileData->content.startsWith("\xFF\xD8\xFF")) return refused(400);
    // Only the picture of a run the service took, and only once: nobody overwrites a stored map.
    const QString pictureKey = name.chopped(4);
    const bool known =
        std::any_of(games_.begin(), games_.end(), [&](const Game& g) { return g.pictureKey == pictureKey; });
    // An unknown key and a picture that is already stored both give 403, and the stored one stays
    // as it is.
    if (!known || pictures_.count(name)) return refused(403);
    pictures_[name] = {fileData->content, {}};
    return urlEncoded({{"resultUpload", "stored"}});
}

GameService::Answer GameService::storedPicture(const QByteArray& fileName) {
    const QString name = QString::fromLatin1(fileName);
    // Two forms of name are accepted, the key form used by uploads and a freer one of up to 80
    // letters, digits, underscores and hyphens. A name of another form and one that is not stored
    // both give 404.
    if (!isPictureFileName(name) &&
        !QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{1,80}\\.jpg$")).match(name).hasMatch())
        return refused(404);
    const auto it = pictures_.find(name);
    if (it == pictures_.end()) return refused(404);
    return {200, "image/jpeg", it->second.get()};
}

}  // namespace quorvel::dev
