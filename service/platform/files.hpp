#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovra::service::platform {

// File helpers for the data folder. None of them follows a symbolic link at the last path
// component, so a link planted in the data folder can never redirect a write.

// Creates `dir` and missing parents with `mode` (before the umask). True when it exists after.
bool makeDirs(const std::filesystem::path& dir, unsigned mode);

// Opens `path` for writing, creating or truncating it, and sets its mode to `mode`.
// Returns the descriptor, or -1 (also when `path` is a symbolic link).
int openForWrite(const std::filesystem::path& path, unsigned mode);

// Replaces the content of `path` with `data` and sets `mode`. False on any failure.
bool writeFile(const std::filesystem::path& path, std::string_view data, unsigned mode);

// The whole content of `path`, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace tovra::service::platform
