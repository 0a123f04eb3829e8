// Secrets in the platform keychain through QtKeychain.
#include "platform/storage/keychain_storage.h"

#include <qt6keychain/keychain.h>

#include "platform/app/trace.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

// Reads and writes secrets through asynchronous QtKeychain jobs, one per call, under a shared
// service name. The finished handler turns the job's outcome into a plain value and posts the
// callback to the scheduler, so it runs in a scheduler pass and not inside the job's signal.
void KeychainStorage::readSecret(const QString& key, std::function<void(std::optional<QString>)> done) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
        std::optional<QString> v;
        // Every error leaves v empty, so the caller cannot tell a missing entry from an
        // unavailable keychain.
        if (j->error() == QKeychain::NoError) v = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        rt().scheduler().post([done, v] { done(v); });
    });
    job->start();
}

void KeychainStorage::writeSecret(const QString& key, const QString& value, std::function<void(bool)> done) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
        const bool ok = j->error() == QKeychain::NoError;
        if (!ok) trace("protected storage unavailable");
        // An empty done is accepted; a failure then shows only in the trace.
        rt().scheduler().post([done, ok] {
            if (done) done(ok);
        });
    });
    job->start();
}

}  // namespace qv
