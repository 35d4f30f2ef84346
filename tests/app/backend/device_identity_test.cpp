/*
 * Checks how DeviceIdentity creates, stores and reuses its identifier, and how that identifier and
 * the device's details appear in request headers and body fields. make() gives it a slowed store
 * read, a store write and fixed device information. The store belongs to the fixture and outlives
 * each identity, so a second identity in one test stands for a second run of the app. The read
 * counter and the store's log show how often storage was used, and the last test follows the
 * fallback values into a real sign-in request.
 */
#include "api_fixture.hpp"

#include <QCoro/QCoroTimer>
#include <QRegularExpression>

using namespace tovra;
using app::DeviceIdentity;
using test::run;

namespace {

const QRegularExpression kHwid(QStringLiteral("^[0-9a-f]{40}$"));

class DeviceIdentityTest : public ::testing::Test {
protected:
    test::MemorySecureStore store;
    // Counted when a read starts, before its delay, so overlapping reads would show up as 2.
    int reads = 0;

    void SetUp() override { test::qtApp(); }

    // A store read that takes a little while, so that callers can overlap.
    DeviceIdentity make(std::optional<app::DeviceInfo> device = test::testDevice()) {
        return DeviceIdentity(
            [this]() -> QCoro::Task<std::optional<QString>> {
                ++reads;
                // The pause keeps the first read pending while a second caller arrives; without it
                // the read might finish first and nothing would overlap.
                co_await QCoro::sleepFor(std::chrono::milliseconds(30));
                co_return co_await store.read(QStringLiteral("hwid"));
            },
            [this](QString value) { return store.write(QStringLiteral("hwid"), value); },
            std::make_unique<test::FixedDeviceInfo>(std::move(device)));
    }
};

TEST_F(DeviceIdentityTest, NewIdentifierIsStoredAndReusedAcrossRuns) {
    QString first;
    {
        DeviceIdentity identity = make();
        first = run(identity.hwid());
        EXPECT_TRUE(kHwid.match(first).hasMatch()) << first.toStdString();
        EXPECT_EQ(store.entries.value(QStringLiteral("hwid")), first);
        EXPECT_EQ(run(identity.hwid()), first);
        // The second call was answered from memory, as the count did not move.
        EXPECT_EQ(reads, 1);
    }
    DeviceIdentity nextRun = make();
    EXPECT_EQ(run(nextRun.hwid()), first);
    // An empty stored value counts as none.
    store.entries.insert(QStringLiteral("hwid"), QString());
    DeviceIdentity afterWipe = make();
    const QString fresh = run(afterWipe.hwid());
    EXPECT_TRUE(kHwid.match(fresh).hasMatch());
    // Once the stored value is empty the old identifier is gone for good: the new one differs
    // although make() was called the same way.
    EXPECT_NE(fresh, first);
}

TEST_F(DeviceIdentityTest, ConcurrentFirstCallersShareOneDerivation) {
    DeviceIdentity identity = make();
    // A QCoro task starts running when it is created, so both calls are already under way before
    // run() waits for the first.
    auto a = identity.hwid();
    auto b = identity.hwid();
    const QString first = run(std::move(a));
    EXPECT_EQ(run(std::move(b)), first);
    EXPECT_EQ(reads, 1);
    // Two writes here would mean that each caller had made an identifier of its own and one had
    // replaced the other's.
    EXPECT_EQ(store.log.count(QStringLiteral("write:hwid")), 1);
}

TEST_F(DeviceIdentityTest, UnreachableStoreStillGivesAnIdentifier) {
    store.unreachable = true;
    DeviceIdentity identity = make();
    const QString id = run(identity.hwid());
    EXPECT_TRUE(kHwid.match(id).hasMatch());
    // The store cannot supply the second answer, so the identity has to hold on to the first one
    // itself.
    EXPECT_EQ(run(identity.hwid()), id);
}

TEST_F(DeviceIdentityTest, HeadersAndFieldsWithAndWithoutDeviceInformation) {
    struct Case {
        const char* name;
        std::optional<app::DeviceInfo> device;
        const char* os;
        const char* version;
        const char* model;
        const char* platform;
        const char* deviceOs;
    };
    // The body's device_os is the system name, a blank and the version: "Linux" and "12" give
    // "Linux 12", and an empty version leaves "Linux " with its blank. With no device information
    // at all it is empty, while the x-device-os header says "Unknown".
    const Case cases[] = {
        {"readable", test::testDevice(), "Linux", "12", "desk.example.lan", "linux", "Linux 12"},
        {"no version",
         app::DeviceInfo{QStringLiteral("Unknown"), QStringLiteral("Linux"), QStringLiteral("linux"),
                         QString()},
         "Linux", "", "Unknown", "linux", "Linux "},
        {"unreadable", std::nullopt, "Unknown", "", "Unknown", "unknown", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceIdentity identity = make(c.device);
        const QString id = run(identity.hwid());
        const auto headers = run(identity.identifyingHeaders());
        const DeviceIdentity::Headers want = {{"User-Agent", "TovraVPN/1.0.0"},
                                              {"x-hwid", id.toUtf8()},
                                              {"x-device-os", c.os},
                                              {"x-ver-os", c.version},
                                              {"x-device-model", c.model}};
        EXPECT_EQ(headers, want);
        const auto fields = run(identity.deviceFields());
        // ordered_json keeps insertion order, so comparing the dumped text checks the order of the
        // fields as well as their values.
        EXPECT_EQ(fields.dump(), nlohmann::ordered_json({{"hwid", id.toStdString()},
                                                         {"device_model", c.model},
                                                         {"device_platform", c.platform},
                                                         {"device_os", c.deviceOs}})
                                     .dump());
    }
}

// This reads the machine the test runs on, so it passes on Linux only and can check the computer
// name for no more than being present.
TEST(SystemDeviceInfoTest, LinuxValues) {
    const auto info = app::makeSystemDeviceInfo()->read();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->osName, QStringLiteral("Linux"));
    EXPECT_EQ(info->platform, QStringLiteral("linux"));
    EXPECT_FALSE(info->computerName.isEmpty());
    EXPECT_NE(info->osVersion, QStringLiteral("unknown"));
}

// Unreadable device information reaches the sign-in body as the fallback values.
class UnreadableDeviceLoginTest : public test::ApiFixture {};

TEST_F(UnreadableDeviceLoginTest, LoginBodyCarriesFallbacks) {
    makeClient(std::nullopt);
    backend.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    // last() needs a non-empty list, so the sign-in must have reached the backend by now.
    const auto body = backend.requestsTo(QStringLiteral("auth/login")).last().json();
    EXPECT_EQ(body["device_platform"], "unknown");
    EXPECT_EQ(body["device_model"], "Unknown");
    EXPECT_EQ(body["device_os"], "");
    // The identifier does not depend on readable device information: it is still created, stored
    // and sent.
    EXPECT_EQ(body["hwid"], store.entries.value(QStringLiteral("hwid")).toStdString());
}

}  // namespace
