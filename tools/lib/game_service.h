#pragma once
// A local game service for tests and local play: the ten exchanges over an in-memory store,
// on 127.0.0.1 only, on the same Qt event loop as its caller.
//
// Tests can have it keep every request it reads, byte for byte, to check what the game sent (by
// default it keeps none), and can tell it to fail an exchange: hang up, answer 500, answer
// garbage or answer late. A connection that stays idle is closed, and when all connections are
// taken the one idle longest makes room for a new client.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "tools/lib/http_wire.h"

class QTcpServer;
class QTcpSocket;

namespace quorvel::dev {

class GameService : public QObject {
public:
    enum class Fault { None, DropConnection, Status500, Garbage, Late };

    struct Account {
        qint64 id = 0;
        QString name;
        QString email;
        QString password;
    };
    struct Game {
        qint64 playerId = 0;
        QString dateCreated;  // "YYYY-MM-DD HH:MM:SS", UTC
        qint64 score = 0;
        bool won = false;
        int stars = 0;
        QString pictureKey;
    };
    struct Standing {
        qint64 playerId = 0;
        int rank = 0;
        qint64 score = 0;
        int trophies = 0;
        int games = 0;
        double stars = 0;  // mean stars per game of the month
    };

    static constexpr int kMaxConnections = 64;
    static constexpr int kIdleTimeoutMs = 15000;
    static constexpr int kTopListRows = 100;
    static constexpr int kHistoryEntries = 50;

    explicit GameService(QObject* parent = nullptr);
    ~GameService() override;

    // Listens on 127.0.0.1 (port 0: any free port). False when the port is taken.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>": what the game's serverBaseAddress names.
    QString baseAddress() const;

    // The store.
    qint64 addAccount(const QString& name, const QString& email, const QString& password);
    void setNextPlayerId(qint64 id) { nextId_ = id; }
    void addGame(const Game& g) { games_.push_back(g); }
    void storePicture(const QString& fileName, const QByteArray& bytes) { pictures_[fileName] = {bytes, {}}; }
    // A picture drawn only when it is first asked for (seeding stays quick).
    void storePicture(const QString& fileName, std::function<QByteArray()> draw) {
        pictures_[fileName] = {{}, std::move(draw)};
    }
    const std::vector<Account>& accounts() const { return accounts_; }
    const std::vector<Game>& games() const { return games_; }
    std::optional<QByteArray> picture(const QString& fileName) const;
    // Addresses the recovery mail went to, in order.
    const QStringList& recoveryMails() const { return recoveryMails_; }
    std::vector<Standing> monthStandings() const;

    // The service's clock (UTC); the month it ranks is the clock's month.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    QString monthKey() const;   // "2026-01"
    QString monthName() const;  // "January 2026"
    // Logins from any other client version are answered "expired".
    void setCurrentVersion(const QString& v) { currentVersion_ = v; }

    // Answers as other services write them, to show the game what it meets out there.
    struct Quirks {
        bool expireLogins = false;  // every login is answered "expired"
        // URL-encoded answers printed the way hand-made scripts print them: "&name=value&" with
        // one "&" doubled, and a note the game does not read holding a lone "%" and a byte that
        // is no UTF-8.
        bool looseForms = false;
        bool xmlErrorPage = false;  // top list and game history: an error page that never closes
    };
    void setQuirks(const Quirks& q) { quirks_ = q; }
    const Quirks& quirks() const { return quirks_; }
    static const QByteArray kXmlErrorPage;

    // Faults, per script name ("tr.php5", "uploadpicture.php"; "upload/" for stored pictures).
    void setFault(const QString& scriptName, Fault f, int lateMs = 300);
    void clearFaults() { faults_.clear(); }
    void setGarbage(const QByteArray& bytes) { garbage_ = bytes; }

    // From now on keep every request read (headers and body), in arrival order, including
    // faulted ones; off: keep none and forget those kept.
    void keepRequests(bool on = true);
    const std::vector<WireRequest>& requests() const { return requests_; }
    // A connection with no request under way for this long is closed.
    void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    int openConnections() const { return int(connections_.size()); }
    std::vector<WireRequest> requestsTo(const QString& scriptName) const;
    void clearRequests() { requests_.clear(); }
    // Optional line per answered request (method, path, status; never queries or bodies).
    void setLog(std::function<void(const QString&)> log) { log_ = std::move(log); }

    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };
    // What the service answers to one request, faults aside (also for tests without sockets).
    Answer answer(const WireRequest& r);
    // A URL-encoded body as a loose script prints it (Quirks::looseForms).
    static QByteArray looseForm(const QByteArray& form);

private:
    struct Connection;
    void onNewConnection();
    void drop(QTcpSocket* s);
    void markActive(QTcpSocket* s, bool waitingForAnswer = false);
    void onReadyRead(QTcpSocket* s);
    void respond(QTcpSocket* s, const WireRequest& r);
    static QString exchangeOf(const QByteArray& path);
    Answer route(const WireRequest& r);

    Answer login(const WireRequest& r);
    Answer registration(const WireRequest& r);
    Answer recovery(const WireRequest& r);
    Answer ownStanding(const WireRequest& r);
    Answer topList();
    Answer profile(const WireRequest& r);
    Answer score(const WireRequest& r);
    Answer upload(const WireRequest& r);
    Answer storedPicture(const QByteArray& fileName);

    const Account* accountById(qint64 id) const;
    QDateTime now() const;

    std::unique_ptr<QTcpServer> server_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    std::vector<Account> accounts_;
    std::vector<Game> games_;
    struct StoredPicture {
        mutable QByteArray bytes;
        mutable std::function<QByteArray()> draw;  // set until first drawn
        const QByteArray& get() const {
            if (draw) {
                bytes = draw();
                draw = nullptr;
            }
            return bytes;
        }
    };
    std::map<QString, StoredPicture> pictures_;
    QStringList recoveryMails_;
    qint64 nextId_ = 1;
    QString currentVersion_;
    Quirks quirks_;
    std::function<QDateTime()> clock_;
    std::map<QString, std::pair<Fault, int>> faults_;
    QByteArray garbage_ = "<html><body><h1>Service busy</h1><p>Try again later";
    bool keepRequests_ = false;
    std::vector<WireRequest> requests_;
    int idleTimeoutMs_ = kIdleTimeoutMs;
    qint64 activity_ = 0;  // counts up: which connection was active last
    std::function<void(const QString&)> log_;
};

// Undoes the account forms' wrapping: Base64, drop 3, Base64.
std::optional<QString> unwrapValue(const QString& wrapped);
// Undoes the score form's wrapping: drop 3, Base64, drop 3, Base64.
std::optional<QString> unscrambleValue(const QString& scrambled);

struct MultipartPart {
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray content;
};
// Reads a multipart/form-data body exactly: it starts with "--" boundary CRLF and ends with the
// closing "--" boundary "--"; a part's content runs to the CRLF before the next boundary line.
std::optional<std::vector<MultipartPart>> parseMultipart(const QByteArray& body, const QByteArray& boundary);
// The boundary of a "multipart/form-data; boundary=..." header value.
std::optional<QByteArray> multipartBoundary(const QByteArray& contentType);

}  // namespace quorvel::dev
