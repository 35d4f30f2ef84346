#pragma once

#include "base/one_shot.hpp"
#include "platform/device_info.hpp"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace tovra::app {

// The device identifier and description that the backend and the subscription server receive.
class DeviceIdentity {
public:
    using ReadHwid = std::function<QCoro::Task<std::optional<QString>>()>;
    using WriteHwid = std::function<QCoro::Task<void>(QString)>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    DeviceIdentity(ReadHwid readHwid, WriteHwid writeHwid, std::unique_ptr<DeviceInfoSource> info);

    // The stored identifier, or a new one (40 lower-case hex digits) that is stored for later runs.
    // Derived at most once per process; concurrent first callers share one derivation.
    QCoro::Task<QString> hwid();
    // The five headers of the subscription download, in order.
    QCoro::Task<Headers> identifyingHeaders();
    // hwid, device_model, device_platform, device_os for the sign-in and sign-up bodies.
    QCoro::Task<nlohmann::ordered_json> deviceFields();

    // 32 hex digits of one random UUID and the first group of another.
    static QString newHwid();

private:
    QCoro::Task<QString> derive();
    const std::optional<DeviceInfo>& info();

    ReadHwid m_readHwid;
    WriteHwid m_writeHwid;
    std::unique_ptr<DeviceInfoSource> m_infoSource;
    std::optional<std::optional<DeviceInfo>> m_info;  // outer: read yet; inner: readable
    std::optional<QString> m_hwid;
    std::shared_ptr<OneShot> m_deriving;
};

}  // namespace tovra::app
