// The adapter watch against real interface changes, in the private network namespace the test
// binary runs in, where nothing else changes an interface.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "netns.hpp"
#include "platform/adapter_watch.hpp"
#include "platform/adapters.hpp"
#include "prerequisite.hpp"

namespace {

using namespace std::chrono_literals;
using tovra::service::platform::findTunAdapter;
using tovra::service::platform::watchAdapters;

// Far longer than a notification takes; only reached when the watch misses the change.
constexpr auto kLimit = 10s;

// Takes every pending notification; false when they never stop coming, as from a watch that
// wakes for nothing.
bool settle(tovra::service::platform::AdapterWatch& watch) {
    for (int i = 0; i < 50; ++i)
        if (!watch.waitForChange(100ms)) return true;
    return false;
}

class AdapterWatchTest : public ::testing::Test {
protected:
    void SetUp() override { TOVRA_REQUIRE_NETNS(); }
    void TearDown() override { std::system("ip link del TovraVPN 2>/dev/null"); }
};

TEST_F(AdapterWatchTest, WakesForEachStepOfTheTunnelAdapterAndForNothingElse) {
    const auto watch = watchAdapters();
    ASSERT_NE(watch, nullptr);
    // The loopback just brought up may still report its state.
    ASSERT_TRUE(settle(*watch));

    // Each step is made between two waits: a change that comes before the wait is not missed.
    struct Step {
        const char* name;
        const char* command;
        bool adapterAfter;
    };
    const Step steps[] = {
        {"link created", "ip tuntap add dev TovraVPN mode tun", false},
        {"tunnel address added", "ip addr add 172.19.0.1/30 dev TovraVPN", true},
        {"link up", "ip link set TovraVPN up", true},
        {"link deleted", "ip link del TovraVPN", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(std::system(step.command), 0);
        EXPECT_TRUE(watch->waitForChange(kLimit));
        EXPECT_EQ(findTunAdapter() != 0, step.adapterAfter);
        ASSERT_TRUE(settle(*watch));
    }
}

}  // namespace
