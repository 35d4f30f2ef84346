/*
 * Works out the service's file locations by joining names onto two root folders; nothing is
 * created here.
 */
#include "paths.hpp"

#include <cstdlib>

#include "platform/executable.hpp"

namespace tovra::service {

Paths Paths::under(const std::filesystem::path& programData, const std::filesystem::path& coreDir) {
    Paths p;
    p.dataDir = programData / "TovraVPN";
    p.tokenPath = p.dataDir / "token";
    p.configPath = p.dataDir / "active.json";
    p.logPath = p.dataDir / "singbox.log";
    p.coreDir = coreDir;
    p.singboxPath = coreDir / platform::coreExecutableName();
    return p;
}

Paths Paths::fromEnvironment() {
    const char* env = std::getenv("ProgramData");
    const std::filesystem::path programData =
        (env != nullptr && *env != '\0') ? std::filesystem::path(env) : platform::defaultProgramData();
    const auto exe = platform::executablePath();
    // An executable at /opt/t/svc gives the core path /opt/t/sing-box; an unknown one gives
    // ./sing-box, which depends on the working directory.
    return under(programData, exe.empty() ? std::filesystem::path(".") : exe.parent_path());
}

}  // namespace tovra::service
