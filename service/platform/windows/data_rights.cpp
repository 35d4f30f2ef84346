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
        wanted.erase(match);
    }
    return true;
}

bool fileOwnerTrusted(Principal owner) {
    return owner == Principal::System || owner == Principal::Administrators || owner == Principal::Self;
}

}  // namespace tovra::service::platform
