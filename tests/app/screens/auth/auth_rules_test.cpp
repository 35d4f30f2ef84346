/*
 * Checks the auth form's rules as plain functions, with no screen, engine or backend. The
 * validators take a field's text and return a message key, empty when the text passes, so their
 * tests are tables of text and key run through one helper. The other tests call the submit gate,
 * the forgot-password address, the referral filter and the language helpers directly and compare
 * what they return. The tests share no state and can run in any order.
 */
#include "screens/auth/auth_rules.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tovra::app {
namespace {

struct Case {
    const char* value;
    const char* key;  // "" when the value passes
};

// EXPECT rather than ASSERT lets the rest of the table run after a mismatch. The streamed value
// tells the rows apart, since a failure names this one line whatever the row.
void expectTable(QString (*validator)(const QString&), std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(validator(QString::fromUtf8(c.value)), QString::fromUtf8(c.key))
            << "value: '" << c.value << "'";
}

// Blank is judged after trimming, so a tab and a newline count as no address. A lone "@" passes:
// the rule asks for the sign and for nothing around it.
TEST(AuthRulesTest, EmailIsRequiredAndNeedsAnAtSign) {
    expectTable(&emailError, {{"", "email_required"},
                              {"   ", "email_required"},
                              {"\t\n", "email_required"},
                              {"user.example.com", "email_invalid"},
                              {"  user@example.com  ", ""},
                              {"@", ""}});
}

// Each character counts, spaces included: "  ab  " is two letters and four spaces, six in all.
TEST(AuthRulesTest, SignInPasswordIsNotTrimmedAndNeedsSixCharacters) {
    expectTable(&signInPasswordError, {{"", "password_required"},
                                       {"abcde", "password_too_short"},
                                       {"abcdef", ""},
                                       {"      ", ""},
                                       {"  ab  ", ""},
                                       {"şifreö", ""}});
}

// One key covers each shortfall except an empty password. Eight spaces are weak, not missing,
// because nothing is trimmed here either.
TEST(AuthRulesTest, SignUpPasswordNeedsEightWithUpperLowerAndDigitOfAsciiOnly) {
    expectTable(&signUpPasswordError, {{"", "password_required"},
                                       {"Abcdef12", ""},
                                       {"Abcde12", "password_weak"},      // seven
                                       {"abcdefg1", "password_weak"},     // no upper case
                                       {"ABCDEFG1", "password_weak"},     // no lower case
                                       {"Abcdefgh", "password_weak"},     // no digit
                                       {"ŞİĞÜÖÇab1", "password_weak"},    // Turkish capitals are not A-Z
                                       {"ПАРОЛЬpass1", "password_weak"},  // Cyrillic capitals neither
                                       {"ABCDEFGöç1", "password_weak"},   // nor these small letters
                                       {"        ", "password_weak"}});
}

// The length is taken after trimming, so "  A  " is one character, not five.
TEST(AuthRulesTest, FullNameIsTrimmedAndNeedsTwoCharacters) {
    expectTable(&fullNameError, {{"", "full_name_required"},
                                 {"    ", "full_name_required"},
                                 {"  A  ", "full_name_too_short"},
                                 {"Al", ""},
                                 {" Ali Veli ", ""}});
}

// The arguments are a running request, the code step and the code. A running request blocks both
// steps, even with a full code typed.
TEST(AuthRulesTest, SignInMaySubmitWhenIdleAndTheCodeStepHasACode) {
    EXPECT_TRUE(canSubmitSignIn(false, false, QString()));
    EXPECT_FALSE(canSubmitSignIn(true, false, QString()));
    EXPECT_FALSE(canSubmitSignIn(false, true, QString()));
    EXPECT_FALSE(canSubmitSignIn(false, true, QStringLiteral("   ")));
    EXPECT_TRUE(canSubmitSignIn(false, true, QStringLiteral("12")));  // short codes go too
    EXPECT_FALSE(canSubmitSignIn(true, true, QStringLiteral("123456")));
}

// The language becomes a path segment behind a root that already ends in a slash; null and blank
// both lead to "en".
TEST(AuthRulesTest, ForgotPasswordAddressPerLanguage) {
    const QString root = QStringLiteral("https://www.tovra.test/");
    EXPECT_EQ(forgotPasswordAddress(root, QStringLiteral("tr")),
              root + QStringLiteral("tr/auth/forgot-password"));
    EXPECT_EQ(forgotPasswordAddress(root, QStringLiteral("ru")),
              root + QStringLiteral("ru/auth/forgot-password"));
    EXPECT_EQ(forgotPasswordAddress(root, QStringLiteral("en")),
              root + QStringLiteral("en/auth/forgot-password"));
    EXPECT_EQ(forgotPasswordAddress(root, QString()), root + QStringLiteral("en/auth/forgot-password"));
    EXPECT_EQ(forgotPasswordAddress(root, QStringLiteral("  ")),
              root + QStringLiteral("en/auth/forgot-password"));
}

// A referral left in a hidden field is dropped, however valid it looks.
TEST(AuthRulesTest, ReferralIsSentTrimmedOnlyWhenShownAndNotBlank) {
    EXPECT_EQ(referralToSend(true, QStringLiteral("  ab12  ")),
              std::optional<QString>(QStringLiteral("ab12")));
    EXPECT_EQ(referralToSend(true, QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(referralToSend(false, QStringLiteral("ab12")), std::nullopt);
}

// A language without a badge of its own, such as "de", shows EN.
TEST(AuthRulesTest, AccountLanguageAndBadge) {
    EXPECT_EQ(accountLanguage(QStringLiteral("tr")), QStringLiteral("tr"));
    EXPECT_EQ(accountLanguage(QStringLiteral(" ")), QStringLiteral("en"));
    EXPECT_EQ(languageBadge(QStringLiteral("tr")), QStringLiteral("TR"));
    EXPECT_EQ(languageBadge(QStringLiteral("ru")), QStringLiteral("RU"));
    EXPECT_EQ(languageBadge(QStringLiteral("en")), QStringLiteral("EN"));
    EXPECT_EQ(languageBadge(QStringLiteral("de")), QStringLiteral("EN"));
}

}  // namespace
}  // namespace tovra::app
