/*
 * Checks which screen the application shows, from the requested path and three inputs: ready,
 * splash time over, signed in. The rule redirectFor and the tab helpers are tested as plain
 * functions, then AppRouter is driven through its setters. The router applies its rule again after
 * a change of input or path and follows redirects until the rule returns nothing or the limit is
 * reached. The last test swaps in its own rules to reach that limit.
 */
#include "shell/app_router.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tovra::app {
namespace {

struct RedirectCase {
    const char* name;
    bool ready;
    bool splashElapsed;
    bool signedIn;
    const char* path;
    const char* expected;  // nullptr: stay
};

// The conditions rank in this order. Until ready and splashElapsed are both true, paths lead to
// the splash whatever signedIn says: "/login" with ready but no elapsed time gives "/splash".
// After that, signed out allows only sign-in and sign-up, and signed in leaves the splash and
// those two for home.
const RedirectCase kRedirects[] = {
    {"not ready keeps the splash", false, true, true, "/splash", nullptr},
    {"not ready sends home to the splash", false, true, true, "/home", "/splash"},
    {"splash time not over sends sign-in to the splash", true, false, false, "/login", "/splash"},
    {"neither ready nor elapsed", false, false, false, "/servers", "/splash"},
    {"signed out on the splash goes to sign-in", true, true, false, "/splash", "/login"},
    {"signed out stays on sign-in", true, true, false, "/login", nullptr},
    {"signed out stays on sign-up", true, true, false, "/register", nullptr},
    {"signed out on a tab goes to sign-in", true, true, false, "/servers", "/login"},
    {"signed out on an unknown path goes to sign-in", true, true, false, "/nowhere", "/login"},
    {"signed in on the splash goes home", true, true, true, "/splash", "/home"},
    {"signed in on sign-in goes home", true, true, true, "/login", "/home"},
    {"signed in on sign-up goes home", true, true, true, "/register", "/home"},
    {"signed in stays on a tab", true, true, true, "/servers", nullptr},
    {"signed in stays on an unknown path", true, true, true, "/nowhere", nullptr},
};

TEST(AppRouterTest, RedirectRuleTable) {
    for (const auto& c : kRedirects) {
        SCOPED_TRACE(c.name);
        const auto next = redirectFor(QString::fromLatin1(c.path), c.ready, c.splashElapsed, c.signedIn);
        if (c.expected) {
            // Must stop the test here, because the next line dereferences the optional.
            ASSERT_TRUE(next.has_value());
            EXPECT_EQ(next->toStdString(), c.expected);
        } else {
            // GoogleTest evaluates the streamed text only when the check fails, and then next does
            // hold a value.
            EXPECT_FALSE(next.has_value()) << next->toStdString();
        }
    }
}

TEST(AppRouterTest, SelectedTabPerPath) {
    // A path below a tab selects that tab, so "/servers/extra" gives 1. Paths that belong to no
    // tab give 0.
    const std::pair<const char*, int> cases[] = {
        {"/home", 0},          {"/servers", 1}, {"/account", 2}, {"/settings", 3},
        {"/servers/extra", 1}, {"/splash", 0},  {"/login", 0},   {"", 0},
    };
    for (const auto& [path, index] : cases) EXPECT_EQ(tabIndexFor(QString::fromLatin1(path)), index) << path;
    EXPECT_EQ(tabPath(1).toStdString(), "/servers");
    // An index past the last tab falls back to home.
    EXPECT_EQ(tabPath(9).toStdString(), "/home");
}

TEST(AppRouterTest, FollowsItsInputsThroughStartUp) {
    // Braces are needed: with parentheses this line would declare a function instead of a router.
    AppRouter router{QString()};
    int changes = 0;
    QObject::connect(&router, &AppRouter::locationChanged, [&] { ++changes; });
    router.navigateTo(QStringLiteral("/home"));
    EXPECT_EQ(router.location().toStdString(), "/splash");
    EXPECT_EQ(router.routeKind(), AppRouter::RouteKind::Splash);

    router.setReady(true);  // the decision is made, but the splash time is not over
    EXPECT_EQ(router.location().toStdString(), "/splash");
    // Set before the splash time ends, so the router goes straight home. In the other order it
    // would stop at "/login" on the way.
    router.setSignedIn(true);
    router.setSplashElapsed(true);
    EXPECT_EQ(router.location().toStdString(), "/home");
    EXPECT_EQ(router.routeKind(), AppRouter::RouteKind::Tab);

    router.selectTab(1);
    EXPECT_EQ(router.location().toStdString(), "/servers");
    EXPECT_EQ(router.selectedTab(), 1);

    router.setSignedIn(false);  // signed out anywhere: the next evaluation moves to sign-in
    EXPECT_EQ(router.location().toStdString(), "/login");
    router.navigateTo(QStringLiteral("/register"));
    EXPECT_EQ(router.routeKind(), AppRouter::RouteKind::SignUp);
    // Only some notification is required; the exact number is left open.
    EXPECT_GT(changes, 0);
}

TEST(AppRouterTest, UnknownPathShowsNotFound) {
    AppRouter router{QString()};
    router.setReady(true);
    router.setSplashElapsed(true);
    // Signed out, the rule would send "/nowhere" to "/login", and the not-found view would never
    // be reached.
    router.setSignedIn(true);
    router.navigateTo(QStringLiteral("/nowhere"));
    EXPECT_EQ(router.routeKind(), AppRouter::RouteKind::NotFound);
    // An unknown path is no navigation error; the message is for redirects that do not settle.
    EXPECT_TRUE(router.navigationError().isEmpty());
}

TEST(AppRouterTest, RunawayRedirectsStopAfterFiveAndReportAnError) {
    AppRouter router{QString()};
    int asked = 0;
    // A rule that never settles: a -> b -> a -> ...
    router.setRule([&](const QString& path) -> std::optional<QString> {
        ++asked;
        return path == QLatin1String("/a") ? QStringLiteral("/b") : QStringLiteral("/a");
    });
    router.navigateTo(QStringLiteral("/a"));
    // With a limit of five, the rule is asked six times: five answers are followed and the sixth,
    // again a redirect, ends the run. The counter starts before setRule, so setting a rule must
    // not ask it.
    EXPECT_EQ(asked, AppRouter::kMaxRedirects + 1);
    EXPECT_FALSE(router.navigationError().isEmpty());
    EXPECT_EQ(router.routeKind(), AppRouter::RouteKind::NotFound);

    // Five redirects in a row are still fine.
    int hops = 0;
    router.setRule([&](const QString&) -> std::optional<QString> {
        // Here the sixth question gets no redirect: "/start" leads through "/hop1" to "/hop5" and
        // stays there.
        if (hops == AppRouter::kMaxRedirects) return std::nullopt;
        return QStringLiteral("/hop%1").arg(++hops);
    });
    router.navigateTo(QStringLiteral("/start"));
    // The same router held an error from the loop above, so this also shows that a good navigation
    // clears it.
    EXPECT_TRUE(router.navigationError().isEmpty());
    EXPECT_EQ(router.location().toStdString(), "/hop5");
}

}  // namespace
}  // namespace tovra::app
