/*
 * Supplies one device identifier and a description of the device, as HTTP headers or as JSON
 * fields. Both forms first await hwid(), which answers from memory, waits for a derivation under
 * way, or starts one that reads the store and falls back to a new value. The description is read
 * on first need and kept, even when reading fails. No lock guards this state, so the order of
 * steps around each co_await matters.
 */
#include "backend/device_identity.hpp"

#include <QCoro/QCoroSignal>
#include <QUuid>

namespace tovra::app {
namespace {

// Built outside the coroutines: g++ 12 mishandles some temporaries inside coroutine frames.
DeviceIdentity::Headers headersFor(const QString& id, const std::optional<DeviceInfo>& device) {
    // Without device information the list keeps the same five entries in the same order, with
    // placeholders or an empty version.
    DeviceIdentity::Headers headers;
    headers.append({QByteArray("User-Agent"), QByteArray("TovraVPN/1.0.0")});
    headers.append({QByteArray("x-hwid"), id.toUtf8()});
    headers.append({QByteArray("x-device-os"), device ? device->osName.toUtf8() : QByteArray("Unknown")});
    headers.append({QByteArray("x-ver-os"), device ? device->osVersion.toUtf8() : QByteArray()});
    headers.append(
        {QByteArray("x-device-model"), device ? device->computerName.toUtf8() : QByteArray("Unknown")});
    return headers;
}

nlohmann::ordered_json fieldsFor(const QString& id, const std::optional<DeviceInfo>& device) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    fields["hwid"] = id.toStdString();
    fields["device_model"] = device ? device->computerName.toStdString() : std::string("Unknown");
    fields["device_platform"] = device ? device->platform.toStdString() : std::string("unknown");
    fields["device_os"] =
        device ? (device->osName + QLatin1Char(' ') + device->osVersion).toStdString() : std::string();
    return fields;
}

}  // namespace

DeviceIdentity::DeviceIdentity(ReadHwid readHwid, WriteHwid writeHwid, std::unique_ptr<DeviceInfoSource> info)
    : m_readHwid(std::move(readHwid)), m_writeHwid(std::move(writeHwid)), m_infoSource(std::move(info)) {}

QString DeviceIdentity::newHwid() {
    // QUuid::createUuid draws version-4 UUIDs from the system's secure random source.
    const QString first = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // UUID groups have 8-4-4-4-12 digits, so 32 from the first plus the leading 8 of the second
    // make 40.
    const QString second = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    return QString(first).remove(QLatin1Char('-')) + second.section(QLatin1Char('-'), 0, 0);
}

QCoro::Task<QString> DeviceIdentity::hwid() {
    // Copies: QCoro 0.8 moves from an lvalue given to co_return, which would empty the cache.
    if (m_hwid) co_return QString(*m_hwid);
    if (m_deriving) {
        // This copy keeps the signal object alive while waiting, since the deriving call drops
        // m_deriving before it releases.
        const std::shared_ptr<OneShot> flight = m_deriving;
        co_await qCoro(flight.get(), &OneShot::released);
        if (m_hwid) co_return QString(*m_hwid);
    }
    const auto flight = std::make_shared<OneShot>();
    // Set before the first suspension, so that a caller arriving during derive() finds it and
    // waits instead of deriving a second identifier.
    m_deriving = flight;
    const QString value = co_await derive();
    // The value must be in place before release(), because resumed waiters look at m_hwid and
    // would otherwise start another derivation.
    m_hwid = value;
    m_deriving.reset();
    flight->release();
    co_return value;
}

QCoro::Task<QString> DeviceIdentity::derive() {
    try {
        const std::optional<QString> stored = co_await m_readHwid();
        // An empty stored string counts as missing and is replaced like one.
        if (stored && !stored->isEmpty()) co_return *stored;
    } catch (const std::exception&) {
        // An unreadable store is treated like an empty one.
    }
    const QString value = newHwid();
    try {
        co_await m_writeHwid(value);
    } catch (const std::exception&) {
        // Not stored: the next run derives another one; this run keeps using it.
    }
    co_return value;
}

const std::optional<DeviceInfo>& DeviceIdentity::info() {
    if (!m_info) {
        try {
            m_info = m_infoSource ? m_infoSource->read() : std::nullopt;
        } catch (const std::exception&) {
            // A typed empty inner value marks the read as done; plain std::nullopt would empty the
            // outer optional and make the dereference below undefined.
            m_info = std::optional<DeviceInfo>();
        }
    }
    return *m_info;
}

QCoro::Task<DeviceIdentity::Headers> DeviceIdentity::identifyingHeaders() {
    const QString id = co_await hwid();
    co_return headersFor(id, info());
}

QCoro::Task<nlohmann::ordered_json> DeviceIdentity::deviceFields() {
    const QString id = co_await hwid();
    co_return fieldsFor(id, info());
}

}  // namespace tovra::app
