#pragma once

#include "account/token_store.hpp"
#include "backend/api_client.hpp"
#include "backend/device_identity.hpp"

namespace tovra::app {

// The operations the API client needs, taken from the token store and the device identity.
ApiClientStorage apiStorage(TokenStore& tokens, DeviceIdentity& identity);

// The device identity over the token store's "hwid" entry.
DeviceIdentity makeDeviceIdentity(TokenStore& tokens, std::unique_ptr<DeviceInfoSource> info);

}  // namespace tovra::app
