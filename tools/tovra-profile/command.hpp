#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace tovra::tools {

// One subcommand of tovra-profile: reads its input, writes results to `out` and complaints to
// `err`, and returns the process exit code.
struct Command {
    std::string_view name;
    std::string_view usage;  // one line: arguments and what it does
    int (*run)(std::span<const char* const> args, std::istream& in, std::ostream& out, std::ostream& err);
};

int convertCommand(std::span<const char* const> args, std::istream& in, std::ostream& out, std::ostream& err);
int subscriptionCommand(std::span<const char* const> args, std::istream& in, std::ostream& out,
                        std::ostream& err);

}  // namespace tovra::tools
