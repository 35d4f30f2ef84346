// tovra-profile: looks at server profiles the way the client does. Each subcommand is one
// entry of the table below.
#include <array>
#include <iostream>
#include <span>
#include <string_view>

#include "command.hpp"

namespace {

// Both the help text and the dispatch in main walk this table, so a new subcommand needs only an
// entry here. The array size is deduced from the entries.
constexpr std::array kCommands = {
    tovra::tools::Command{"convert",
                          "convert  reads one profile per line (share link or one-line xray JSON) and prints "
                          "its outbound JSON or \"error: <code>\"",
                          &tovra::tools::convertCommand},
    tovra::tools::Command{"subscription",
                          "subscription FILE [--content-type VALUE] [--header NAME:VALUE ...]  reads a "
                          "saved subscription body as the client does and prints its usable entries and info",
                          &tovra::tools::subscriptionCommand},
};

// Returns 2 so that a caller can print the help and fail in one statement; the --help path drops
// that value and exits with 0.
int usage(std::ostream& stream) {
    stream << "usage: tovra-profile <command>\n";
    for (const auto& command : kCommands) stream << "  " << command.usage << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<const char* const> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 2) return usage(std::cerr);
    const std::string_view name = args[1];
    if (name == "--help" || name == "-h") {
        usage(std::cout);
        return 0;
    }
    for (const auto& command : kCommands) {
        // The first two arguments, program name and subcommand, are cut off, so the handler sees
        // only its own. Its return value becomes the exit status.
        if (command.name == name) return command.run(args.subspan(2), std::cin, std::cout, std::cerr);
    }
    std::cerr << "tovra-profile: unknown command: " << name << '\n';
    return usage(std::cerr);
}
