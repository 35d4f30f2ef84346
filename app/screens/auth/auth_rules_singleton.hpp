#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace tovra::app {

// The sign-in screen's remaining rules for the views (see auth_rules.hpp): the password-reset
// address and the language button's badge. The forms' validators run in AuthForm.
class AuthRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AuthRules(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString forgotPasswordAddress(const QString& websiteRoot, const QString& language) const;
    Q_INVOKABLE QString languageBadge(const QString& code) const;
};

}  // namespace tovra::app
