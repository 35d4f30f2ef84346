#include "platform/linux/systemd_unit.hpp"

#include <string_view>

#include "config/utf8.hpp"

namespace tovra::service::platform {

namespace {

// ExecStart splits at spaces and expands % specifiers in the program's path: quote it and double
// every %. A $ is taken literally in the path (variables are expanded in arguments only), and
// the characters that would need a backslash are refused beforehand.
std::string execStartArgument(const std::string& path) {
    std::string out = "\"";
    for (const char c : path) {
        if (c == '%') out += c;
        out += c;
    }
    return out + '"';
}

}  // namespace

namespace {

bool under(const std::filesystem::path& program, const char* folder) {
    const std::filesystem::path base(folder);
    auto p = program.begin();
    for (auto f = base.begin(); f != base.end(); ++f, ++p) {
        if (p == program.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

// What the service may do: the tunnel's network capabilities, its state folder writable and the
// rest of the system read-only, /dev/net/tun as its only device. packaging/README.md says what
// each line keeps out and what leaving it out would break; the packaged unit carries the same.
std::string serviceHardening(const std::filesystem::path& program) {
    const bool inHome = under(program, "/home") || under(program, "/root") || under(program, "/run/user");
    const bool inTmp = under(program, "/tmp") || under(program, "/var/tmp");
    return std::string(
               "CapabilityBoundingSet=CAP_NET_ADMIN CAP_NET_BIND_SERVICE CAP_NET_RAW\n"
               "NoNewPrivileges=yes\n"
               "ProtectSystem=strict\n"
               "StateDirectory=TovraVPN\n"
               "StateDirectoryMode=0755\n"
               "ProtectHome=") +
           (inHome ? "read-only" : "yes") + "\n" + (inTmp ? "" : "PrivateTmp=yes\n") +
           "PrivateMounts=yes\n"
           "DevicePolicy=closed\n"
           "DeviceAllow=/dev/net/tun rw\n"
           "ProtectKernelTunables=yes\n"
           "ProtectKernelModules=yes\n"
           "ProtectKernelLogs=yes\n"
           "ProtectControlGroups=yes\n"
           "ProtectClock=yes\n"
           "ProtectHostname=yes\n"
           "ProtectProc=invisible\n"
           "RestrictNamespaces=yes\n"
           "RestrictRealtime=yes\n"
           "RestrictSUIDSGID=yes\n"
           "LockPersonality=yes\n"
           "MemoryDenyWriteExecute=yes\n"
           "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK\n"
           "SystemCallArchitectures=native\n"
           "SystemCallFilter=@system-service\n"
           "SystemCallErrorNumber=EPERM\n";
}

std::string execStartRefusal(const std::string& program) {
    if (program.find_first_of("\n\r") != std::string::npos) return "the program path holds a line break";
    for (std::string_view rest = program; !rest.empty();) {
        const auto c = static_cast<unsigned char>(rest.front());
        const std::size_t length = utf8SequenceLength(rest);
        if (length == 0 || c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\')
            return "the program path holds a character that systemd does not accept";
        rest.remove_prefix(length);
    }
    return {};
}

std::string systemdUnitText(const ServiceRegistration& r) {
    const std::string socket = r.name + ".socket";
    return "# " + r.displayName + " (" + r.name + ")\n" +
           "# Written by \"tovra-vpn-service install\", removed by \"tovra-vpn-service uninstall\".\n"
           "[Unit]\n"
           "Description=" +
           r.description +
           "\n"
           // The port belongs to the socket unit; the service takes its listener.
           "Requires=" +
           socket + "\nAfter=" + socket +
           "\n"
           "\n"
           "[Service]\n"
           "Type=notify\n"
           "ExecStart=" +
           execStartArgument(r.program.string()) +
           "\n"
           "User=root\n"
           // The proxy core leads a process group of its own; stopping the unit ends it too.
           "KillMode=control-group\n" +
           serviceHardening(r.program) +
           "\n"
           "[Install]\n"
           "WantedBy=" +
           kBootTarget + "\nAlso=" + socket + "\n";
}

std::string systemdSocketUnitText(const ServiceRegistration& r) {
    return "# " + r.displayName + " (" + r.name + "): the control channel's port\n" +
           "# Written by \"tovra-vpn-service install\", removed by \"tovra-vpn-service uninstall\".\n"
           "[Unit]\n"
           "Description=" +
           r.displayName +
           " control channel\n"
           "\n"
           "[Socket]\n"
           "ListenStream=" +
           r.listenStream +
           "\n"
           "\n"
           "[Install]\n"
           "WantedBy=" +
           kSocketsTarget + "\n";
}

}  // namespace tovra::service::platform
