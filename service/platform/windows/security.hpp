#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/windows/data_rights.hpp"

namespace tovra::service::platform {

// Owner and access list of a security descriptor (one read with at least the owner, the DACL and
// the DACL's control bits), with every account reduced to a Principal.
FolderRights describeRights(PSECURITY_DESCRIPTOR descriptor);

// The owner and DACL of an open file or folder (opened with READ_CONTROL); nothing when they
// cannot be read.
std::optional<FolderRights> readRights(HANDLE handle);

// Which Principal a SID is.
Principal principalOf(PSID sid);

// The path in UTF-8, for messages.
std::string utf8Path(const std::filesystem::path& path);

// "<path>: <cause>" for a Windows error code, the path in UTF-8.
std::string windowsPathError(const std::filesystem::path& path, DWORD error);

}  // namespace tovra::service::platform
