#include "platform/program_trust.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tovra::service::platform {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows when it resolves a path

std::string octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777U);
    return text;
}

// Root owns it, or the service's own user when the service does not run as root (a service
// that is not root cannot hand out more rights than that user has already).
std::string ownerProblem(const std::filesystem::path& path, const struct stat& info) {
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return path.string() + ": owned by uid " + std::to_string(info.st_uid) + ", not by root";
    // The sticky bit does not help: anyone may still put a file of their own there, /tmp included.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return path.string() + ": writable by group or others (mode " + octal(info.st_mode) + ")";
    return {};
}

}  // namespace

std::string untrustedProgram(const std::filesystem::path& program) {
    std::error_code ec;
    std::filesystem::path start = std::filesystem::absolute(program, ec);
    if (ec) return program.string() + ": " + ec.message();

    // The components still to walk, last one first; a link puts its target's components on top.
    std::vector<std::filesystem::path> pending;
    const auto push = [&pending](const std::filesystem::path& path) {
        std::vector<std::filesystem::path> parts;
        for (const auto& part : path.relative_path()) parts.push_back(part);
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    push(start);

    std::filesystem::path current = "/";
    struct stat info {};
    if (::lstat("/", &info) != 0) return "/: " + std::string(std::strerror(errno));
    if (auto problem = ownerProblem(current, info); !problem.empty()) return problem;

    int links = 0;
    while (!pending.empty()) {
        const std::filesystem::path name = pending.back();
        pending.pop_back();
        if (name.empty() || name == ".") continue;
        // `current` holds no link, so its parent is the real one (and was looked at already).
        if (name == "..") {
            current = current.parent_path();
            continue;
        }
        const std::filesystem::path next = current / name;
        if (::lstat(next.c_str(), &info) != 0) return next.string() + ": " + std::strerror(errno);
        if (S_ISLNK(info.st_mode)) {
            // The link sits in a folder that passed, so only root made it; its target is walked too.
            if (++links > kMaxLinks) return program.string() + ": too many symbolic links";
            std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
            const ssize_t n = ::readlink(next.c_str(), target.data(), target.size() - 1);
            if (n < 0) return next.string() + ": " + std::strerror(errno);
            const std::filesystem::path to(std::string(target.data(), static_cast<std::size_t>(n)));
            if (to.is_absolute()) current = "/";
            push(to);
            continue;
        }
        if (auto problem = ownerProblem(next, info); !problem.empty()) return problem;
        const bool last = pending.empty();
        if (!last && !S_ISDIR(info.st_mode)) return next.string() + ": not a folder";
        if (last && !S_ISREG(info.st_mode)) return next.string() + ": not a regular file";
        current = next;
    }
    return {};
}

}  // namespace tovra::service::platform
