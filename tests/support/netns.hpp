#pragma once

#include <string>

namespace tovra::test {

// Moves the calling process into a private network namespace with its loopback up.
// Must run before any thread starts (netns_main.cpp does it first thing). Returns an empty
// text on success, else why it could not.
std::string enterPrivateNetwork();

// Why the process has no private network namespace, or empty when it has one.
const std::string& netnsFailure();

// In a test body: fails with CI=true, skips elsewhere, when there is no namespace.
#define TOVRA_REQUIRE_NETNS()                                                              \
    do {                                                                                   \
        if (!::tovra::test::netnsFailure().empty()) {                                      \
            if (::tovra::test::runningInCi())                                              \
                FAIL() << "no private network namespace: " << ::tovra::test::netnsFailure(); \
            GTEST_SKIP() << "no private network namespace: " << ::tovra::test::netnsFailure(); \
        }                                                                                  \
    } while (0)

bool runningInCi();

}  // namespace tovra::test
