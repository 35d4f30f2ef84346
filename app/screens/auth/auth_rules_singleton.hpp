#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace tovra::app {

// The forms' rules for the sign-in and sign-up views (see auth_rules.hpp); the views turn the
// validators' keys into texts.
class AuthRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AuthRules(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString emailError(const QString& value) const;
    Q_INVOKABLE QString signInPasswordError(const QString& value) const;
    Q_INVOKABLE QString signUpPasswordError(const QString& value) const;
    Q_INVOKABLE QString fullNameError(const QString& value) const;
    Q_INVOKABLE bool canSubmitSignIn(bool busy, bool awaitingCode, const QString& code) const;
    Q_INVOKABLE QString forgotPasswordAddress(const QString& websiteRoot, const QString& language) const;
    Q_INVOKABLE QString languageBadge(const QString& code) const;
};

}  // namespace tovra::app
