// The controller's server list through the real subscription loader, against the reference
// backend on loopback.
#include "tunnel/loader_subscription_source.hpp"

#include "api_fixture.hpp"
#include "scripted_engine.hpp"
#include "settings/settings_store.hpp"
#include "subscription/subscription_loader.hpp"
#include "tunnel/connection_controller.hpp"

#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace tovra;
using app::ConnectionController;
using app::ServerEntryPtr;
using devbackend::CannedReply;
using test::run;

namespace {

// Keeps the list's order, so a comparison also checks the order of the servers.
std::vector<std::string> namesOf(const std::vector<ServerEntryPtr>& servers) {
    std::vector<std::string> names;
    for (const auto& entry : servers) names.push_back(entry->name);
    return names;
}

// A load runs from the controller through the source and the loader to the backend on loopback.
// The controller is built on objects declared above it, and since members are destroyed in reverse
// order it goes first.
class LoaderSubscriptionSourceTest : public test::ApiFixture {
protected:
    QTemporaryDir dir;
    std::unique_ptr<app::SettingsStore> settings;
    std::unique_ptr<app::SubscriptionLoader> loader;
    std::unique_ptr<app::LoaderSubscriptionSource> source;
    test::ScriptedEngine engine;  // the controller only loads here; no tunnel is asked for
    std::unique_ptr<ConnectionController> controller;

    // The base goes first because the loader is built from its http, client and identity. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        ApiFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<app::SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
        loader = std::make_unique<app::SubscriptionLoader>(http, *client, *identity, *settings);
        source = std::make_unique<app::LoaderSubscriptionSource>(*loader);
        controller = std::make_unique<ConnectionController>(engine, source.get(), nullptr);
        backend.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
        signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    }
};

TEST_F(LoaderSubscriptionSourceTest, LoadsServersAndUsageAndKeepsThemWhenALaterLoadFails) {
    run(controller->loadServers());
    EXPECT_EQ(controller->errorCode(), QString());
    EXPECT_EQ(namesOf(controller->servers()),
              (std::vector<std::string>{"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Frankfurt",
                                        "\xF0\x9F\x87\xB3\xF0\x9F\x87\xB1 Amsterdam",
                                        "\xF0\x9F\x87\xB9\xF0\x9F\x87\xB7 Istanbul"}));
    ASSERT_TRUE(controller->subscriptionInfo().has_value());
    EXPECT_EQ(controller->subscriptionInfo()->used, 1073741824);
    // This figure is beyond 32 bits, so it would not survive a narrower field on the way.
    EXPECT_EQ(controller->subscriptionInfo()->total, 10737418240);
    EXPECT_EQ(controller->subscriptionInfo()->title.value_or(""), "Tovra Demo");
    EXPECT_FALSE(backend.requestsTo(QStringLiteral("sub")).isEmpty());

    // The entries are shared pointers, so the comparisons below ask for the very same objects and
    // not for equal copies from a new list.
    const std::vector<ServerEntryPtr> before = controller->servers();
    const ServerEntryPtr selected = controller->selectedServer();
    // Two null selections would compare equal later and prove nothing.
    ASSERT_NE(selected, nullptr);

    // A failing download, then a backend that no longer knows a subscription for the account:
    // each leaves the list, its selection and figures as they were and records its own code.
    struct Failure {
        const char* name;
        std::function<void()> arrange;
        const char* code;
    };
    // The rows build on each other. The queued 500 has to be used up by the first load, as the
    // last load of the test would otherwise meet it.
    const Failure failures[] = {
        {"download fails",
         [this] {
             backend.queueReply(QStringLiteral("sub"), CannedReply{500, "oops", "text/plain"});
         },
         "http_500"},
        {"no subscription",
         [this] { backend.account(QStringLiteral("ada@example.com"))->hasSubscription = false; },
         "no_subscription"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.arrange();
        run(controller->loadServers());
        // The second row expects its own code although the first left http_500 behind, so a newer
        // failure replaces the older one.
        EXPECT_EQ(controller->errorCode(), QString::fromLatin1(failure.code));
        EXPECT_EQ(controller->servers(), before);
        EXPECT_EQ(controller->selectedServer(), selected);
        ASSERT_TRUE(controller->subscriptionInfo().has_value());
        EXPECT_EQ(controller->subscriptionInfo()->used, 1073741824);
    }

    // Once the backend answers again, a load clears the code.
    backend.account(QStringLiteral("ada@example.com"))->hasSubscription = true;
    run(controller->loadServers());
    EXPECT_EQ(controller->errorCode(), QString());
    EXPECT_EQ(controller->servers().size(), 3u);
}

}  // namespace
