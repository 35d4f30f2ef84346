// Reading the kernel's socket tables for the owner of a loopback listener.
#include <gtest/gtest.h>

#include "platform/listener_owner.hpp"

namespace {

using tovra::app::loopbackListenerOwners;

// 47654 is BA26 in hexadecimal.
const char* const kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:BA26 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 100 1\n"
    "   1: 00000000:BA26 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 101 1\n"
    "   2: 0200007F:BA26 00000000:0000 0A 00000000:00000000 00:00000000 00000000    77        0 102 1\n"
    "   3: 0100007F:BA26 0100007F:D431 01 00000000:00000000 00:00000000 00000000    55        0 103 1\n"
    "   4: 0100007F:BA27 00000000:0000 0A 00000000:00000000 00:00000000 00000000    66        0 104 1\n";
const char* const kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue "
    "tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000000000000:BA26 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000   65534        0 200 1\n"
    "   1: 0000000000000000FFFF00000100007F:BA26 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000   33        0 201 1\n"
    "   2: 00000000000000000000000001000000:BA26 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000   44        0 202 1\n";

TEST(ListenerOwner, FindsOnlyListenersThatLoopbackReaches) {
    // 127.0.0.2, an established connection and another port are not the listener of 127.0.0.1:47654.
    EXPECT_EQ(loopbackListenerOwners(kTcp, 47654), (std::vector<std::uint32_t>{0, 1000}));
    // IPv6: any address and the IPv4-mapped loopback reach it; ::1 does not.
    EXPECT_EQ(loopbackListenerOwners(kTcp6, 47654), (std::vector<std::uint32_t>{65534, 33}));
    EXPECT_TRUE(loopbackListenerOwners(kTcp, 1).empty());
    EXPECT_TRUE(loopbackListenerOwners("", 47654).empty());
    EXPECT_TRUE(loopbackListenerOwners("header\n garbage line\n 0: zz:BA26 x 0A\n", 47654).empty());
}

TEST(ListenerOwner, NoListenerIsUntrusted) {
    EXPECT_FALSE(tovra::app::systemListenerCheck()->trusted(1));  // nobody listens on port 1
}

}  // namespace
