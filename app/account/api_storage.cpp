/*
 * Adapts the token store and the device identity to the callbacks their users take, wrapping each
 * operation in a lambda that forwards the call. The lambdas hold references, so the token store
 * and the identity must outlive whatever keeps the callbacks.
 */
#include "account/api_storage.hpp"

namespace tovra::app {

ApiClientStorage apiStorage(TokenStore& tokens, DeviceIdentity& identity) {
    ApiClientStorage storage;
    storage.readAccessToken = [&tokens] { return tokens.readAccessToken(); };
    storage.writeAccessToken = [&tokens](QString token) { return tokens.writeAccessToken(std::move(token)); };
    storage.readRefreshToken = [&tokens] { return tokens.readRefreshToken(); };
    storage.writeRefreshToken = [&tokens](QString token) {
        return tokens.writeRefreshToken(std::move(token));
    };
    storage.clearCredentials = [&tokens] { return tokens.clearCredentials(); };
    storage.deviceFields = [&identity] { return identity.deviceFields(); };
    return storage;
}

// Ownership of info passes on, while tokens is only referred to.
DeviceIdentity makeDeviceIdentity(TokenStore& tokens, std::unique_ptr<DeviceInfoSource> info) {
    return DeviceIdentity([&tokens] { return tokens.readHwid(); },
                          [&tokens](QString hwid) { return tokens.writeHwid(std::move(hwid)); },
                          std::move(info));
}

}  // namespace tovra::app
