/*
 * Supplies the Linux answers for the service's locations, taking the executable's path from the
 * link /proc/self/exe.
 */
#include "platform/executable.hpp"

#include <system_error>

namespace tovra::service::platform {

std::filesystem::path executablePath() {
    std::error_code ec;
    // The overload with an error code reports a failed read through ec instead of throwing.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : p;
}

std::filesystem::path defaultProgramData() {
    return "/var/lib";
}

const char* coreExecutableName() {
    return "sing-box";
}

}  // namespace tovra::service::platform
