#pragma once

#include "account/token_store.hpp"
#include "platform/secure_store.hpp"
#include "settings/settings_store.hpp"

namespace tovra::app {

// The one storage object of the application: credentials in the secure store (TokenStore) and
// the preferences file (settings()).
class LocalStore final : public TokenStore {
public:
    LocalStore(SecureStore& secure, SettingsStore& settings) : m_secure(secure), m_settings(settings) {}

    SettingsStore& settings() { return m_settings; }

    QCoro::Task<std::optional<QString>> readAccessToken() override;
    QCoro::Task<void> writeAccessToken(QString token) override;
    QCoro::Task<std::optional<QString>> readRefreshToken() override;
    QCoro::Task<void> writeRefreshToken(QString token) override;
    QCoro::Task<std::optional<nlohmann::ordered_json>> readUserData() override;
    QCoro::Task<void> writeUserData(nlohmann::ordered_json user) override;
    QCoro::Task<void> clearCredentials() override;
    QCoro::Task<std::optional<QString>> readHwid() override;
    QCoro::Task<void> writeHwid(QString hwid) override;
    // The preference "signed_out" (a boolean; absent reads as false).
    QCoro::Task<bool> readSignedOut() override;
    QCoro::Task<void> writeSignedOut(bool signedOut) override;

private:
    SecureStore& m_secure;
    SettingsStore& m_settings;
};

}  // namespace tovra::app
