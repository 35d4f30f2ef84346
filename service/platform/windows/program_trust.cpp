// Whether the service may start a program, in Windows terms: the file, after every link and
// junction, and each folder above it up to the volume's root must be owned by the system, the
// administrators or the service's own account, and no one else may change them.
#include "platform/program_trust.hpp"

#include <windows.h>

#include <string>

#include "platform/windows/handles.hpp"
#include "platform/windows/security.hpp"

namespace tovra::service::platform {

namespace {

// The path the system resolves `path` to (links and junctions followed), or empty.
std::filesystem::path finalPath(const std::filesystem::path& path, std::string& error) {
    const Handle file(CreateFileW(path.c_str(), READ_CONTROL,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        error = windowsPathError(path, GetLastError());
        return {};
    }
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            error = windowsPathError(path, GetLastError());
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            // "\\?\C:\..." and "\\?\UNC\server\...": the plain forms walk up to a root.
            if (buffer.rfind(LR"(\\?\UNC\)", 0) == 0)
                return std::filesystem::path(LR"(\\)" + buffer.substr(8));
            if (buffer.rfind(LR"(\\?\)", 0) == 0) return std::filesystem::path(buffer.substr(4));
            return std::filesystem::path(buffer);
        }
        buffer.resize(length + 1);
    }
}

// Why `item` is not safe to run from, or empty.
std::string checkItem(const std::filesystem::path& item) {
    const Handle handle(CreateFileW(
        item.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) return windowsPathError(item, GetLastError());
    const auto rights = readRights(handle.get());
    if (!rights) return utf8Path(item) + ": its owner and access list cannot be read";
    if (!programRightsTrusted(*rights))
        return utf8Path(item) + ": users other than the system and the administrators may change it";
    return {};
}

}  // namespace

std::string untrustedProgram(const std::filesystem::path& program) {
    std::string error;
    const std::filesystem::path resolved = finalPath(program, error);
    if (resolved.empty()) return error;
    for (std::filesystem::path item = resolved;; item = item.parent_path()) {
        if (auto why = checkItem(item); !why.empty()) return why;
        if (item == item.root_path() || item.parent_path() == item) break;
    }
    return {};
}

}  // namespace tovra::service::platform
