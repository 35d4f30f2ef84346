#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace tovra::app {

// What the backend and the subscription server are told about this device.
struct DeviceInfo {
    QString computerName;  // fully qualified host name, "Unknown" when it cannot be read
    QString osName;        // "Linux" here; sent as x-device-os and in device_os
    QString platform;      // "linux" here; sent as device_platform
    QString osVersion;     // the system's release version, "" when it cannot be read
};

// Reads the device information; none when it cannot be read at all.
class DeviceInfoSource {
public:
    virtual ~DeviceInfoSource() = default;
    virtual std::optional<DeviceInfo> read() = 0;
};

// The running system's information.
std::unique_ptr<DeviceInfoSource> makeSystemDeviceInfo();

}  // namespace tovra::app
