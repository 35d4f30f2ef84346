/*
 * Keeps the credentials, the cached user and the device identifier as text entries in the secure
 * store, and the signed-out flag in the settings. Because of that split the flag can still be
 * written when the secure store refuses a deletion. Errors of either store reach the caller, while
 * a damaged cached user simply reads as none.
 */
#include "account/local_store.hpp"

#include <QCoro/QCoroSignal>

namespace tovra::app {
namespace {

const QString kAccessToken = QStringLiteral("access_token");
const QString kRefreshToken = QStringLiteral("refresh_token");
const QString kUserData = QStringLiteral("user_data");
const QString kHwid = QStringLiteral("hwid");
const QString kSignedOut = QStringLiteral("signed_out");

// Awaits one task and records its exception instead of throwing, so that the caller can go on to
// await the remaining tasks.
QCoro::Task<void> settle(QCoro::Task<void> task, std::exception_ptr& failure) {
    try {
        co_await std::move(task);
    } catch (...) {
        // A later failure is dropped in favour of the one already held.
        if (!failure) failure = std::current_exception();
    }
}

}  // namespace

QCoro::Task<std::optional<QString>> LocalStore::readAccessToken() {
    return m_secure.read(kAccessToken);
}
QCoro::Task<void> LocalStore::writeAccessToken(QString token) {
    return m_secure.write(kAccessToken, token);
}
QCoro::Task<std::optional<QString>> LocalStore::readRefreshToken() {
    return m_secure.read(kRefreshToken);
}
QCoro::Task<void> LocalStore::writeRefreshToken(QString token) {
    return m_secure.write(kRefreshToken, token);
}
QCoro::Task<std::optional<QString>> LocalStore::readHwid() {
    return m_secure.read(kHwid);
}
QCoro::Task<void> LocalStore::writeHwid(QString hwid) {
    return m_secure.write(kHwid, hwid);
}

QCoro::Task<bool> LocalStore::readSignedOut() {
    const QVariant value = co_await m_settings.readOr(kSignedOut, false);
    co_return value.toBool();
}
QCoro::Task<void> LocalStore::writeSignedOut(bool signedOut) {
    co_await m_settings.set(kSignedOut, signedOut);
}

QCoro::Task<std::optional<nlohmann::ordered_json>> LocalStore::readUserData() {
    const std::optional<QString> text = co_await m_secure.read(kUserData);
    if (!text) co_return std::nullopt;
    const std::string utf8 = text->toStdString();
    // The last argument turns parse exceptions off: bad JSON gives a discarded value, which the
    // next line maps to none.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(utf8, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) co_return std::nullopt;
    co_return parsed;
}

QCoro::Task<void> LocalStore::writeUserData(nlohmann::ordered_json user) {
    co_await m_secure.write(kUserData, QString::fromStdString(user.dump()));
}

QCoro::Task<void> LocalStore::clearCredentials() {
    // All three start before any is awaited, so they run side by side; every one is awaited, and
    // the first failure is reported after all have ended.
    std::exception_ptr failure;
    auto access = m_secure.remove(kAccessToken);
    auto refresh = m_secure.remove(kRefreshToken);
    auto user = m_secure.remove(kUserData);
    // The await order decides which failure counts as first: if both the access and the user
    // removal fail, the access one is reported, even if it ended later.
    co_await settle(std::move(access), failure);
    co_await settle(std::move(refresh), failure);
    co_await settle(std::move(user), failure);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tovra::app
