#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace fs = std::filesystem;
using tovra::service::Engine;
using tovra::service::Paths;

namespace {

class TokenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tovra-token-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_paths = Paths::under(m_root / "pd" / "nested", m_root / "core");
    }
    void TearDown() override { fs::remove_all(m_root); }

    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static unsigned mode(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777U;
    }
    static bool isNewToken(const std::string& token) {
        return token.size() == 64 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
    }

    fs::path m_root;
    Paths m_paths;
};

TEST_F(TokenTest, MissingFileGetsNewTokenThatLaterStartsKeep) {
    ::umask(022);
    Engine engine(m_paths);
    const std::string token = engine.ensureToken();
    EXPECT_TRUE(isNewToken(token)) << token;
    EXPECT_EQ(read(m_paths.tokenPath), token);
    EXPECT_EQ(mode(m_paths.tokenPath), 0644U);
    EXPECT_EQ(mode(m_paths.dataDir), 0755U);
    EXPECT_EQ(engine.token(), token);
    // Written beside and renamed into place: nothing else is left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_paths.dataDir))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"token"});

    // The held token stays, whatever happens to the file while the service runs.
    write(m_paths.tokenPath, "changed");
    EXPECT_EQ(engine.ensureToken(), token);

    // A later start reads the file instead of drawing a new token.
    fs::remove(m_paths.tokenPath);
    write(m_paths.tokenPath, token);
    EXPECT_EQ(Engine(m_paths).ensureToken(), token);

    // Two fresh tokens differ.
    fs::remove(m_paths.tokenPath);
    EXPECT_NE(Engine(m_paths).ensureToken(), token);
}

TEST_F(TokenTest, ExistingFileContent) {
    struct Case {
        const char* name;
        const char* content;
        const char* token;  // nullptr: a new token replaces the content
    };
    const Case cases[] = {
        {"short text with line end", "abc\n", "abc"},
        {"surrounding white space", " \t tok en\r\n\n", "tok en"},
        {"empty", "", nullptr},
        {"white space only", " \r\n\t ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(m_paths.dataDir);
        write(m_paths.tokenPath, c.content);
        const std::string token = Engine(m_paths).ensureToken();
        if (c.token != nullptr) {
            EXPECT_EQ(token, c.token);
            EXPECT_EQ(read(m_paths.tokenPath), c.content);  // left as it was
        } else {
            EXPECT_TRUE(isNewToken(token)) << token;
            EXPECT_EQ(read(m_paths.tokenPath), token);
            EXPECT_EQ(mode(m_paths.tokenPath), 0644U);
        }
        fs::remove(m_paths.tokenPath);
    }
}

TEST_F(TokenTest, UnwritableFolderKeepsTokenInMemory) {
    // A file where the data folder's parent should be: even root cannot create the folder.
    write(m_root / "pd", "not a folder");
    Engine engine(m_paths);
    const std::string token = engine.ensureToken();
    EXPECT_TRUE(isNewToken(token)) << token;
    EXPECT_EQ(engine.ensureToken(), token);
    EXPECT_FALSE(fs::exists(m_paths.tokenPath));
}

TEST_F(TokenTest, ALinkAtTheTokenPathIsReplacedNeverFollowed) {
    fs::create_directories(m_paths.dataDir);
    const fs::path target = m_root / "elsewhere";
    write(target, "kept-token\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, m_paths.tokenPath);
    // Not read through the link either: the file it points to is nobody's token.
    const std::string token = Engine(m_paths).ensureToken();
    EXPECT_TRUE(isNewToken(token)) << token;
    EXPECT_EQ(read(target), "kept-token\n");
    EXPECT_EQ(mode(target), 0640U);
    EXPECT_FALSE(fs::is_symlink(m_paths.tokenPath));
    EXPECT_EQ(read(m_paths.tokenPath), token);
    EXPECT_EQ(mode(m_paths.tokenPath), 0644U);

    // A dangling link is not followed to create its target either.
    fs::remove(m_paths.tokenPath);
    fs::remove(target);
    fs::create_symlink(target, m_paths.tokenPath);
    EXPECT_TRUE(isNewToken(Engine(m_paths).ensureToken()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
}

}  // namespace
