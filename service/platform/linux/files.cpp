/*
 * Reads and writes files through descriptors, in two families. makeDirs() and writeFile() give the
 * kernel whole paths. The data-folder functions make the path absolute and normal, let
 * openDirNoFollow() open the folder one component at a time, and then work on the last name
 * relative to that descriptor, so a folder renamed or swapped meanwhile does not redirect them.
 * Failures come back as text from pathError(), or as an empty optional from readDataFile().
 */
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/linux/no_follow.hpp"

namespace tovra::service::platform {

namespace {

// write() may take fewer bytes than offered, so the loop goes on from what was written: after 4096
// of 10000 bytes the next call offers 5904. A call interrupted before writing anything is
// repeated.
bool writeAll(int fd, std::string_view data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    // Takes ownership of the descriptor; a negative one is allowed and is never closed.
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now and reports the result (a delayed write error shows here).
    bool close() {
        const int fd = m_fd;
        // Cleared before closing, so the destructor cannot close the same number again after the
        // system has given it to another file.
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::filesystem::path absoluteNormal(const std::filesystem::path& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    // Resolves "." and ".." by text alone, without asking the disk: /a/b/../c becomes /a/c even
    // where b is a link.
    return absolute.lexically_normal();
}

}  // namespace

std::string pathError(const std::filesystem::path& path, int error) {
    if (error == ELOOP) return path.string() + ": is a symbolic link, which the service does not follow";
    return path.string() + ": " + std::strerror(error);
}

// Returns an open descriptor that the caller must close, or -1 with the error filled in. Each
// folder is opened relative to the one before it, whose descriptor is then closed. mode matters
// only when create is set.
int openDirNoFollow(const std::filesystem::path& dir, bool create, unsigned mode, std::string& error) {
    const std::filesystem::path target = absoluteNormal(dir);
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = pathError("/", errno);
        return -1;
    }
    std::filesystem::path walked = "/";
    for (const auto& part : target.relative_path()) {
        if (part.empty()) continue;  // a trailing separator
        walked /= part;
        const char* name = part.c_str();
        // O_NOFOLLOW guards only the last component of a path, which is why each call gets a
        // single name.
        int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST means the folder appeared since the first try; the second openat() then
            // decides whether it is a real folder.
            if (::mkdirat(fd, name, static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
                error = pathError(walked, errno);
                ::close(fd);
                return -1;
            }
            next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            // Kept now, because fstatat() may overwrite errno.
            int cause = errno;
            // O_DIRECTORY answers ENOTDIR for a link; say what is really there.
            struct stat info {};
            if (cause == ENOTDIR && ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode))
                cause = ELOOP;
            error = pathError(walked, cause);
            ::close(fd);
            return -1;
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool makeDirs(const std::filesystem::path& dir, unsigned mode) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        // For /a/b this tries /, /a and /a/b in turn; those already there answer EEXIST.
        if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also the answer for a plain file, so the end result is checked once more.
    return std::filesystem::is_directory(dir, ec);
}

bool writeFile(const std::filesystem::path& path, std::string_view data, unsigned mode) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                 static_cast<mode_t>(mode)));
    if (fd.get() < 0) return false;
    // An existing file keeps its old mode through open(); set ours.
    if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) return false;
    if (!writeAll(fd.get(), data)) return false;
    return fd.close();
}

std::string makeDataDirs(const std::filesystem::path& dir, unsigned mode) {
    std::string error;
    // Run for the folders it creates on the way; the descriptor itself is not needed.
    const int fd = openDirNoFollow(dir, true, mode, error);
    if (fd < 0) return error;
    ::close(fd);
    return {};
}

std::string replaceDataFile(const std::filesystem::path& path, std::string_view data, unsigned mode) {
    const std::filesystem::path target = absoluteNormal(path);
    std::string error;
    Fd dir(openDirNoFollow(target.parent_path(), false, 0, error));
    if (dir.get() < 0) return error;
    const std::string name = target.filename().string();

    // A name of our own beside the file; O_EXCL never reuses one that is there already.
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        // For the file "token" in process 812 the first name is ".token.tmp-812-0". The atomic
        // counter keeps concurrent calls in one process apart.
        temporary = "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      static_cast<mode_t>(mode));
        // Only a taken name is worth another try; other errors would come back for the next name
        // too.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return pathError(target.parent_path() / temporary, errno);
    Fd file(fd);

    const auto fail = [&](const std::filesystem::path& what) {
        // Saved before unlinkat(), which may change errno; the message must name the original
        // cause.
        const int saved = errno;
        ::unlinkat(dir.get(), temporary.c_str(), 0);
        return pathError(what, saved);
    };
    const auto temporaryPath = target.parent_path() / temporary;
    // The umask narrowed the mode that openat() set; the file gets exactly ours.
    if (::fchmod(file.get(), static_cast<mode_t>(mode)) != 0) return fail(temporaryPath);
    if (!writeAll(file.get(), data)) return fail(temporaryPath);
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (::fsync(file.get()) != 0) return fail(temporaryPath);
    if (!file.close()) return fail(temporaryPath);
    // Both names are in the same open folder, so the rename swaps the file in one step and readers
    // see the old or the new one.
    if (::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) return fail(target);
    // The rename itself reaches the disk with the folder.
    ::fsync(dir.get());
    return {};
}

std::optional<std::string> readDataFile(const std::filesystem::path& path) {
    const std::filesystem::path target = absoluteNormal(path);
    std::string error;
    Fd dir(openDirNoFollow(target.parent_path(), false, 0, error));
    if (dir.get() < 0) return std::nullopt;
    // Non-blocking so that a FIFO in its place cannot hold the service up.
    Fd file(::openat(dir.get(), target.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    struct stat info {};
    // Checks the file already opened, not its name, so what is tested is what gets read.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

}  // namespace tovra::service::platform
