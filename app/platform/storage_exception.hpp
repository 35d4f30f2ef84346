#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace tovra::app {

// A failure of a local store (credential store or preferences file); carries one lower-case code
// such as "storage_unavailable". Never carries a stored value.
class StorageException : public std::runtime_error {
public:
    explicit StorageException(const std::string& code) : std::runtime_error(code) {}
    QString code() const { return QString::fromUtf8(what()); }
};

}  // namespace tovra::app
