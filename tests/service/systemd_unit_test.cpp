// The systemd unit that install writes: how the program's path goes into ExecStart, and which
// paths are refused. The expected lines are what systemd 252 reads back as the path given
// (checked with systemd-analyze verify against programs at those paths).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/systemd_unit.hpp"

namespace tovra::service::platform {
namespace {

ServiceRegistration registrationFor(const std::string& program) {
    return {"TovraVPNService", "TovraVPN Service", "One sentence.", program, "127.0.0.1:47654"};
}

// The unit's lines that start with `key`=.
std::vector<std::string> linesOf(const std::string& unit, const std::string& key) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < unit.size()) {
        const auto end = unit.find('\n', start);
        // On a last line without a line feed, end is npos and the huge count is cut to what
        // remains: in "A=1\nB=2" the second round starts at 4 and yields "B=2".
        const std::string line = unit.substr(start, end - start);
        // rfind with position 0 matches at the start of the line only, and the "=" keeps a longer
        // key with the same beginning out. Section headers are not looked at, so a key is found in
        // whichever section it stands.
        if (line.rfind(key + "=", 0) == 0) out.push_back(line);
        // Without this break, npos + 1 would wrap to 0 and the scan would start over without end.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

TEST(SystemdUnitTest, ProgramPathIsQuotedSoSystemdReadsItBack) {
    struct Case {
        const char* name;
        std::string program;
        std::string execStart;
    };
    // The last case needs an ordinary literal, because a raw one would keep \xc3 as four
    // characters instead of one byte.
    const Case cases[] = {
        {"plain", "/opt/tovra/tovra-vpn-service", R"(ExecStart="/opt/tovra/tovra-vpn-service")"},
        {"spaces", "/opt/Tovra VPN/svc", R"(ExecStart="/opt/Tovra VPN/svc")"},
        {"specifier", "/opt/100%h/svc", R"(ExecStart="/opt/100%%h/svc")"},
        {"percent at the end", "/opt/a%", R"(ExecStart="/opt/a%%")"},
        // A $ in the program's path is no variable; doubling it would name another program.
        {"dollar", "/opt/$HOME/${USER}/svc", R"(ExecStart="/opt/$HOME/${USER}/svc")"},
        {"semicolon", "/opt/a;b/svc", R"(ExecStart="/opt/a;b/svc")"},
        {"not ASCII", "/opt/Tovra \xc3\xbc/svc", "ExecStart=\"/opt/Tovra \xc3\xbc/svc\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty refusal means the path is accepted.
        EXPECT_EQ(execStartRefusal(c.program), "");
        const std::string unit = systemdUnitText(registrationFor(c.program));
        EXPECT_EQ(linesOf(unit, "ExecStart"), std::vector<std::string>{c.execStart});
    }
}

TEST(SystemdUnitTest, PathsSystemdWouldNotRunAreRefused) {
    const char* const lineBreak = "the program path holds a line break";
    const char* const refused = "the program path holds a character that systemd does not accept";
    struct Case {
        const char* name;
        std::string program;
        const char* refusal;
    };
    // A line feed would end the ExecStart line, so the first path would add an ExecStartPre= line
    // of its own to the unit. In the last two cases, 0xff occurs nowhere in UTF-8, and 0xc3 opens
    // a two-byte sequence whose second byte is absent.
    const Case cases[] = {
        {"line feed", "/opt/a\nExecStartPre=/bin/evil/svc", lineBreak},
        {"carriage return", "/opt/a\r/svc", lineBreak},
        {"line feed at the end", "/opt/svc\n", lineBreak},
        {"tab", "/opt/a\tb/svc", refused},
        {"delete", "/opt/a\x7f/svc", refused},
        {"double quote", "/opt/a\"b/svc", refused},
        {"single quote", "/opt/it's/svc", refused},
        {"backslash", "/opt/a\\b/svc", refused},
        {"not UTF-8", "/opt/a\xff/svc", refused},
        {"truncated UTF-8", "/opt/a\xc3", refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(execStartRefusal(c.program), c.refusal);
    }
}

TEST(SystemdUnitTest, TheServiceTakesItsPortFromTheSocketUnit) {
    const auto r = registrationFor("/usr/lib/tovravpn/tovra-vpn-service");
    const std::string service = systemdUnitText(r);
    // Requires alone sets no order, so After has to name the socket as well.
    EXPECT_EQ(linesOf(service, "Requires"), std::vector<std::string>{"Requires=TovraVPNService.socket"});
    EXPECT_EQ(linesOf(service, "After"), std::vector<std::string>{"After=TovraVPNService.socket"});
    EXPECT_EQ(linesOf(service, "Also"), std::vector<std::string>{"Also=TovraVPNService.socket"});
    const std::string socket = systemdSocketUnitText(r);
    EXPECT_EQ(linesOf(socket, "ListenStream"), std::vector<std::string>{"ListenStream=127.0.0.1:47654"});
    EXPECT_EQ(linesOf(socket, "WantedBy"), std::vector<std::string>{"WantedBy=sockets.target"});
}

// A unit whose namespace hides the program cannot start it: the folders that ProtectHome and
// PrivateTmp would hide are relaxed for a program found there, and only then.
TEST(SystemdUnitTest, HardeningLeavesTheProgramReachable) {
    struct Case {
        const char* program;
        const char* protectHome;
        bool privateTmp;
    };
    // The last two paths merely begin with the same letters as /home and /tmp; comparing prefixes
    // without the following slash would relax them wrongly.
    const Case cases[] = {
        {"/usr/lib/tovravpn/tovra-vpn-service", "ProtectHome=yes", true},
        {"/home/ann/build/tovra-vpn-service", "ProtectHome=read-only", true},
        {"/root/tovra-vpn-service", "ProtectHome=read-only", true},
        {"/tmp/x/tovra-vpn-service", "ProtectHome=yes", false},
        {"/var/tmp/tovra-vpn-service", "ProtectHome=yes", false},
        {"/homely/tovra-vpn-service", "ProtectHome=yes", true},
        {"/tmpfiles/tovra-vpn-service", "ProtectHome=yes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string unit = systemdUnitText(registrationFor(c.program));
        EXPECT_EQ(linesOf(unit, "ProtectHome"), std::vector<std::string>{c.protectHome});
        // For a false case the line has to be absent: PrivateTmp=no would count as one line and
        // fail.
        EXPECT_EQ(linesOf(unit, "PrivateTmp").size(), c.privateTmp ? 1u : 0u);
        EXPECT_EQ(linesOf(unit, "ProtectSystem"), std::vector<std::string>{"ProtectSystem=strict"});
    }
}

// The packaged unit and the one install writes run the service the same way.
TEST(SystemdUnitTest, PackagedUnitsCarryTheSameSettings) {
    auto read = [](const std::string& name) {
        std::ifstream in(std::string(TOVRA_PACKAGING_DIR) + "/" + name);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    };
    const std::string packagedService = read("TovraVPNService.service");
    const std::string packagedSocket = read("TovraVPNService.socket");
    // read returns an empty string for a file it cannot open, so stop here rather than report
    // every key as different.
    ASSERT_FALSE(packagedService.empty());
    ASSERT_FALSE(packagedSocket.empty());
    // The path must lie outside the home and temporary folders, or the generated hardening would
    // be the relaxed form.
    const auto r = registrationFor("/usr/lib/tovravpn/tovra-vpn-service");
    const std::string service = systemdUnitText(r);
    const std::string socket = systemdSocketUnitText(r);
    std::istringstream hardening(serviceHardening(r.program));
    for (std::string line; std::getline(hardening, line);) {
        const std::string key = line.substr(0, line.find('='));
        // Expects one packaged line per key, equal to the whole generated line; a key that
        // serviceHardening gave twice would fail here.
        EXPECT_EQ(linesOf(packagedService, key), std::vector<std::string>{line});
    }
    // Both sides go through linesOf, so a key absent from both compares equal.
    for (const char* key : {"Type", "User", "KillMode", "Requires", "After", "WantedBy", "Also"})
        EXPECT_EQ(linesOf(packagedService, key), linesOf(service, key)) << key;
    for (const char* key : {"ListenStream", "WantedBy"})
        EXPECT_EQ(linesOf(packagedSocket, key), linesOf(socket, key)) << key;
}

}  // namespace
}  // namespace tovra::service::platform
