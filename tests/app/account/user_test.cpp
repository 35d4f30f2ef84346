/*
 * Checks how a user is read from the backend's JSON and how the initials are derived from the name
 * or email. The parsing test goes from a minimal object to a full one and then to rejected input,
 * while the initials test fills a User by hand and needs no JSON.
 */
#include "account/user.hpp"

#include <gtest/gtest.h>

using tovra::app::User;
using Json = nlohmann::ordered_json;

namespace {

TEST(UserTest, DefaultsAndRequiredFields) {
    const auto user = User::fromJson(Json::parse(R"({"id":"u1","email":"a@b.c"})"));
    ASSERT_TRUE(user.has_value());
    // Only id and email are required. A missing locale becomes "tr", missing flags become false,
    // and missing texts stay unset.
    EXPECT_EQ(user->locale, QStringLiteral("tr"));
    EXPECT_FALSE(user->fullName.has_value());
    EXPECT_FALSE(user->avatarUrl.has_value());
    EXPECT_FALSE(user->isEmailVerified);
    EXPECT_FALSE(user->totpEnabled);
    EXPECT_EQ(user->toString(), QStringLiteral("User(id: u1, email: a@b.c)"));

    const auto full = User::fromJson(Json::parse(
        R"({"id":"u2","email":"x@y.z","full_name":"X","avatar_url":"https://a/b.png","locale":"ru",
            "is_email_verified":true,"totp_enabled":true})"));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->locale, QStringLiteral("ru"));
    EXPECT_TRUE(full->isEmailVerified);
    EXPECT_TRUE(full->totpEnabled);
    EXPECT_EQ(full->avatarUrl, QStringLiteral("https://a/b.png"));

    // Nothing is converted or filled in for the required fields: the number 7 is not taken as the
    // id "7", and a null email counts as no email.
    for (const char* invalid : {R"({"email":"a@b.c"})", R"({"id":7,"email":"a@b.c"})", R"({"id":"u1"})",
                                R"({"id":"u1","email":null})", R"([1])"}) {
        EXPECT_FALSE(User::fromJson(Json::parse(invalid)).has_value()) << invalid;
    }
}

TEST(UserTest, Initials) {
    struct Case {
        const char* fullName;  // nullptr: none
        const char* email;
        const char* initials;
    };
    const Case cases[] = {
        {"Ada Lovelace", "a@b.c", "AL"},
        {"ada  king  lovelace", "a@b.c", "AL"},  // first and last of three, double spaces
        {"  ada\tlovelace  ", "a@b.c", "AL"},
        {"ada", "x@b.c", "A"},
        {nullptr, "  zed@b.c", "Z"},
        {"   ", "zed@b.c", "Z"},
        {nullptr, "   ", "?"},
        {"çağla öz", "a@b.c", "ÇÖ"},
        {"юлия", "a@b.c", "Ю"},
    };
    // The name is split at whitespace, so "ada  king  lovelace" gives three words, of which the
    // first and last make "AL". A missing or blank name falls back to the trimmed email, and "?"
    // remains when that is blank too.
    for (const Case& c : cases) {
        User user;
        user.email = QString::fromUtf8(c.email);
        if (c.fullName) user.fullName = QString::fromUtf8(c.fullName);
        EXPECT_EQ(user.initials(), QString::fromUtf8(c.initials)) << (c.fullName ? c.fullName : "(none)");
    }
}

}  // namespace
