// "tovra-profile subscription", run as a program on saved bodies.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// The status stays -1 when the pipe could not be opened or the shell did not exit normally, so
// such a run cannot pass for a real exit code.
struct ToolRun {
    int status = -1;
    std::string out;
};

class SubscriptionTool : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(m_body); }

    // Saves `body` and runs the tool on it with `options`, which are passed to the shell as written.
    ToolRun run(const std::string& body, const std::string& options = "") {
        // The stream is a temporary that ends with this statement, which flushes and closes the
        // file before the tool opens it. Each call overwrites the last body, so one test can run
        // several.
        std::ofstream(m_body, std::ios::binary) << body;
        // Only the path is quoted here, so options that contain spaces bring their own quotes.
        // Standard error is dropped and `out` holds standard output alone.
        const std::string command = std::string(TOVRA_PROFILE_BINARY) + " subscription '" + m_body.string() +
                                    "' " + options + " 2>/dev/null";
        ToolRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return result;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
        const int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // The process id keeps test programs that run side by side from overwriting each other's body.
    std::filesystem::path m_body = std::filesystem::temp_directory_path() /
                                   ("tovra-subscription-test-" + std::to_string(::getpid()) + ".txt");
};

TEST_F(SubscriptionTool, PrintsUsableEntriesThenTheInfo) {
    const std::string body =
        "# servers\r\n"
        "vless://u@de.example.net:443#%F0%9F%87%A9%F0%9F%87%AA%20%E2%80%94%20Frankfurt\r\n"
        "vless://u@0.0.0.0:1#Device%20limit%20reached\r\n"
        "trojan://p@h:443#Tab%09Name\r\n"
        "ss://YWVzLTI1Ni1nY206cGFzcw@h:8388#%C4%B0svi%C3%A7re%20Z%C3%BCrih\r\n";
    const ToolRun r =
        run(body,
            "--header 'Subscription-Userinfo: upload=1; download=2000; total=10000; expire=1767225600' "
            "--header 'profile-title: base64:8J+HqfCfh6ogVG92cmE='");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA \xE2\x80\x94 Frankfurt\tDE\tFrankfurt\n"
              "Tab\\tName\t-\tTab Name\n"  // the stored name keeps its tab; the display name has a space
              "\xC4\xB0svi\xC3\xA7re Z\xC3\xBCrih\tCH\t\xC4\xB0svi\xC3\xA7re Z\xC3\xBCrih\n"
              "title=\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Tovra\n"
              "used=2000\n"
              "total=10000\n"
              "expiry=1767225600\n");
}

TEST_F(SubscriptionTool, ReadsTheCharsetFromEitherOption) {
    const std::string body = "[{\"remarks\":\"M\xC3\xBCnchen\"}]";
    const std::string expected =
        "M\xC3\xBCnchen\t-\tM\xC3\xBCnchen\ntitle=none\nused=0\ntotal=0\nexpiry=none\n";
    EXPECT_EQ(run(body, "--content-type application/json").out, expected);
    EXPECT_EQ(run(body, "--header 'Content-Type: application/json'").out, expected);
    // Without it the body is Latin-1, and the name shows the two bytes as two letters.
    EXPECT_EQ(run(body).out.substr(0, 8), "M\xC3\x83\xC2\xBCnch");
}

TEST_F(SubscriptionTool, FailuresPrintTheCode) {
    ToolRun r = run("vless://u@h:1#%ZZ\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with("error: parse_error: ")) << r.out;
    // An entry that cannot be used and a body without entries end in different codes.
    EXPECT_EQ(run("vless://u@0.0.0.0:1#x\n").out, "error: no_usable_profiles\n");
    EXPECT_EQ(run("# nothing\n").out, "error: empty_subscription\n");
    EXPECT_EQ(run("x", "--content-type 'not a type'").out.substr(0, 20), "error: parse_error: ");
}

TEST_F(SubscriptionTool, RefusesBadArguments) {
    // Status 2 marks a wrong command line, as opposed to 1 for a body that does not parse: a
    // header without a colon, an option without its value, a second file.
    EXPECT_EQ(run("x", "--header novalue").status, 2);
    EXPECT_EQ(run("x", "--content-type").status, 2);
    EXPECT_EQ(run("x", "second-file").status, 2);
}

}  // namespace
