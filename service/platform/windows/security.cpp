/*
 * Reduces Windows owners and access lists to Principal values, so that callers can judge rights
 * without handling SIDs. readRights fetches a descriptor from an open handle, and describeRights
 * walks its owner, control bits and access entries, passing the SIDs of the owner and of the plain
 * allow entries through principalOf. The SIDs that principalOf builds from the process token and
 * from text are cached in function statics after first use. The remaining functions format paths
 * and errors for messages.
 */
#include "platform/windows/security.hpp"

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <system_error>
#include <vector>

#include "platform/windows/text.hpp"

namespace tovra::service::platform {

namespace {

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buffer;
    if (!CreateWellKnownSid(type, nullptr, buffer, &size)) return false;
    return EqualSid(sid, buffer) != FALSE;
}

// The user SID of this process's token, read once.
const std::vector<BYTE>& processUser() {
    // A failed read is cached too: the vector stays empty and principalOf then never answers Self.
    static const std::vector<BYTE> user = [] {
        std::vector<BYTE> sid;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
        DWORD size = 0;
        // This call is expected to fail; it only reports the size needed, and size stays 0 if even
        // that is unavailable.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            const auto* info = reinterpret_cast<const TOKEN_USER*>(buffer.data());
            const DWORD length = GetLengthSid(info->User.Sid);
            const auto* bytes = static_cast<const BYTE*>(info->User.Sid);
            // The SID points into buffer, which ends with this lambda, so its bytes are copied
            // out.
            sid.assign(bytes, bytes + length);
        }
        CloseHandle(token);
        return sid;
    }();
    return user;
}

}  // namespace

Principal principalOf(PSID sid) {
    if (sid == nullptr || !IsValidSid(sid)) return Principal::Other;
    if (isWellKnown(sid, WinLocalSystemSid)) return Principal::System;
    if (isWellKnown(sid, WinBuiltinAdministratorsSid)) return Principal::Administrators;
    if (isWellKnown(sid, WinAuthenticatedUserSid)) return Principal::AuthenticatedUsers;
    // NT SERVICE\TrustedInstaller, a service SID with no well-known constant of its own.
    static const std::vector<BYTE> trustedInstaller = [] {
        std::vector<BYTE> bytes;
        PSID parsed = nullptr;
        if (ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                                   &parsed)) {
            const auto* begin = static_cast<const BYTE*>(parsed);
            bytes.assign(begin, begin + GetLengthSid(parsed));
            LocalFree(parsed);
        }
        return bytes;
    }();
    if (!trustedInstaller.empty() && EqualSid(sid, const_cast<BYTE*>(trustedInstaller.data())))
        return Principal::TrustedInstaller;
    const auto& self = processUser();
    // Tested last, so a process running as LocalSystem gets System for its own SID, not Self.
    if (!self.empty() && EqualSid(sid, const_cast<BYTE*>(self.data()))) return Principal::Self;
    return Principal::Other;
}

FolderRights describeRights(PSECURITY_DESCRIPTOR descriptor) {
    FolderRights rights;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted)) rights.owner = principalOf(owner);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // SE_DACL_PROTECTED means that entries from the parent folder are not inherited.
    if (GetSecurityDescriptorControl(descriptor, &control, &revision))
        rights.protectedList = (control & SE_DACL_PROTECTED) != 0;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    // Windows grants everyone full access when the DACL is absent or null, unlike an empty one,
    // which grants nothing; hasList keeps the two apart.
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || dacl == nullptr)
        return rights;
    rights.hasList = true;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (!GetAce(dacl, i, &raw)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(raw);
        AccessEntry entry;
        entry.flags = header->AceFlags;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
            entry.allow = true;
            entry.mask = ace->Mask;
            // The SID is stored inline in the entry, and SidStart is its first part.
            entry.who = principalOf(&ace->SidStart);
        } else {
            // A deny entry, or any kind the service never writes: never part of the protected list.
            entry.allow = false;
        }
        rights.entries.push_back(entry);
    }
    return rights;
}

std::optional<FolderRights> readRights(HANDLE handle) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status =
        GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        nullptr, nullptr, nullptr, nullptr, &descriptor);
    // GetSecurityInfo returns its error code directly instead of through GetLastError.
    if (status != ERROR_SUCCESS) return std::nullopt;
    FolderRights rights = describeRights(descriptor);
    // The system allocated the descriptor, and it can go now because the owner and entries were
    // already reduced to values.
    LocalFree(descriptor);
    return rights;
}

std::string utf8Path(const std::filesystem::path& path) {
    return utf8(path.wstring());
}

std::string windowsPathError(const std::filesystem::path& path, DWORD error) {
    std::string cause = std::system_category().message(static_cast<int>(error));
    // System messages can end in a full stop and line break: "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!cause.empty() &&
           (cause.back() == '\n' || cause.back() == '\r' || cause.back() == ' ' || cause.back() == '.'))
        cause.pop_back();
    return utf8(path.wstring()) + ": " + cause;
}

}  // namespace tovra::service::platform
