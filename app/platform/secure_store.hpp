#pragma once

#include "platform/storage_exception.hpp"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tovra::app {

// The operating system's credential store. Values are text. Every call may throw
// StorageException when the store cannot be reached; there is no plain-text fallback.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;  // none when the key is missing
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;  // removing a missing key succeeds
};

// The system store: QtKeychain (Secret Service on Linux), entries under the given service name.
std::unique_ptr<SecureStore> makeKeychainStore(QString service);

}  // namespace tovra::app
