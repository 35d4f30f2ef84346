/*
 * Turns an error code into a sentence for the user by searching a fixed table. The table holds
 * English source text, and translation happens during the lookup, so a language change takes
 * effect at the next call.
 */
#include "account/error_text.hpp"

#include <QCoreApplication>

namespace tovra::app {
namespace {

struct Row {
    const char* code;
    const char* text;  // English source; the translations are in the app's .ts files under "AuthErrors"
};

// QT_TRANSLATE_NOOP only marks the text for extraction. Its context must stay "AuthErrors", the
// same as in the translate calls below, or the translation is not found.
const Row kRows[] = {
    {"invalid_credentials", QT_TRANSLATE_NOOP("AuthErrors", "Invalid email or password")},
    {"account_banned", QT_TRANSLATE_NOOP("AuthErrors", "Your account has been suspended")},
    {"invalid_totp", QT_TRANSLATE_NOOP("AuthErrors", "Invalid verification code")},
    {"email_already_registered", QT_TRANSLATE_NOOP("AuthErrors", "This email is already registered")},
    {"validation_error", QT_TRANSLATE_NOOP("AuthErrors", "Please check the information you entered")},
    {"unexpected_error", QT_TRANSLATE_NOOP("AuthErrors", "Something went wrong. Please try again.")},
    {"device_limit_reached",
     QT_TRANSLATE_NOOP(
         "AuthErrors",
         "Device limit reached. Remove a device from your account on the website to sign in here.")},
    // The renewed sign-in could not be kept in the system keyring, so the session was ended.
    {"storage_unavailable",
     QT_TRANSLATE_NOOP(
         "AuthErrors",
         "The system keyring could not be used, so you have been signed out. Unlock the keyring "
         "and sign in again.")},
};

constexpr const char* kFailed = QT_TRANSLATE_NOOP("AuthErrors", "Sign in failed.");

}  // namespace

QString errorText(const std::optional<QString>& code, const std::optional<QString>& fallback) {
    if (code) {
        // The match is exact and case-sensitive.
        for (const Row& row : kRows)
            if (*code == QLatin1String(row.code)) return QCoreApplication::translate("AuthErrors", row.text);
    }
    // Returned as given, without translation, and even when it is an empty string.
    if (fallback) return *fallback;
    return QCoreApplication::translate("AuthErrors", kFailed);
}

}  // namespace tovra::app
