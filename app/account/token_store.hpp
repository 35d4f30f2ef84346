#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace tovra::app {

// The backend credentials, the cached user record and the device identifier, kept in the
// system's credential store. Every call may throw StorageException; a missing key reads as none.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    virtual QCoro::Task<std::optional<QString>> readAccessToken() = 0;
    virtual QCoro::Task<void> writeAccessToken(QString token) = 0;
    virtual QCoro::Task<std::optional<QString>> readRefreshToken() = 0;
    virtual QCoro::Task<void> writeRefreshToken(QString token) = 0;
    // The cached `user` object; none when missing, not JSON, or not an object.
    virtual QCoro::Task<std::optional<nlohmann::ordered_json>> readUserData() = 0;
    virtual QCoro::Task<void> writeUserData(nlohmann::ordered_json user) = 0;
    // Deletes the access token, the refresh token and the cached user; never the device identifier.
    virtual QCoro::Task<void> clearCredentials() = 0;
    virtual QCoro::Task<std::optional<QString>> readHwid() = 0;
    virtual QCoro::Task<void> writeHwid(QString hwid) = 0;
    // Set when a sign-out could not delete the credentials (a locked keyring): while set, the
    // stored tokens are not used to sign in again. A flag in the preferences, never a secret;
    // these two may throw StorageException as well.
    virtual QCoro::Task<bool> readSignedOut() = 0;
    virtual QCoro::Task<void> writeSignedOut(bool signedOut) = 0;
};

}  // namespace tovra::app
