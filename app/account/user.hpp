#pragma once

#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace tovra::app {

// The signed-in user, built from the backend's `user` object.
struct User {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString fullName READ fullNameText)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText)
    Q_PROPERTY(QString locale MEMBER locale)
    Q_PROPERTY(bool isEmailVerified MEMBER isEmailVerified)
    Q_PROPERTY(bool totpEnabled MEMBER totpEnabled)
    Q_PROPERTY(QString initials READ initials)

public:
    QString id;
    QString email;
    std::optional<QString> fullName;
    std::optional<QString> avatarUrl;
    QString locale = QStringLiteral("tr");
    bool isEmailVerified = false;
    bool totpEnabled = false;

    // None when `id` or `email` is missing or not text. Optional fields of another type than
    // expected count as missing.
    static std::optional<User> fromJson(const nlohmann::ordered_json& object);

    // First letters of the first and last word of the full name, or of the e-mail, or "?".
    QString initials() const;
    // "User(id: <id>, email: <email>)"
    QString toString() const;

    QString fullNameText() const { return fullName.value_or(QString()); }
    QString avatarUrlText() const { return avatarUrl.value_or(QString()); }
    bool operator==(const User&) const = default;
};

}  // namespace tovra::app
