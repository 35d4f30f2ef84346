#include "platform/secure_store.hpp"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>

namespace tovra::app {
namespace {

class KeychainStore final : public SecureStore {
public:
    explicit KeychainStore(QString service) : m_service(std::move(service)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override {
        QKeychain::ReadPasswordJob job(m_service);
        prepare(job, key);
        co_await run(job);
        if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
        fail(job);
        co_return job.textData();
    }

    QCoro::Task<void> write(QString key, QString value) override {
        QKeychain::WritePasswordJob job(m_service);
        prepare(job, key);
        job.setTextData(value);
        co_await run(job);
        fail(job);
    }

    QCoro::Task<void> remove(QString key) override {
        QKeychain::DeletePasswordJob job(m_service);
        prepare(job, key);
        co_await run(job);
        if (job.error() == QKeychain::EntryNotFound) co_return;
        fail(job);
    }

private:
    static void prepare(QKeychain::Job& job, const QString& key) {
        job.setAutoDelete(false);
        job.setInsecureFallback(false);  // secrets go to the system store or nowhere
        job.setKey(key);
    }

    static QCoro::Task<void> run(QKeychain::Job& job) {
        // Connect before starting: a job that fails at once still reports through the signal.
        auto finished = qCoro(&job, &QKeychain::Job::finished);
        job.start();
        co_await std::move(finished);
    }

    // The job's error text names the backend's problem, never the stored value, but it is not
    // passed on: callers only need to know the store could not be used.
    static void fail(const QKeychain::Job& job) {
        if (job.error() != QKeychain::NoError) throw StorageException("storage_unavailable");
    }

    QString m_service;
};

}  // namespace

std::unique_ptr<SecureStore> makeKeychainStore(QString service) {
    return std::make_unique<KeychainStore>(std::move(service));
}

}  // namespace tovra::app
