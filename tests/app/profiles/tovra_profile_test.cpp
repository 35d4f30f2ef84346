// The diagnostic tool, run as a program on the test vectors.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "test_vectors.hpp"

namespace {

struct ToolRun {
    // Stays -1 when the pipe can't be opened or the tool dies from a signal, so neither passes for
    // an exit code.
    int status = -1;
    std::string out;
};

// Runs the tool with `input` as its standard input.
ToolRun runTool(const std::string& arguments, const std::string& input) {
    // The process id keeps test processes running side by side from overwriting each other's
    // input.
    const auto inputPath = std::filesystem::temp_directory_path() /
                           ("tovra-profile-test-" + std::to_string(::getpid()) + ".txt");
    // The temporary stream is closed at the end of this statement, so the whole input is on disk
    // before the shell opens it.
    std::ofstream(inputPath, std::ios::binary) << input;
    const std::string command =
        std::string(TOVRA_PROFILE_BINARY) + " " + arguments + " < '" + inputPath.string() + "' 2>/dev/null";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove(inputPath);
    return run;
}

TEST(TovraProfile, ConvertsOneProfilePerLine) {
    std::string input;
    std::string expected;
    for (const auto& v : tovra::app::test::kVectors) {
        // The leading spaces and the CRLF check that the tool trims a line before reading it.
        input += std::string("  ") + v.profile + "\r\n";
        expected += std::string(v.outbound) + "\n";
    }
    // Four bad lines, the first empty and the last without a newline, give four error lines while
    // the exit status stays 0.
    input += "\nsocks://h:1080\nvless://h\n{\"outbounds\":";
    expected +=
        "error: empty_profile\nerror: unsupported_scheme:socks\nerror: missing_uuid\nerror: "
        "invalid_profile\n";

    const ToolRun run = runTool("convert", input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
}

TEST(TovraProfile, RefusesUnknownCommands) {
    EXPECT_EQ(runTool("", "").status, 2);
    EXPECT_EQ(runTool("subscribe", "").status, 2);
    EXPECT_EQ(runTool("convert extra", "").status, 2);
}

}  // namespace
