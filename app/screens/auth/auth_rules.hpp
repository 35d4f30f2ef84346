#pragma once

#include <QString>

#include <optional>

namespace tovra::app {

// The sign-in and sign-up forms' rules. A validator gives an empty key when the value passes,
// otherwise the key of its message (AuthForm turns it into the translated text):
// "email_required", "email_invalid", "password_required", "password_too_short",
// "password_weak", "full_name_required", "full_name_too_short".
QString emailError(const QString& value);
QString signInPasswordError(const QString& value);  // at least 6 characters, not trimmed
QString signUpPasswordError(const QString& value);  // 8 characters with A-Z, a-z and 0-9
QString fullNameError(const QString& value);        // at least 2 characters after trimming

// Whether the sign-in form may be sent: nothing running, and in the code step a code that is not
// blank (its length is not checked here).
bool canSubmitSignIn(bool busy, bool awaitingCode, const QString& code);

// The language code the account pages use: the setting's code, "en" when it is blank.
QString accountLanguage(const QString& settingsLanguage);

// The vendor website's password-reset page: root (ending in "/") + language + path.
QString forgotPasswordAddress(const QString& websiteRoot, const QString& settingsLanguage);

// The referral code a sign-up sends: the trimmed text, none while the field is hidden or blank.
std::optional<QString> referralToSend(bool fieldShown, const QString& text);

// The language button's short name: "TR", "RU" or "EN" (any other code).
QString languageBadge(const QString& code);

}  // namespace tovra::app
