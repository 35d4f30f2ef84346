/*
 * Stateless functions that judge or shape the text of the account forms. The validators test for
 * emptiness first, so an empty field gets its own key instead of a format or length complaint.
 */
#include "screens/auth/auth_rules.hpp"

#include <algorithm>

namespace tovra::app {

namespace {

// Both bounds are inclusive and compare UTF-16 units, so an accented capital does not count as A
// to Z.
bool anyIn(const QString& text, char16_t first, char16_t last) {
    return std::any_of(text.cbegin(), text.cend(),
                       [first, last](QChar c) { return c.unicode() >= first && c.unicode() <= last; });
}

}  // namespace

QString emailError(const QString& value) {
    if (value.trimmed().isEmpty()) return QStringLiteral("email_required");
    // An @ anywhere is enough: "a@b" passes, "ab" does not.
    if (!value.contains(QLatin1Char('@'))) return QStringLiteral("email_invalid");
    return {};
}

QString signInPasswordError(const QString& value) {
    if (value.isEmpty()) return QStringLiteral("password_required");
    if (value.size() < 6) return QStringLiteral("password_too_short");
    return {};
}

QString signUpPasswordError(const QString& value) {
    if (value.isEmpty()) return QStringLiteral("password_required");
    // "Abcdefg1" has exactly 8 characters and passes; "abcdefg1" lacks a capital and is weak.
    const bool strong =
        value.size() >= 8 && anyIn(value, u'A', u'Z') && anyIn(value, u'a', u'z') && anyIn(value, u'0', u'9');
    return strong ? QString() : QStringLiteral("password_weak");
}

QString fullNameError(const QString& value) {
    const QString name = value.trimmed();
    if (name.isEmpty()) return QStringLiteral("full_name_required");
    // Measured after trimming: " A " has length 1 and is too short.
    if (name.size() < 2) return QStringLiteral("full_name_too_short");
    return {};
}

bool canSubmitSignIn(bool busy, bool awaitingCode, const QString& code) {
    return !busy && (!awaitingCode || !code.trimmed().isEmpty());
}

QString accountLanguage(const QString& settingsLanguage) {
    // Trimming serves only the blank test; a code that is set is returned unchanged.
    return settingsLanguage.trimmed().isEmpty() ? QStringLiteral("en") : settingsLanguage;
}

QString forgotPasswordAddress(const QString& websiteRoot, const QString& settingsLanguage) {
    return websiteRoot + accountLanguage(settingsLanguage) + QStringLiteral("/auth/forgot-password");
}

std::optional<QString> referralToSend(bool fieldShown, const QString& text) {
    const QString code = text.trimmed();
    // A hidden field wins over its text: "AB" typed and then hidden is not sent.
    if (!fieldShown || code.isEmpty()) return std::nullopt;
    return code;
}

QString languageBadge(const QString& code) {
    // The match is exact and case-sensitive, so "tr-TR" falls through to "EN".
    if (code == QLatin1String("tr")) return QStringLiteral("TR");
    if (code == QLatin1String("ru")) return QStringLiteral("RU");
    return QStringLiteral("EN");
}

}  // namespace tovra::app
