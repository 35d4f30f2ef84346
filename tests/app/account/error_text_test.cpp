#include "account/error_text.hpp"

#include "marking_translator.hpp"

#include <gtest/gtest.h>
#include <QSet>

using tovra::app::errorText;
using tovra::test::MarkingTranslator;

namespace {

std::optional<QString> text(const char* value) {
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

// Each known code has a text of its own; anything else gives the caller's fallback, or the
// sign-in failure when the caller gives none. (The wording is checked with the translations.)
TEST(ErrorTextTest, KnownCodesHaveTheirOwnTextOthersTheFallback) {
    const char* const known[] = {"invalid_credentials",      "account_banned",     "invalid_totp",
                                 "email_already_registered", "validation_error",   "unexpected_error",
                                 "device_limit_reached",     "storage_unavailable"};
    QSet<QString> texts;
    for (const char* code : known) {
        const QString shown = errorText(text(code), text("fallback"));
        EXPECT_FALSE(shown.isEmpty()) << code;
        EXPECT_NE(shown, QStringLiteral("fallback")) << code;
        texts.insert(shown);
    }
    EXPECT_EQ(texts.size(), static_cast<qsizetype>(std::size(known)));

    struct Case {
        const char* code;      // nullptr: none
        const char* fallback;  // nullptr: none
        const char* shown;
    };
    const Case cases[] = {
        {"invalid_credentials", nullptr, "Invalid email or password"},
        {"some_new_code", "Sign up failed.", "Sign up failed."},
        {"INVALID_CREDENTIALS", "Sign up failed.", "Sign up failed."},  // codes match exactly
        {"some_new_code", nullptr, "Sign in failed."},
        {nullptr, nullptr, "Sign in failed."},
        {nullptr, "Registration failed.", "Registration failed."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorText(text(c.code), text(c.fallback)), QString::fromUtf8(c.shown))
            << (c.code ? c.code : "(none)");
}

TEST(ErrorTextTest, TextsFollowTheInstalledTranslators) {
    const MarkingTranslator marking(QStringLiteral("AuthErrors"));
    EXPECT_EQ(errorText(text("invalid_totp")), MarkingTranslator::marked("Invalid verification code"));
    EXPECT_EQ(errorText(std::nullopt), MarkingTranslator::marked("Sign in failed."));
    // The caller's fallback is its own, already in the language.
    EXPECT_EQ(errorText(text("some_new_code"), text("Kayıt başarısız.")), QStringLiteral("Kayıt başarısız."));
}

}  // namespace
