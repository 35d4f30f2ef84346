#pragma once

#include <string>

#include "platform/service_manager.hpp"

namespace tovra::service::platform {

// The target that wants the unit: started at boot.
inline constexpr const char* kBootTarget = "multi-user.target";

// Why systemd would not run `program` from ExecStart, or empty when it would. A line break would
// end the line and turn the rest of the path into lines of the unit; systemd refuses any other
// control character, quotes, backslashes and bytes that are not UTF-8 in the program's path.
std::string execStartRefusal(const std::string& program);

// The unit file that registers `registration` with systemd, for a program that
// execStartRefusal accepts.
std::string systemdUnitText(const ServiceRegistration& registration);

}  // namespace tovra::service::platform
