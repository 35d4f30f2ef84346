#pragma once

#include "platform/secure_store.hpp"

#include <QMap>
#include <QStringList>

namespace tovra::test {

// An in-memory stand-in for the system credential store, with a failure switch and a log of the
// keys touched (never the values).
class MemorySecureStore final : public app::SecureStore {
public:
    bool unreachable = false;  // switch: every call throws "storage_unavailable"
    QStringList refuse;        // switch: the calls named as in the log ("write:refresh_token") throw it
    QStringList log;           // "read:<key>", "write:<key>", "remove:<key>" in call order
    QMap<QString, QString> entries;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        log << QStringLiteral("read:") + key;
        check();
        if (!entries.contains(key)) co_return std::nullopt;
        co_return entries.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        log << QStringLiteral("write:") + key;
        check();
        entries.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        log << QStringLiteral("remove:") + key;
        check();
        entries.remove(key);
        co_return;
    }

private:
    void check() const {
        if (unreachable || refuse.contains(log.last())) throw app::StorageException("storage_unavailable");
    }
};

}  // namespace tovra::test
