// The subscription's response headers: usage figures, header texts and strict base64.
#include <gtest/gtest.h>
#include <QByteArray>

#include "subscription/strict_base64.hpp"
#include "subscription/subscription_exception.hpp"
#include "subscription/subscription_user_info.hpp"

namespace tovra::app {
namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

// Passes the usage header alone, so whatever the result holds comes from this one value or from
// the defaults.
SubscriptionInfo infoFor(const char* userInfo) {
    return parseUserInfo({{"subscription-userinfo", userInfo}});
}

TEST(SubscriptionUserInfo, Figures) {
    struct Case {
        const char* value;
        std::int64_t used;
        std::int64_t total;
        std::optional<std::int64_t> expiry;
    };
    // Only the download figure counts as used: upload=100 with download=2000 gives 2000, not 2100.
    // Keys match exactly, so "Download=99" does not replace " download = +42 ", whose spaces and
    // plus sign are accepted. An expiry of 0 or below means none, whereas a negative total is kept
    // as it is.
    const Case cases[] = {
        {"upload=100; download=2000; total=10000; expire=0", 2000, 10000, std::nullopt},
        {"upload=100;download=2000;total=10000;expire=1767225600", 2000, 10000, 1767225600},
        {"download=5; download=7", 7, 0, std::nullopt},                    // a later piece wins
        {"expire=1767225600; expire=-1", 0, 0, std::nullopt},              // also for expire
        {"download; total==3; expire=1=2; upload=1", 0, 0, std::nullopt},  // no "=" or two: skipped
        {"download=many; total=12.5; expire=0x10", 0, 0, std::nullopt},    // not integers: 0
        {" download = +42 ;total=-3; Download=99; color=7", 42, -3, std::nullopt},
        {"download=99999999999999999999", 0, 0, std::nullopt},  // beyond 64 bits: not an integer
        {"expire=8640000000000", 0, 0, 8640000000000},
        {"", 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const SubscriptionInfo info = infoFor(c.value);
        EXPECT_EQ(info.used, c.used) << c.value;
        EXPECT_EQ(info.total, c.total) << c.value;
        if (c.expiry) {
            EXPECT_EQ(info.expiry, sys_seconds(seconds(*c.expiry))) << c.value;
        } else {
            EXPECT_FALSE(info.expiry) << c.value;
        }
    }
}

TEST(SubscriptionUserInfo, ExpiryBeyondTheTimeRangeFails) {
    try {
        // One second more than the largest expiry accepted in Figures, 8640000000000, so the limit
        // itself is still valid. A number past it throws, unlike text that is no 64-bit integer,
        // which only counts as 0.
        infoFor("download=1; expire=8640000000001");
        // Reached only when nothing was thrown; without it a call that wrongly succeeds would let
        // the test pass.
        FAIL() << "no failure";
    } catch (const SubscriptionException& e) {
        EXPECT_TRUE(e.code().starts_with("parse_error: ")) << e.code();
        EXPECT_EQ(e.what(), "SubscriptionException: " + e.code());
    }
}

TEST(SubscriptionUserInfo, HeadersByAnyCaseAndAbsent) {
    // With no headers at all the figures are zero and the texts are absent, not empty.
    const SubscriptionInfo none = parseUserInfo({});
    EXPECT_EQ(none.used, 0);
    EXPECT_FALSE(none.title);
    EXPECT_FALSE(none.announce);

    const SubscriptionInfo info = parseUserInfo({{"Subscription-UserInfo", "download=3"},
                                                 {"PROFILE-TITLE", "base64:0JzQvtGPINC/0L7QtNC/0LjRgdC60LA="},
                                                 {"Announce", "Maintenance tonight"}});
    EXPECT_EQ(info.used, 3);
    EXPECT_EQ(info.title, "Моя подписка");
    EXPECT_EQ(info.announce, "Maintenance tonight");

    // A raw UTF-8 title is taken as UTF-8; bytes that are not UTF-8 read as Latin-1.
    EXPECT_EQ(parseUserInfo({{"profile-title", "Abonelik \xC3\xBC"}}).title, "Abonelik \xC3\xBC");
    EXPECT_EQ(parseUserInfo({{"profile-title", "Abonelik \xFC"}}).title, "Abonelik \xC3\xBC");
}

TEST(SubscriptionUserInfo, HeaderText) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // Text that cannot be decoded comes back whole, prefix included, so the user sees what the
    // server sent. A bare "base64:" is valid and gives an empty text. "//79" decodes to the bytes
    // FF FE FD, none of which can occur in UTF-8.
    const Case cases[] = {
        {"base64:8J+HqfCfh6ogVG92cmE=", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Tovra"},
        {"base64:8J-HqfCfh6ogVG92cmE=", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Tovra"},  // URL-safe letters
        {"base64:8J+HqfCfh6ogVG92cmE", "base64:8J+HqfCfh6ogVG92cmE"},               // padding missing
        {"base64:8J+HqfCfh6ogVG92 cmE=", "base64:8J+HqfCfh6ogVG92 cmE="},           // a space inside
        {"base64:!!!!", "base64:!!!!"},
        {"base64://79", "base64://79"},  // decodes, but to bytes that are not UTF-8
        {"base64:", ""},
        {"Base64:VG92cmE=", "Base64:VG92cmE="},  // the prefix is exact
        {"My plan", "My plan"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeHeaderText(c.value), c.expected) << c.value;
}

TEST(StrictBase64, Rules) {
    struct Case {
        const char* text;
        // Lets CR and LF through, and no other white space: a space or a tab is refused even when
        // this is set.
        bool lineBreaks;
        // No value means the text must be refused. That differs from "", the valid result of
        // decoding an empty text.
        std::optional<const char*> decoded;
    };
    // The length with padding must be a multiple of four, and padding may stand only at the end,
    // so "YQ==" gives "a" while "YQ" and "YQ==YWJj" fail. Both alphabets are read: "-_-_" and
    // "+/+/" are the same four values, 62 63 62 63, and give FB FF BF.
    const Case cases[] = {
        {"YWJj", false, "abc"},
        {"YWI=", false, "ab"},
        {"YQ==", false, "a"},
        {"YQ", false, std::nullopt},
        {"YQ=", false, std::nullopt},
        {"YQ===", false, std::nullopt},
        {"Y===", false, std::nullopt},
        {"YQ==YWJj", false, std::nullopt},
        {"YW\nJj", false, std::nullopt},
        {"YW\r\nJj\n", true, "abc"},
        {"YW Jj", true, std::nullopt},
        {"YW\tJj", true, std::nullopt},
        {"-_-_", false, "\xFB\xFF\xBF"},
        {"+/+/", false, "\xFB\xFF\xBF"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const auto got = decodeStrictBase64(c.text, c.lineBreaks);
        if (c.decoded) {
            // Stops the test here on a refusal, because the next line dereferences the result.
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, QByteArray(*c.decoded)) << c.text;
        } else {
            EXPECT_FALSE(got) << c.text;
        }
    }
}

}  // namespace
}  // namespace tovra::app
