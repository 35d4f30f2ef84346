#pragma once

#include <filesystem>

namespace tovra::service::platform {

// Absolute path of the running executable, or empty when it cannot be found.
std::filesystem::path executablePath();
// Folder that stands in for ProgramData when the variable is unset ("/var/lib" here).
std::filesystem::path defaultProgramData();
// File name of the proxy core beside the service ("sing-box" here).
const char* coreExecutableName();

}  // namespace tovra::service::platform
