#pragma once

#include <filesystem>
#include <string>

namespace tovra::service::platform {

// Opens the folder `dir` by walking from "/" one component at a time, each opened with
// O_DIRECTORY | O_NOFOLLOW relative to the one before, so no symbolic link is followed at any
// level. With `create`, missing folders are made with `mode` (before the umask). Returns a
// close-on-exec descriptor, or -1 with `error` set to a line naming the path and the cause.
int openDirNoFollow(const std::filesystem::path& dir, bool create, unsigned mode, std::string& error);

// "<path>: <cause>" for an errno value; a link met on the way is named as such.
std::string pathError(const std::filesystem::path& path, int error);

}  // namespace tovra::service::platform
