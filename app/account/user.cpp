/*
 * Builds a User from the backend's JSON and derives the short texts shown for it. Only the id and
 * the e-mail are required; the other fields fall back to none, false or a default locale, so an
 * odd optional field does not block a sign-in.
 */
#include "account/user.hpp"

#include <QRegularExpression>

namespace tovra::app {
namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> text(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// True only for a JSON true; a missing key, the number 1 or the text "true" gives false.
bool flag(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// The first character, kept whole when it is a surrogate pair.
QString firstLetter(const QString& word) {
    // A character outside the basic plane takes two QChars, and cutting between them would leave
    // an invalid half.
    if (word.size() >= 2 && word.at(0).isHighSurrogate()) return word.left(2);
    return word.left(1);
}

}  // namespace

std::optional<User> User::fromJson(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    const std::optional<QString> id = text(object, "id");
    const std::optional<QString> email = text(object, "email");
    if (!id || !email) return std::nullopt;
    User user;
    user.id = *id;
    user.email = *email;
    user.fullName = text(object, "full_name");
    user.avatarUrl = text(object, "avatar_url");
    user.locale = text(object, "locale").value_or(QStringLiteral("tr"));
    user.isEmailVerified = flag(object, "is_email_verified");
    user.totpEnabled = flag(object, "totp_enabled");
    return user;
}

QString User::initials() const {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList parts = fullName.value_or(QString()).trimmed().split(space, Qt::SkipEmptyParts);
    // "one two three" gives "OT": middle words are ignored.
    if (parts.size() >= 2) return (firstLetter(parts.first()) + firstLetter(parts.last())).toUpper();
    if (parts.size() == 1) return firstLetter(parts.first()).toUpper();
    const QString mail = email.trimmed();
    if (!mail.isEmpty()) return firstLetter(mail).toUpper();
    return QStringLiteral("?");
}

QString User::toString() const {
    // The two-argument arg replaces both places in one pass, so a "%2" inside the id is not taken
    // for a placeholder.
    return QStringLiteral("User(id: %1, email: %2)").arg(id, email);
}

}  // namespace tovra::app
