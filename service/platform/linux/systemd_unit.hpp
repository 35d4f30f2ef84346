#pragma once

#include <filesystem>
#include <string>

#include "platform/service_manager.hpp"

namespace tovra::service::platform {

// The target that wants the service unit: started at boot.
inline constexpr const char* kBootTarget = "multi-user.target";
// The target that wants the socket unit: the port is held from early boot on.
inline constexpr const char* kSocketsTarget = "sockets.target";

// The hardening lines of the service unit's [Service] section for the program at `program`.
// A program under a home folder (or /root, /run/user) gets ProtectHome=read-only instead of
// yes, and one under /tmp or /var/tmp no PrivateTmp, so that the unit can still run it.
std::string serviceHardening(const std::filesystem::path& program);

// Why systemd would not run `program` from ExecStart, or empty when it would. A line break would
// end the line and turn the rest of the path into lines of the unit; systemd refuses any other
// control character, quotes, backslashes and bytes that are not UTF-8 in the program's path.
std::string execStartRefusal(const std::string& program);

// The service unit that registers `registration` with systemd, for a program that
// execStartRefusal accepts. It requires the socket unit and takes its listener.
std::string systemdUnitText(const ServiceRegistration& registration);

// The socket unit beside it: systemd holds `listenStream` and hands the listener to the service,
// so the port is never free while the service restarts.
std::string systemdSocketUnitText(const ServiceRegistration& registration);

}  // namespace tovra::service::platform
