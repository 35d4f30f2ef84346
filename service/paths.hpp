#pragma once

#include <filesystem>

namespace tovra::service {

// Where the service keeps its files and finds the proxy core.
struct Paths {
    std::filesystem::path dataDir;      // <ProgramData>/TovraVPN
    std::filesystem::path tokenPath;    // dataDir/token
    std::filesystem::path configPath;   // dataDir/active.json
    std::filesystem::path logPath;      // dataDir/singbox.log
    std::filesystem::path coreDir;      // folder of the running executable, "." when unknown
    std::filesystem::path singboxPath;  // coreDir/sing-box

    // From the environment variable "ProgramData" (the platform default when missing or
    // empty) and the location of the running executable.
    static Paths fromEnvironment();
    // The same layout rooted at explicit folders (tests).
    static Paths under(const std::filesystem::path& programData, const std::filesystem::path& coreDir);
};

}  // namespace tovra::service
