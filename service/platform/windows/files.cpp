// The data folder and its files on Windows. Paths are wide throughout. The `mode` arguments are
// POSIX permission bits, which Windows does not have: the data folder gets the protected access
// list below whatever its mode, and a file in it inherits that list (authenticated users read,
// SYSTEM and Administrators full control; the token file needs the read) unless its mode gives
// others no read permission: such a file (the proxy core's configuration, which holds the
// server's credentials) gets a protected list of SYSTEM and Administrators only. Nothing else of
// a mode has a meaning here.

#include "platform/files.hpp"

// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/windows/handles.hpp"
#include "platform/windows/security.hpp"

namespace tovra::service::platform {

namespace {

// The data folder's security descriptor: owner SYSTEM, a protected DACL (nothing inherited from
// ProgramData, where every user may create and own items) that gives SYSTEM and Administrators
// full control and authenticated users read, inherited by everything inside.
constexpr wchar_t kProtectedFolderSddl[] = L"O:SYG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;AU)";
constexpr unsigned kOthersRead = 0004;

std::filesystem::path absoluteNormal(const std::filesystem::path& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    return absolute.lexically_normal();
}

std::string reparseError(const std::filesystem::path& path) {
    return utf8Path(path) + ": is a link (a reparse point), which the service does not follow";
}

// Checks every existing component of `dir` from the root down: none may be a reparse point (a
// symbolic link, a junction, a mount point), and each must be a folder. With `create`, missing
// ones are made; `lastDescriptor`, when given, is the security of the last one if it is made
// here. Empty means success.
std::string walkFolders(const std::filesystem::path& dir, bool create, PSECURITY_DESCRIPTOR lastDescriptor) {
    const std::filesystem::path target = absoluteNormal(dir);
    std::filesystem::path walked = target.root_path();
    std::filesystem::path relative = target.relative_path();
    std::size_t count = 0;
    for (const auto& part : relative)
        if (!part.empty()) ++count;
    std::size_t index = 0;
    for (const auto& part : relative) {
        if (part.empty()) continue;  // a trailing separator
        walked /= part;
        const bool last = ++index == count;
        DWORD attributes = GetFileAttributesW(walked.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            if (!create || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND))
                return windowsPathError(walked, error);
            SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
            security.lpSecurityDescriptor = last ? lastDescriptor : nullptr;
            if (!CreateDirectoryW(walked.c_str(), last && lastDescriptor != nullptr ? &security : nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS)
                return windowsPathError(walked, GetLastError());
            // Made here or by someone else just now: look again at what is there.
            attributes = GetFileAttributesW(walked.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) return windowsPathError(walked, GetLastError());
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return reparseError(walked);
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return windowsPathError(walked, ERROR_DIRECTORY);
    }
    return {};
}

// Enables a privilege the process holds (the service's account holds every one used here); does
// nothing when it is not held, and the step that needed it then fails with its own error.
void enablePrivilege(const wchar_t* name) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

// Opens the folder `dir` itself (never what a reparse point there leads to) with `access`.
HANDLE openFolder(const std::filesystem::path& dir, DWORD access) {
    return CreateFileW(dir.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Gives the existing data folder `dir` the protected owner and list unless it has them already.
// A folder that another user made first (every user may create folders under ProgramData and owns
// what they make) is taken over here, before the service writes anything into it.
std::string secureFolder(const std::filesystem::path& dir, const Descriptor& wanted) {
    // One handle for the check and the reset, so what is checked is what is reset. Taking
    // ownership needs SeTakeOwnership; naming SYSTEM as the owner while running as another
    // administrator needs SeRestore; SeBackup and SeRestore, with backup semantics, also open a
    // folder whose list shuts the service out. The service's account holds all three.
    enablePrivilege(SE_TAKE_OWNERSHIP_NAME);
    enablePrivilege(SE_RESTORE_NAME);
    enablePrivilege(SE_BACKUP_NAME);
    Handle folder(openFolder(dir, READ_CONTROL | WRITE_OWNER | WRITE_DAC | FILE_READ_ATTRIBUTES));
    if (!folder.valid()) return windowsPathError(dir, GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder.get(), &info)) return windowsPathError(dir, GetLastError());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return reparseError(dir);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return windowsPathError(dir, ERROR_DIRECTORY);
    const auto rights = readRights(folder.get());
    if (rights && folderRightsAcceptable(*rights)) return {};

    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(wanted.get(), &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(wanted.get(), &present, &dacl, &defaulted))
        return windowsPathError(dir, GetLastError());
    // The owner first: once the folder is ours, its list may be written whatever it said before.
    DWORD status = SetSecurityInfo(folder.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr,
                                   nullptr, nullptr);
    if (status == ERROR_SUCCESS)
        status = SetSecurityInfo(folder.get(), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                 nullptr, dacl, nullptr);
    if (status != ERROR_SUCCESS) return windowsPathError(dir, status);
    return {};
}

bool writeAll(HANDLE file, std::string_view data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - written, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(file, data.data() + written, chunk, &n, nullptr)) return false;
        written += n;
    }
    return true;
}

}  // namespace

bool makeDirs(const std::filesystem::path& dir, unsigned /*mode: POSIX bits, unused on Windows*/) {
    return walkFolders(dir, true, nullptr).empty();
}

bool writeFile(const std::filesystem::path& path, std::string_view data, unsigned /*mode: unused*/) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return false;
    if (!writeAll(file.get(), data)) return false;
    return file.close();
}

std::string makeDataDirs(const std::filesystem::path& dir, unsigned /*mode: unused on Windows*/) {
    const Descriptor wanted(kProtectedFolderSddl);
    if (wanted.get() == nullptr) return windowsPathError(dir, GetLastError());
    // Naming SYSTEM as the owner of a new folder, when not running as SYSTEM, needs SeRestore.
    enablePrivilege(SE_RESTORE_NAME);
    if (auto error = walkFolders(dir, true, wanted.get()); !error.empty()) return error;
    // Made here with the protected descriptor, or there before (possibly someone else's): check
    // both, since a folder made by the walk could still lose a race to one made by someone else.
    return secureFolder(absoluteNormal(dir), wanted);
}

std::string replaceDataFile(const std::filesystem::path& path, std::string_view data, unsigned mode) {
    const std::filesystem::path target = absoluteNormal(path);
    // The rename keeps the temporary file's security, so the list is given at its creation.
    const bool privateFile = (mode & kOthersRead) == 0;
    const Descriptor privateDescriptor(privateFile ? kPrivateFileSddl : nullptr);
    if (privateFile && privateDescriptor.get() == nullptr) return windowsPathError(target, GetLastError());
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), privateDescriptor.get(), FALSE};
    const std::filesystem::path folder = target.parent_path();
    if (auto error = walkFolders(folder, false, nullptr); !error.empty()) return error;
    const std::wstring name = target.filename().wstring();

    // A name of our own beside the file; CREATE_NEW never reuses one that is there already.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int tries = 0; created == INVALID_HANDLE_VALUE && tries < 100; ++tries) {
        temporary = folder / (L"." + name + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++));
        created = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, privateFile ? &security : nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (created == INVALID_HANDLE_VALUE) return windowsPathError(temporary, GetLastError());
    Handle file(created);

    const auto fail = [&](const std::filesystem::path& what, DWORD error) {
        file.close();
        DeleteFileW(temporary.c_str());
        return windowsPathError(what, error);
    };
    if (!writeAll(file.get(), data)) return fail(temporary, GetLastError());
    if (!FlushFileBuffers(file.get())) return fail(temporary, GetLastError());
    if (!file.close()) return fail(temporary, GetLastError());
    // Replaces a link at `path` itself rather than what it points to.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(target, GetLastError());
    return {};
}

std::optional<std::string> readDataFile(const std::filesystem::path& path) {
    const std::filesystem::path target = absoluteNormal(path);
    if (!walkFolders(target.parent_path(), false, nullptr).empty()) return std::nullopt;
    Handle file(CreateFileW(target.c_str(), GENERIC_READ | READ_CONTROL,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info))
        return std::nullopt;
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return std::nullopt;
    // A file another user owns was not written by the service: a user who made the data folder
    // before the service did could have left it there with content of their choosing.
    const auto rights = readRights(file.get());
    if (!rights || !fileOwnerTrusted(rights->owner)) return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return std::nullopt;
        if (n == 0) break;
        content.append(buffer, n);
    }
    return content;
}

}  // namespace tovra::service::platform
