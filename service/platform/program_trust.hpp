#pragma once

#include <filesystem>
#include <string>

namespace tovra::service::platform {

// Why the service must not start the program at `program`, or empty when it may. The service runs
// with the system's highest rights, so it starts only a program that no one but the system's
// administrator can change: the file (after any links, each of them looked at the same way) and
// every folder above it belong to the administrator and no one else may write to them. Anyone
// who could would get those rights at the next START. The text names the offending path and
// the cause, for standard error.
std::string untrustedProgram(const std::filesystem::path& program);

}  // namespace tovra::service::platform
