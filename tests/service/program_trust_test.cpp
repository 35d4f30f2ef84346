// Which proxy cores the service, running as root, agrees to start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/program_trust.hpp"
#include "prerequisite.hpp"
#include "service_run.hpp"

namespace fs = std::filesystem;
using tovra::service::platform::untrustedProgram;

namespace {

// The expected reasons below spell this number out ("uid 65534"), so both change together.
constexpr uid_t kNobody = 65534;

// Gives each test a fresh folder of root's as m_root, in which the cases plant their files.
class ProgramTrustTest : public ::testing::Test {
protected:
    void SetUp() override {
        TOVRA_REQUIRE(::geteuid() == 0 ? ""
                                       : "needs root: the files must belong to root and to another user");
        m_root = tovra::test::makeServiceFolder("tovra-trust");
        ASSERT_FALSE(m_root.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        // TearDown runs even when SetUp skipped or failed, and then there may be no folder to
        // remove.
        if (!m_root.empty()) fs::remove_all(m_root, ignored);
    }

    // A folder (mode 0755) and an executable file (mode 0755), both root's.
    fs::path folder(const fs::path& relative) {
        const fs::path dir = m_root / relative;
        // Only the last folder gets an explicit 0755; parents made on the way, such as `user` in
        // user/bin, keep the mode the umask leaves them.
        fs::create_directories(dir);
        ::chmod(dir.c_str(), 0755);
        return dir;
    }
    fs::path program(const fs::path& relative) {
        const fs::path file = m_root / relative;
        folder(relative.parent_path());
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the mode is set.
        std::ofstream(file) << "#!/bin/sh\n";
        ::chmod(file.c_str(), 0755);
        return file;
    }

    fs::path m_root;
};

TEST_F(ProgramTrustTest, OnlyWhatRootAloneCanChangeIsRun) {
    struct Case {
        const char* name;
        // Called inside the loop, when the case's turn comes. The cases share m_root, so each one
        // needs folder names of its own.
        std::function<fs::path()> plant;  // returns the path the service would run
        const char* problem;              // part of the reason; nullptr when it may run
    };
    const Case cases[] = {
        {"root's file in root's folders", [&] { return program("ok/sing-box"); }, nullptr},
        {"group-writable file",
         [&] {
             const auto p = program("gw/sing-box");
             ::chmod(p.c_str(), 0775);
             return p;
         },
         "sing-box: writable by group or others (mode 0775)"},
        {"file of another user",
         [&] {
             const auto p = program("other/sing-box");
             EXPECT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
             return p;
         },
         "sing-box: owned by uid 65534, not by root"},
        {"folder of another user, two levels up",
         [&] {
             const auto p = program("user/bin/sing-box");
             // Only the top folder changes hands; `bin` and the file stay root's, so the refusal
             // has to come from a check of the folders further up.
             EXPECT_EQ(::chown((m_root / "user").c_str(), kNobody, kNobody), 0);
             return p;
         },
         "/user: owned by uid 65534, not by root"},
        {"world-writable folder with the sticky bit, like /tmp",
         [&] {
             // The sticky bit keeps other users from replacing root's file, yet the folder is
             // expected to be refused all the same.
             const auto p = program("sticky/sing-box");
             ::chmod((m_root / "sticky").c_str(), 01777);
             return p;
         },
         "/sticky: writable by group or others (mode 1777)"},
        {"link to root's file elsewhere",
         [&] {
             program("real/sing-box");
             folder("linked");
             // A relative target counts from the link's own folder: linked/../real/sing-box is
             // real/sing-box.
             fs::create_symlink("../real/sing-box", m_root / "linked" / "sing-box");
             return m_root / "linked" / "sing-box";
         },
         nullptr},
        {"link into a folder of another user",
         [&] {
             program("theirs/sing-box");
             EXPECT_EQ(::chown((m_root / "theirs").c_str(), kNobody, kNobody), 0);
             folder("via");
             // The link and its folder are root's, so a check of the path as written would find
             // nothing; the reason must name the target's folder.
             fs::create_symlink(m_root / "theirs" / "sing-box", m_root / "via" / "sing-box");
             return m_root / "via" / "sing-box";
         },
         "/theirs: owned by uid 65534"},
        {"linked folder leading to a group-writable file",
         [&] {
             const auto p = program("deep/sing-box");
             ::chmod(p.c_str(), 0770);
             // Here the link stands in the middle of the path, and the reason is expected to name
             // the resolved file under `deep`, not `shortcut`.
             fs::create_directory_symlink(m_root / "deep", m_root / "shortcut");
             return m_root / "shortcut" / "sing-box";
         },
         "deep/sing-box: writable by group or others (mode 0770)"},
        {"folder instead of a file", [&] { return folder("dir/sing-box"); }, "sing-box: not a regular file"},
        {"missing", [&] { return m_root / "nothing" / "sing-box"; }, "nothing: No such file or directory"},
        {"link loop",
         [&] {
             folder("loop");
             // Each link names the other, so following them reaches no file; the answer must still
             // be a reason, not an endless walk.
             fs::create_symlink("b", m_root / "loop" / "a");
             fs::create_symlink("a", m_root / "loop" / "b");
             return m_root / "loop" / "a";
         },
         "too many symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string why = untrustedProgram(c.plant());
        if (c.problem == nullptr) {
            EXPECT_EQ(why, "");
        } else {
            // Part of the text is enough, because the full path contains the name of this run's
            // folder.
            EXPECT_NE(why.find(c.problem), std::string::npos) << why;
        }
    }
}

// Works in the real temporary folder instead of m_root. The file is 0755 and mkdtemp makes its
// folder 0700, so the expected reason can only come from the folder above them.
TEST_F(ProgramTrustTest, TheSystemTemporaryFolderIsNeverTrusted) {
    const fs::path base = fs::temp_directory_path();
    struct stat info {};
    ASSERT_EQ(::stat(base.c_str(), &info), 0);
    // TMPDIR may point to a private folder, and then there is nothing to refuse.
    if ((info.st_mode & S_IWOTH) == 0) GTEST_SKIP() << base << " is not writable by everyone here";
    // mkdtemp writes the final name over the X's in place, so the pattern has to be a string it
    // can change.
    std::string pattern = (base / "tovra-trust-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "sing-box";
    std::ofstream(file) << "#!/bin/sh\n";
    ::chmod(file.c_str(), 0755);
    EXPECT_NE(untrustedProgram(file).find(base.string() + ": writable by group or others"), std::string::npos)
        << untrustedProgram(file);
    fs::remove_all(pattern);
}

}  // namespace
