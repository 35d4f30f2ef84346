#pragma once

#include <cstdint>
#include <vector>

namespace tovra::service::platform {

// The data folder's owner and access list, reduced to what decides whether the service may keep
// them. Read from the folder by the Windows file layer; plain data, so the decision is testable
// without a Windows security API.

enum class Principal {
    System,              // LOCAL SYSTEM, the account the service runs as
    Administrators,      // the local Administrators group
    AuthenticatedUsers,  // every signed-in user
    Self,                // the account of this process (the service run from a console)
    TrustedInstaller,    // the Windows Modules Installer, owner of the system's own folders
    Other,               // anyone else: a user who made the folder first, Everyone, ...
};

struct AccessEntry {
    bool allow = true;  // an allow entry; false for a deny entry (or any other kind)
    Principal who = Principal::Other;
    std::uint32_t mask = 0;  // the access mask as stored
    std::uint8_t flags = 0;  // the entry's inheritance flags as stored (ACE flags)
};

struct FolderRights {
    Principal owner = Principal::Other;
    bool hasList = false;        // a DACL is present (no DACL means everyone has every right)
    bool protectedList = false;  // the DACL does not inherit from the parent folder
    std::vector<AccessEntry> entries;
};

// Access masks and inheritance flags of the protected list, as Windows stores them.
inline constexpr std::uint32_t kFullAccess = 0x001F01FF;  // FILE_ALL_ACCESS
inline constexpr std::uint32_t kReadAccess = 0x00120089;  // FILE_GENERIC_READ
inline constexpr std::uint8_t kInheritToAll = 0x03;       // OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE

// The list the service gives its data folder: SYSTEM and Administrators full control,
// authenticated users read, inherited by every file and folder inside, nothing from the parent.
std::vector<AccessEntry> protectedEntries();

// True when the folder may be used as it is: owned by SYSTEM or Administrators, and its list is
// protected and holds exactly the entries of protectedEntries() (in any order). Anything else
// (another owner, a missing list, an inherited entry, one entry more or less, a wider mask) means
// the folder is reset before anything is written into it.
bool folderRightsAcceptable(const FolderRights& rights);

// True when a program file or one of its folders can be changed by no one but the system, the
// administrators and this process's own account (TrustedInstaller counts as the system): owned by
// one of them, and no entry that applies to the item itself lets anyone else write, append,
// delete, or change its list or owner. A missing list lets everyone do everything.
bool programRightsTrusted(const FolderRights& rights);

// True when a data file's owner shows that the service (or an administrator) wrote it, not a user
// who could plant its content: SYSTEM, Administrators or this process's own account.
bool fileOwnerTrusted(Principal owner);

}  // namespace tovra::service::platform
