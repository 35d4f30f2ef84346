/*
 * Lets QML call the auth rules; the app:: qualifier reaches the free functions, where a bare name
 * would recurse.
 */
#include "screens/auth/auth_rules_singleton.hpp"

#include "screens/auth/auth_rules.hpp"

namespace tovra::app {

QString AuthRules::forgotPasswordAddress(const QString& websiteRoot, const QString& language) const {
    return app::forgotPasswordAddress(websiteRoot, language);
}

QString AuthRules::languageBadge(const QString& code) const {
    return app::languageBadge(code);
}

}  // namespace tovra::app
