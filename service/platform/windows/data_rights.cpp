/*
 * Judges owners and access lists already reduced to plain data, without asking the system. A
 * folder's list must equal the one built here, while a program's list may hold anything that gives
 * outside accounts no right to change it. The checks share no state and need no order of calls.
 */
#include "platform/windows/data_rights.hpp"

#include <algorithm>

namespace tovra::service::platform {

std::vector<AccessEntry> protectedEntries() {
    return {
        {true, Principal::System, kFullAccess, kInheritToAll},
        {true, Principal::Administrators, kFullAccess, kInheritToAll},
        {true, Principal::AuthenticatedUsers, kReadAccess, kInheritToAll},
    };
}

bool folderRightsAcceptable(const FolderRights& rights) {
    if (rights.owner != Principal::System && rights.owner != Principal::Administrators) return false;
    if (!rights.hasList || !rights.protectedList) return false;
    auto wanted = protectedEntries();
    if (rights.entries.size() != wanted.size()) return false;
    for (const AccessEntry& entry : rights.entries) {
        const auto match = std::find_if(wanted.begin(), wanted.end(), [&](const AccessEntry& w) {
            return w.allow == entry.allow && w.who == entry.who && w.mask == entry.mask &&
                   w.flags == entry.flags;
        });
        if (match == wanted.end()) return false;
        // Each wanted entry can be matched once. As the sizes are equal, a list with two identical
        // System entries and one for Administrators fails: the second System entry finds nothing
        // left.
        wanted.erase(match);
    }
    return true;
}

namespace {

bool trustedAccount(Principal who) {
    return who == Principal::System || who == Principal::Administrators || who == Principal::Self ||
           who == Principal::TrustedInstaller;
}

// FILE_WRITE_DATA (add file), FILE_APPEND_DATA (add folder), FILE_DELETE_CHILD, DELETE, WRITE_DAC,
// WRITE_OWNER, GENERIC_ALL and GENERIC_WRITE.
constexpr std::uint32_t kChangeAccess =
    0x0002 | 0x0004 | 0x0040 | 0x00010000 | 0x00040000 | 0x00080000 | 0x10000000 | 0x40000000;
constexpr std::uint8_t kInheritOnly = 0x08;  // INHERIT_ONLY_ACE: for what is made inside, not the item

}  // namespace

bool programRightsTrusted(const FolderRights& rights) {
    if (!trustedAccount(rights.owner) || !rights.hasList) return false;
    // Deny entries are skipped, so one never offsets an allow entry. AuthenticatedUsers with
    // 0x00120089 passes, as that mask shares no bit with kChangeAccess; with 0x0002 added it
    // fails.
    return std::none_of(rights.entries.begin(), rights.entries.end(), [](const AccessEntry& entry) {
        return entry.allow && (entry.flags & kInheritOnly) == 0 && (entry.mask & kChangeAccess) != 0 &&
               !trustedAccount(entry.who);
    });
}

// Unlike trustedAccount, this does not accept TrustedInstaller.
bool fileOwnerTrusted(Principal owner) {
    return owner == Principal::System || owner == Principal::Administrators || owner == Principal::Self;
}

}  // namespace tovra::service::platform
