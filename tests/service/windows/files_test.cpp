/*
 * Checks the Windows side of random bytes and of the service's data folder: making it, replacing
 * and reading files in it, refusing links, and judging its owner and access list. The file tests
 * work on real folders below a random root, which the fixture names before each test and removes
 * after it. The judging is tested twice: on FolderRights values built in memory, which needs no
 * file system, and on descriptors read back from disk through rightsOf. Tests of the second kind
 * first ask keepsDescriptors whether the file system stores what it is given, and skip their last
 * part if it does not.
 */
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/random.hpp"
#include "platform/windows/data_rights.hpp"
#include "platform/windows/security.hpp"

namespace tovra::service::platform {
namespace {

namespace fs = std::filesystem;

// Two independent fills are compared because a call that reported success without writing would
// leave both buffers zero, and therefore equal.
TEST(WindowsRandomTest, FillsTheWholeBufferWithFreshBytes) {
    std::vector<std::byte> a(64 * 1024), b(64 * 1024);
    ASSERT_TRUE(cryptoRandom(a));
    ASSERT_TRUE(cryptoRandom(b));
    EXPECT_NE(a, b);
    // Every 32-byte stretch holds some non-zero byte: the end of the buffer was filled too.
    for (std::size_t at = 0; at < a.size(); at += 32)
        EXPECT_TRUE(std::any_of(a.begin() + static_cast<std::ptrdiff_t>(at),
                                a.begin() + static_cast<std::ptrdiff_t>(at + 32),
                                [](std::byte x) { return x != std::byte{0}; }))
            << "at " << at;
    // An empty buffer is a success with nothing to do, not an error.
    std::array<std::byte, 0> none{};
    EXPECT_TRUE(cryptoRandom(none));
}

// A folder of the test's own under the temporary folder, removed afterwards.
class WindowsFilesTest : public ::testing::Test {
protected:
    // Only picks the name; nothing is created here. Tests that start with makeDataDirs therefore
    // also show that it makes the missing parents, and a test that needs the root earlier has to
    // create it itself.
    void SetUp() override {
        std::array<std::byte, 8> id{};
        ASSERT_TRUE(cryptoRandom(id));
        std::string name = "tovra-files-";
        for (std::byte b : id) name += std::to_string(static_cast<unsigned>(b));
        m_root = fs::temp_directory_path() / name;
    }
    void TearDown() override {
        // With the error code, a failed removal does not throw out of TearDown. remove_all deletes
        // a symbolic link itself and not what it points to, so the links made by a test are no
        // danger to their targets.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    std::vector<std::string> entries(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted to be compared with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path m_root;
};

// Reads the owner and access list of a folder or a file, or nullopt if it cannot be opened.
// READ_CONTROL is enough for reading a descriptor. FILE_FLAG_BACKUP_SEMANTICS is required to open
// a folder at all, and FILE_FLAG_OPEN_REPARSE_POINT makes a link answer for itself instead of its
// target.
std::optional<FolderRights> rightsOf(const fs::path& dir) {
    HANDLE h = CreateFileW(dir.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    auto rights = readRights(h);
    CloseHandle(h);
    return rights;
}

TEST_F(WindowsFilesTest, DataFilesRoundTripAndReplaceWhole) {
    const fs::path dir = m_root / "ProgramData" / "TovraVPN";
    ASSERT_EQ(makeDataDirs(dir, 0755), "");
    ASSERT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(makeDataDirs(dir, 0755), "");  // an existing folder of our own is fine

    ASSERT_EQ(replaceDataFile(dir / "token", "first", 0644), "");
    EXPECT_EQ(readDataFile(dir / "token"), "first");
    // The sizes go 5, 300000, 0 bytes: growing shows that a long content arrives complete,
    // shrinking that nothing of the longer one stays behind.
    const std::string big(300000, 'x');
    ASSERT_EQ(replaceDataFile(dir / "token", big, 0644), "");
    EXPECT_EQ(readDataFile(dir / "token"), big);
    ASSERT_EQ(replaceDataFile(dir / "token", "", 0644), "");
    // An empty file reads as an empty string, which differs from the nullopt given for a file that
    // cannot be read.
    EXPECT_EQ(readDataFile(dir / "token"), "");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"token"});  // no temporary file left
}

TEST_F(WindowsFilesTest, FailuresNameThePathAndLeaveOldContent) {
    const fs::path dir = m_root / "TovraVPN";
    ASSERT_EQ(makeDataDirs(dir, 0755), "");
    ASSERT_EQ(replaceDataFile(dir / "token", "old", 0644), "");

    // A folder in the file's place cannot be replaced: an error, the folder stays, no temporary.
    fs::create_directories(dir / "active.json" / "inner");
    // The folder holds "inner", so it is not empty and could not be swapped out as an empty one
    // either.
    const std::string error = replaceDataFile(dir / "active.json", "new", 0600);
    EXPECT_NE(error.find("active.json"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "active.json" / "inner"));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"active.json", "token"}));
    EXPECT_EQ(readDataFile(dir / "token"), "old");

    // Reading: a folder, a missing file, a file under a missing folder.
    EXPECT_EQ(readDataFile(dir / "active.json"), std::nullopt);
    EXPECT_EQ(readDataFile(dir / "missing"), std::nullopt);
    // All three failures give the same nullopt; the reader does not tell the caller which one it
    // was.
    EXPECT_EQ(readDataFile(dir / "no" / "token"), std::nullopt);
    // Writing under a missing folder does not make it.
    EXPECT_NE(replaceDataFile(dir / "no" / "token", "x", 0644).find("no"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "no"));
    // A file where a folder belongs.
    EXPECT_NE(makeDataDirs(dir / "token" / "sub", 0755), "");
}

// Links anywhere on the way are refused, not followed; one at the file itself is replaced.
TEST_F(WindowsFilesTest, LinksAreNeverFollowed) {
    const fs::path elsewhere = m_root / "elsewhere";
    ASSERT_EQ(makeDataDirs(elsewhere, 0755), "");
    ASSERT_EQ(replaceDataFile(elsewhere / "token", "theirs", 0644), "");
    const fs::path link = m_root / "link";
    // The unprivileged flag lets an ordinary user make the link when Windows is in developer mode.
    // Without that right the call fails and the test is skipped, not failed.
    if (!CreateSymbolicLinkW(link.c_str(), elsewhere.c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "cannot make a symbolic link here, error " << GetLastError();
    // Wine 8 makes the link but then answers "not found" for it, so there is nothing to refuse.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "this system (Wine) does not show the symbolic link it made as a reparse point";

    // The link is tried as the last part of the path and as a part in the middle. Had the second
    // been followed, TovraVPN would have appeared inside elsewhere, which is checked after the
    // loop.
    for (const fs::path& dir : {link, link / "TovraVPN"}) {
        const std::string error = makeDataDirs(dir, 0755);
        EXPECT_NE(error.find("reparse point"), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(elsewhere / "TovraVPN"));
    EXPECT_NE(replaceDataFile(link / "token", "ours", 0644).find("reparse point"), std::string::npos);
    EXPECT_EQ(readDataFile(link / "token"), std::nullopt);
    EXPECT_EQ(readDataFile(elsewhere / "token"), "theirs");

    // A file link in the data folder is replaced by the file, the file it named untouched.
    const fs::path dir = m_root / "TovraVPN";
    ASSERT_EQ(makeDataDirs(dir, 0755), "");
    ASSERT_TRUE(CreateSymbolicLinkW((dir / "token").c_str(), (elsewhere / "token").c_str(),
                                    SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    // Reading refuses the link although its target exists and is readable; after the replacement
    // the same path is a plain file and reads normally.
    EXPECT_EQ(readDataFile(dir / "token"), std::nullopt);
    ASSERT_EQ(replaceDataFile(dir / "token", "ours", 0644), "");
    // GetFileAttributesW describes the link, not its target. A missing file would fail here too,
    // since INVALID_FILE_ATTRIBUTES has every bit set.
    EXPECT_EQ(GetFileAttributesW((dir / "token").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(readDataFile(dir / "token"), "ours");
    EXPECT_EQ(readDataFile(elsewhere / "token"), "theirs");
}

// Each row starts from the accepted rights and changes one aspect, so a wrong verdict points at
// the rule that broke; the row's name is printed with it.
TEST(FolderRightsTest, OnlyTheExactProtectedListUnderATrustedOwnerIsKept) {
    const auto good = [] { return FolderRights{Principal::System, true, true, protectedEntries()}; };
    struct Row {
        const char* name;
        FolderRights rights;
        bool acceptable;
    };
    std::vector<Row> rows;
    rows.push_back({"as made", good(), true});
    {
        auto r = good();
        r.owner = Principal::Administrators;
        // The entries are compared as a set: their order in the list does not matter.
        std::reverse(r.entries.begin(), r.entries.end());
        rows.push_back({"administrators own it, other order", r, true});
    }
    // Self is refused as the owner of a folder, while fileOwnerTrusted below accepts it for a
    // file.
    for (Principal owner : {Principal::Other, Principal::Self, Principal::AuthenticatedUsers}) {
        auto r = good();
        r.owner = owner;
        rows.push_back({"owned by a user", r, false});
    }
    {
        auto r = good();
        // On Windows an object without an access list is open to everyone, so an absent list must
        // not pass for one that grants nothing.
        r.hasList = false;
        r.entries.clear();
        rows.push_back({"no list at all", r, false});
    }
    {
        auto r = good();
        r.protectedList = false;
        rows.push_back({"inherits from ProgramData", r, false});
    }
    {
        auto r = good();
        r.entries.push_back({true, Principal::Other, kFullAccess, kInheritToAll});
        rows.push_back({"one more allow entry", r, false});
    }
    {
        auto r = good();
        r.entries.pop_back();
        rows.push_back({"one entry missing", r, false});
    }
    {
        auto r = good();
        // The indexes in this and the next rows count on the order of protectedEntries: SYSTEM,
        // administrators, then authenticated users. Reordering it changes what these rows test.
        r.entries[2].mask = kFullAccess;
        rows.push_back({"users get full control", r, false});
    }
    {
        auto r = good();
        // Without the inherit flags the entry would hold for the folder alone, and files made in
        // it would not receive it.
        r.entries[0].flags = 0;
        rows.push_back({"not inherited by files", r, false});
    }
    {
        auto r = good();
        // The count stays right and each entry present is an expected one, so only a check that
        // also looks for every expected entry notices this.
        r.entries[1] = r.entries[0];
        rows.push_back({"SYSTEM twice, administrators missing", r, false});
    }
    {
        auto r = good();
        // A deny entry widens nobody's access, yet it is refused: the list has to match exactly.
        r.entries.push_back({false, Principal::AuthenticatedUsers, kReadAccess, kInheritToAll});
        rows.push_back({"a deny entry besides", r, false});
    }
    for (const Row& row : rows) EXPECT_EQ(folderRightsAcceptable(row.rights), row.acceptable) << row.name;

    EXPECT_TRUE(fileOwnerTrusted(Principal::System));
    EXPECT_TRUE(fileOwnerTrusted(Principal::Administrators));
    EXPECT_TRUE(fileOwnerTrusted(Principal::Self));
    EXPECT_FALSE(fileOwnerTrusted(Principal::Other));
    EXPECT_FALSE(fileOwnerTrusted(Principal::AuthenticatedUsers));
}

TEST(FolderRightsTest, DescribesTheProtectedDescriptor) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    // In this notation O:SY is the owner SYSTEM, D:P a list protected from inheritance, OICI
    // inheritance by files and subfolders, FA full access and FR read access; SY, BA and AU are
    // SYSTEM, the administrators and authenticated users.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"O:SYG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;AU)", SDDL_REVISION_1, &sd, nullptr));
    EXPECT_TRUE(folderRightsAcceptable(describeRights(sd)));
    // The conversion allocates the descriptor and the caller frees it with LocalFree, here before
    // sd is reused for the second one.
    LocalFree(sd);
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:WDD:(A;OICI;FA;;;WD)",
                                                                     SDDL_REVISION_1, &sd, nullptr));
    const FolderRights weak = describeRights(sd);
    // WD is Everyone, which has no Principal of its own and is reported as Other.
    EXPECT_EQ(weak.owner, Principal::Other);
    EXPECT_FALSE(weak.protectedList);
    EXPECT_FALSE(folderRightsAcceptable(weak));
    LocalFree(sd);
}

// Whether the file system keeps the security descriptor a folder is made with. Wine 8 does not:
// it answers every folder with a default descriptor of its own (owner the Wine user, a list that
// is not protected), whatever was asked for, so what the service writes cannot be read back.
bool keepsDescriptors(const fs::path& probe) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)",
                                                              SDDL_REVISION_1, &sd, nullptr))
        return false;
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    const bool made = CreateDirectoryW(probe.c_str(), &sa) != FALSE;
    // The folder has its own copy of the descriptor once it is made, so the source can be freed
    // before reading back.
    LocalFree(sd);
    const auto rights = made ? rightsOf(probe) : std::nullopt;
    RemoveDirectoryW(probe.c_str());
    // Asks for two entries under protection: a default or inherited list fails on the protected
    // flag even if it happens to have two entries.
    return rights && rights->protectedList && rights->entries.size() == 2;
}

constexpr const char* kNoDescriptors =
    "this system (Wine) keeps no security descriptor on folders: the resulting owner and access list "
    "cannot be read back here; FolderRightsTest covers the decision";

TEST_F(WindowsFilesTest, FolderMadeWithTheProtectedList) {
    const fs::path dir = m_root / "TovraVPN";
    ASSERT_EQ(makeDataDirs(dir, 0755), "");
    ASSERT_EQ(replaceDataFile(dir / "token", "t", 0644), "");
    // Mode 0600 is what sets this file apart from the token's 0644: the checks below expect a list
    // of its own for it.
    ASSERT_EQ(replaceDataFile(dir / "active.json", "{}", 0600), "");
    // The skip comes after the writes, so those are still checked where descriptors are not kept.
    if (!keepsDescriptors(m_root / "probe")) GTEST_SKIP() << kNoDescriptors;
    const auto rights = rightsOf(dir);
    ASSERT_TRUE(rights.has_value());
    EXPECT_TRUE(folderRightsAcceptable(*rights));

    // The token inherits the folder's list (users read it); the configuration gets a list that
    // leaves users out.
    const auto token = rightsOf(dir / "token");
    ASSERT_TRUE(token.has_value());
    // Only the read bit is looked for, as an inherited entry need not equal the folder's entry in
    // its flags.
    EXPECT_TRUE(std::any_of(token->entries.begin(), token->entries.end(), [](const AccessEntry& e) {
        return e.allow && e.who == Principal::AuthenticatedUsers && (e.mask & FILE_READ_DATA) != 0;
    }));
    const auto config = rightsOf(dir / "active.json");
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(config->protectedList);
    ASSERT_EQ(config->entries.size(), 2u);
    for (const AccessEntry& e : config->entries)
        EXPECT_TRUE(e.who == Principal::System || e.who == Principal::Administrators);
}

TEST_F(WindowsFilesTest, WeakFolderMadeBeforehandIsTakenOver) {
    // CreateDirectoryW makes only the last folder of a path, so the root has to exist first.
    fs::create_directories(m_root);
    const fs::path dir = m_root / "TovraVPN";
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                                     &sd, nullptr));
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), &sa));
    LocalFree(sd);
    const auto before = rightsOf(dir);
    ASSERT_TRUE(before.has_value());
    // Guards the test's own setup: if the folder were acceptable already, makeDataDirs would have
    // nothing to take over.
    EXPECT_FALSE(folderRightsAcceptable(*before));

    // The take-over runs (owner and list written without an error), then the folder is usable.
    ASSERT_EQ(makeDataDirs(dir, 0755), "");
    ASSERT_EQ(replaceDataFile(dir / "token", "t", 0644), "");
    EXPECT_EQ(readDataFile(dir / "token"), "t");
    if (!keepsDescriptors(m_root / "probe")) GTEST_SKIP() << kNoDescriptors;
    const auto after = rightsOf(dir);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(folderRightsAcceptable(*after));
}

}  // namespace
}  // namespace tovra::service::platform
