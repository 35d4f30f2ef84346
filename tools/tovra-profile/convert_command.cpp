#include <iostream>
#include <string>

#include "base/white_space.hpp"
#include "command.hpp"
#include "profiles/outbound_for_profile.hpp"
#include "profiles/singbox_config_exception.hpp"

namespace tovra::tools {

// One profile per line, a share link or an xray configuration on one line; one result per line:
// the outbound text exactly as the client sends it, or "error: " and the conversion code.
int convertCommand(std::span<const char* const> args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    if (!args.empty()) {
        err << "convert: takes no arguments; profiles come on standard input\n";
        return 2;
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view profile = app::trimAsciiSpace(line);
        const bool xray = profile.starts_with('{');
        try {
            const auto outbound = xray ? app::outboundForProfile(std::nullopt, profile)
                                       : app::outboundForProfile(profile, std::nullopt);
            out << app::outboundText(outbound) << '\n';
        } catch (const app::SingboxConfigException& e) {
            out << "error: " << e.code() << '\n';
        }
    }
    if (in.bad()) {
        err << "convert: cannot read standard input\n";
        return 1;
    }
    out.flush();
    return 0;
}

}  // namespace tovra::tools
