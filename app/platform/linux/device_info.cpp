#include "platform/device_info.hpp"

#include <QHostInfo>
#include <QSysInfo>

namespace tovra::app {
namespace {

class LinuxDeviceInfo final : public DeviceInfoSource {
public:
    std::optional<DeviceInfo> read() override {
        DeviceInfo info;
        info.osName = QStringLiteral("Linux");
        info.platform = QStringLiteral("linux");
        info.computerName = fullyQualifiedHostName();
        // The distribution's release (os-release VERSION_ID), the closest thing to a display version.
        const QString version = QSysInfo::productVersion();
        info.osVersion = version == QLatin1String("unknown") ? QString() : version;
        return info;
    }

private:
    // Host name plus the configured DNS domain, like a DNS fully qualified computer name; no lookup
    // goes to the network.
    static QString fullyQualifiedHostName() {
        QString name = QSysInfo::machineHostName();
        if (name.isEmpty()) return QStringLiteral("Unknown");
        if (!name.contains(QLatin1Char('.'))) {
            const QString domain = QHostInfo::localDomainName();
            if (!domain.isEmpty()) name += QLatin1Char('.') + domain;
        }
        return name;
    }
};

}  // namespace

std::unique_ptr<DeviceInfoSource> makeSystemDeviceInfo() {
    return std::make_unique<LinuxDeviceInfo>();
}

}  // namespace tovra::app
