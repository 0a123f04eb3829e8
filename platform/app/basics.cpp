// Small services: trace, random numbers, memory storage, settings, sounds, location fan-out.
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>
#include <cstdio>

#include "platform/app/random_source.h"
#include "platform/app/settings.h"
#include "platform/app/trace.h"
#include "platform/location/location_source.h"
#include "platform/net/http_client.h"
#include "platform/runtime.h"
#include "platform/sound/sound_system.h"
#include "platform/storage/storage.h"
#include "platform/time/scheduler.h"

namespace qv {

// Provides the small runtime services: trace output, random numbers, in-memory stores, settings,
// sound handles and location subscribers. Code here reaches other services through rt(), so
// playing a sound or answering a secret request needs an installed runtime, while trace() checks
// for one and otherwise drops the text. Secret reads and writes answer through the scheduler,
// after the call has returned. Settings collect in one map where a later value replaces an earlier
// one, and validate() judges what ended up there.
void StderrTrace::line(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

void trace(const QString& text) {
    if (Runtime::installed()) rt().trace().line(text);
}

double SystemRandom::next() {
    static std::random_device dev;
    // 53 random bits make a uniform double in [0, 1).
    const std::uint64_t bits = (std::uint64_t(dev()) << 32 | dev()) >> 11;
    // The factor is 2^-53, so the largest draw, 2^53 - 1, still lands just below 1.
    return double(bits) * (1.0 / 9007199254740992.0);
}

// Queued values come out first, in order and without a range check; once they run out, fallback_
// supplies the numbers.
double ScriptedRandom::next() {
    if (!queue_.empty()) {
        const double v = queue_.front();
        queue_.pop_front();
        return v;
    }
    return double(fallback_() >> 11) * (1.0 / 9007199254740992.0);
}

// Uses find() rather than [], so that reading an unknown store does not create it.
std::optional<QString> MemoryStorage::read(const QString& store, const QString& key) {
    auto s = stores.find(store);
    if (s == stores.end()) return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

void MemoryStorage::write(const QString& store, const QString& key, const QString& value) { stores[store][key] = value; }

bool MemoryStorage::flush(const QString&) {
    ++flushes;
    return true;
}

// A failing store answers like a missing key, with nullopt. The value is looked up now and only
// the answer is posted, so a write made in between does not change it.
void MemorySecretStorage::readSecret(const QString& key, std::function<void(std::optional<QString>)> done) {
    std::optional<QString> v;
    if (!failing) {
        auto it = secrets.find(key);
        if (it != secrets.end()) v = it->second;
    }
    rt().scheduler().post([done = std::move(done), v] { done(v); });
}

void MemorySecretStorage::writeSecret(const QString& key, const QString& value, std::function<void(bool)> done) {
    if (!failing) secrets[key] = value;
    const bool ok = !failing;
    rt().scheduler().post([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

QString Settings::value(const QString& key, const QString& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

QString Settings::loadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return "settings file " + path + " cannot be read";
    QTextStream in(&f);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith('#')) continue;
        const int eq = line.indexOf('=');
        // Refuses a line without '=' and one with an empty key. Only the first '=' splits, so
        // "a=b=c" stores "b=c" under a.
        if (eq <= 0) return path + ":" + QString::number(lineNo) + ": expected key=value";
        values_[line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return {};
}

// Files load in a first pass and single keys in a second, so --key=value overrides a file wherever
// it stands in the list.
QString Settings::loadArguments(const QStringList& args) {
    for (const QString& a : args) {
        if (a.startsWith("--settings=")) {
            if (QString e = loadFile(a.mid(11)); !e.isEmpty()) return e;
        }
    }
    for (const QString& a : args) {
        if (a.startsWith("--settings=")) continue;
        // The '=' must leave room for a key after the dashes: "--=x" has it at 2 and is refused,
        // "--a=1" at 3 gives key a.
        if (!a.startsWith("--") || a.indexOf('=') < 3) return "unknown argument " + a + " (use --key=value)";
        const int eq = a.indexOf('=');
        values_[a.mid(2, eq - 2)] = a.mid(eq + 1);
    }
    return {};
}

QString Settings::validate() const {
    const QString server = value("serverBaseAddress");
    if (server.isEmpty()) return "serverBaseAddress is not set";
    const QUrl url(server);
    if (!url.isValid() || url.host().isEmpty()) return "serverBaseAddress is not an address: " + server;
    if (isSecureOrLoopback(url)) return {};
    return "serverBaseAddress must use https (plain http is allowed on this machine's loopback only): " +
           url.scheme() + "://" + url.host();
}

void Sound::play() const {
    if (!name_.isEmpty()) rt().sounds().play(name_);
}

// The guard ties the subscription to its owner's life; an empty guard counts as expired, so fn
// would not be called.
LocationSource::SubscriptionId LocationSource::subscribe(std::weak_ptr<const void> guard,
                                                         std::function<void(const LocationFix&)> fn) {
    const auto id = nextId_++;
    subscribers_[id] = Sub{std::move(guard), std::move(fn)};
    subscribersChanged();
    return id;
}

void LocationSource::unsubscribe(SubscriptionId id) {
    if (subscribers_.erase(id)) subscribersChanged();
}

void LocationSource::deliver(const LocationFix& fix) {
    // Callbacks may subscribe or unsubscribe, so the loop walks a copy of the ids: one removed
    // meanwhile is skipped, and one added waits for the next fix.
    std::vector<SubscriptionId> ids;
    for (const auto& [id, s] : subscribers_) ids.push_back(id);
    for (auto id : ids) {
        auto it = subscribers_.find(id);
        if (it == subscribers_.end()) continue;
        if (it->second.guard.expired()) {
            subscribers_.erase(it);
            continue;
        }
        // Calls a copy, because a callback that unsubscribes itself destroys the stored function
        // while it is still running.
        auto fn = it->second.fn;
        fn(fix);
    }
}

}  // namespace qv
