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
    return "# " + r.displayName + " (" + r.name + ")\n" +
           "# Written by \"tovra-vpn-service install\", removed by \"tovra-vpn-service uninstall\".\n"
           "[Unit]\n"
           "Description=" +
           r.description +
           "\n"
           "\n"
           "[Service]\n"
           "Type=notify\n"
           "ExecStart=" +
           execStartArgument(r.program.string()) +
           "\n"
           "User=root\n"
           // The proxy core leads a process group of its own; stopping the unit ends it too.
           "KillMode=control-group\n"
           "\n"
           "[Install]\n"
           "WantedBy=" +
           kBootTarget + "\n";
}

}  // namespace tovra::service::platform
