// The account screen's rules as tables: the end date, the badge's capitals, the plan state, the
// bandwidth bar, the name and initials, and which address a web session opens.
#include "screens/account/account_rules.hpp"
#include "screens/account/web_session.hpp"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

namespace {

using namespace std::chrono;
using namespace tovra::app;

// Builds a UTC moment with no time zone involved; the time of day defaults to midnight. The date
// must be a real one, as nothing here checks it.
sys_seconds at(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// The row before the epoch guards the rounding. 1969-12-31 23:00 is -3600 seconds; rounding down
// gives day -1 and the right date, while cutting towards zero would give day 0 and 1970-01-01.
TEST(AccountRules, FormatDateIsTheUtcCalendarDatePadded) {
    struct Row {
        const char* name;
        sys_seconds moment;
        const char* text;
    };
    const Row rows[] = {
        {"padded month and day", at(2026, 3, 9, 12), "2026-03-09"},
        {"last second of a UTC day", at(2026, 12, 31, 23, 59, 59), "2026-12-31"},
        {"first second of a UTC day", at(2027, 1, 1), "2027-01-01"},
        {"year padded to four digits", at(987, 6, 5), "0987-06-05"},
        {"the epoch", sys_seconds{}, "1970-01-01"},
        {"before the epoch", at(1969, 12, 31, 23), "1969-12-31"},
    };
    for (const Row& row : rows) EXPECT_EQ(formatDate(row.moment).toStdString(), row.text) << row.name;
}

TEST(AccountRules, CapitalsIgnoreLanguageRules) {
    struct Row {
        const char* name;
        QString in;
        QString out;
    };
    const Row rows[] = {
        {"english", QStringLiteral("Active"), QStringLiteral("ACTIVE")},
        {"turkish i stays plain I", QStringLiteral("Aktif"), QStringLiteral("AKTIF")},
        {"turkish pasif", QStringLiteral("Pasif"), QStringLiteral("PASIF")},
        {"russian", QStringLiteral("Неактивна"), QStringLiteral("НЕАКТИВНА")},
    };
    // Under a Turkish locale, locale-aware upper-casing turns "i" into a dotted capital, so
    // "Aktif" would not come out as "AKTIF". Setting it as the default makes such a conversion
    // fail here.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    for (const Row& row : rows) EXPECT_EQ(capitals(row.in), row.out) << row.name;
    // The default locale belongs to the whole process, so it is set back to C for the tests that
    // run later.
    QLocale::setDefault(QLocale::c());
}

// The expiry itself is already outside the plan: one second before it counts as active, the same
// second does not. `now` is a parameter, so the edges can be hit exactly.
TEST(AccountRules, PlanActiveUntilItsExpiry) {
    const sys_seconds now = at(2026, 6, 1, 12);
    EXPECT_TRUE(planActive(std::nullopt, now)) << "no expiry";
    EXPECT_TRUE(planActive(now + seconds{1}, now)) << "a second to go";
    EXPECT_FALSE(planActive(now, now)) << "expiring now";
    EXPECT_FALSE(planActive(now - minutes{1}, now)) << "a minute ago";
}

TEST(AccountRules, Bandwidth) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Row {
        const char* name;
        std::int64_t used, total;
        bool unlimited;
        double ratio;
        bool high;
    };
    // A total of zero or less means unlimited, with an empty bar whatever was used. Otherwise the
    // ratio is used / total held between 0 and 1: 300 of 100 gives 3 and becomes 1.0, and -5 of
    // 100 becomes 0. `high` needs more than 0.8, so 80 of 100 stays low while 800001 of 1000000 is
    // high. The largest figures catch arithmetic that overflows before the division.
    const Row rows[] = {
        {"nothing known", 0, 0, true, 0.0, false},
        {"total 0 with use", 5000, 0, true, 0.0, false},
        {"negative total", 10, -1, true, 0.0, false},
        {"total 1", 0, 1, false, 0.0, false},
        {"half", 50, 100, false, 0.5, false},
        {"exactly 0.8 stays violet", 80, 100, false, 0.8, false},
        {"just above 0.8", 800001, 1000000, false, 0.800001, true},
        {"used above total is full", 300, 100, false, 1.0, true},
        {"negative used", -5, 100, false, 0.0, false},
        {"huge figures", kMax, kMax, false, 1.0, true},
    };
    for (const Row& row : rows) {
        const Bandwidth b = bandwidthFor(row.used, row.total);
        EXPECT_EQ(b.unlimited, row.unlimited) << row.name;
        EXPECT_DOUBLE_EQ(b.ratio, row.ratio) << row.name;
        EXPECT_EQ(b.high, row.high) << row.name;
    }
}

// Keeps a missing name (nullopt) apart from a blank one, as the two reach the fallback by
// different routes.
User user(const QString& email, std::optional<QString> fullName) {
    User u;
    u.id = QStringLiteral("1");
    u.email = email;
    u.fullName = std::move(fullName);
    return u;
}

TEST(AccountRules, NameAndInitials) {
    const User named = user(QStringLiteral("ada@example.com"), QStringLiteral("Ada King Lovelace"));
    const User blank = user(QStringLiteral("bob@example.com"), QStringLiteral("   "));
    const User unnamed = user(QStringLiteral("cem@example.com"), std::nullopt);
    struct Row {
        const char* name;
        std::optional<User> user;
        QString line;
        QString initials;
    };
    // Initials come from the first and last word, so "Ada King Lovelace" gives "AL" and skips the
    // middle. A name of spaces counts as no name: the e-mail is shown and its first letter, raised
    // to a capital, is the initial. Without a user the line is empty and the initial is "?".
    const Row rows[] = {
        {"full name", named, QStringLiteral("Ada King Lovelace"), QStringLiteral("AL")},
        {"blank name falls back to the e-mail", blank, QStringLiteral("bob@example.com"),
         QStringLiteral("B")},
        {"no name", unnamed, QStringLiteral("cem@example.com"), QStringLiteral("C")},
        {"no user", std::nullopt, QString(), QStringLiteral("?")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(displayName(row.user), row.line) << row.name;
        EXPECT_EQ(avatarInitials(row.user), row.initials) << row.name;
    }
}

TEST(AccountRules, WebSessionOpensOnlyHttpLinksElseTheRoot) {
    const QString root = QStringLiteral("https://www.tovra.example/");
    struct Row {
        const char* name;
        std::optional<QString> session;
        QString opened;
    };
    // Only http and https addresses pass; a scheme that is merely well formed does not. An empty
    // string is a present value and differs from nullopt, but both lead to the root, as does a
    // relative path, which has no scheme.
    const Row rows[] = {
        {"https link", QStringLiteral("https://www.tovra.example/s/1"),
         QStringLiteral("https://www.tovra.example/s/1")},
        {"http link", QStringLiteral("http://127.0.0.1:8787/s/1"),
         QStringLiteral("http://127.0.0.1:8787/s/1")},
        {"none", std::nullopt, root},
        {"empty", QString(), root},
        {"file address", QStringLiteral("file:///etc/passwd"), root},
        {"script", QStringLiteral("javascript:alert(1)"), root},
        {"custom scheme", QStringLiteral("ms-settings:network"), root},
        {"relative", QStringLiteral("/web/session/1"), root},
    };
    for (const Row& row : rows) EXPECT_EQ(webSessionTarget(row.session, root), row.opened) << row.name;
}

}  // namespace
