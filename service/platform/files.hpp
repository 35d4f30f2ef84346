#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovra::service::platform {

// General file helpers (the service manager's unit files). They never follow a symbolic link at
// the last path component.

// Creates `dir` and missing parents with `mode` (before the umask). True when it exists after.
bool makeDirs(const std::filesystem::path& dir, unsigned mode);

// Replaces the content of `path` with `data` and sets `mode`. False on any failure.
bool writeFile(const std::filesystem::path& path, std::string_view data, unsigned mode);

// The data folder's files. The service writes them with the system's highest rights, so every
// one of these walks the path from the root folder one component at a time and follows a
// symbolic link at no level: a link planted anywhere on the way makes the call fail instead of
// sending the write (or the read) somewhere else. Errors are one line for standard error, naming
// the path and the cause; empty means success.

// Creates `dir` and missing parents with `mode` (before the umask).
std::string makeDataDirs(const std::filesystem::path& dir, unsigned mode);

// Replaces `path` whole with `data`, mode `mode`: a temporary file in the same folder is written,
// flushed to the disk and renamed over the old one, so a crash or a full disk leaves either the
// old content or the new, never a part. A link at `path` itself is replaced, not followed.
std::string replaceDataFile(const std::filesystem::path& path, std::string_view data, unsigned mode);

// The whole content of the regular file `path`, or nothing when it cannot be read.
std::optional<std::string> readDataFile(const std::filesystem::path& path);

}  // namespace tovra::service::platform
