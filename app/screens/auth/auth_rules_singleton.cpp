#include "screens/auth/auth_rules_singleton.hpp"

#include "screens/auth/auth_rules.hpp"

namespace tovra::app {

QString AuthRules::emailError(const QString& value) const {
    return app::emailError(value);
}

QString AuthRules::signInPasswordError(const QString& value) const {
    return app::signInPasswordError(value);
}

QString AuthRules::signUpPasswordError(const QString& value) const {
    return app::signUpPasswordError(value);
}

QString AuthRules::fullNameError(const QString& value) const {
    return app::fullNameError(value);
}

bool AuthRules::canSubmitSignIn(bool busy, bool awaitingCode, const QString& code) const {
    return app::canSubmitSignIn(busy, awaitingCode, code);
}

QString AuthRules::forgotPasswordAddress(const QString& websiteRoot, const QString& language) const {
    return app::forgotPasswordAddress(websiteRoot, language);
}

QString AuthRules::languageBadge(const QString& code) const {
    return app::languageBadge(code);
}

}  // namespace tovra::app
