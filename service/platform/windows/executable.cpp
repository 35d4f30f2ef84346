/*
 * Finds the running program's own path and supplies fixed Windows defaults.
 */
#include "platform/executable.hpp"

#include <windows.h>

#include <string>

namespace tovra::service::platform {

std::filesystem::path executablePath() {
    // Long paths are allowed: grow until the whole name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A truncated name returns the whole buffer size, so only a smaller length proves the name
        // is complete.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        // Doubling from 260 reaches 33280 after seven steps, the last size tried.
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path defaultProgramData() {
    return L"C:\\ProgramData";
}

const char* coreExecutableName() {
    return "sing-box.exe";
}

}  // namespace tovra::service::platform
