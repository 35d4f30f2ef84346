#pragma once

#include <string>

#include "netns.hpp"

namespace tovra::test {

// True when the environment says CI=true: there a missing prerequisite fails the test.
bool runningInCi();

// Why the program at `path` cannot be run, or empty when it can. `what` names it in the reason;
// an empty path means it was not built.
std::string programMissing(const std::string& what, const std::string& path);

}  // namespace tovra::test

// In a test body or SetUp: when `why` is not empty, the test fails with CI=true and is skipped
// elsewhere, giving the reason either way. Outside CI a machine without root or namespaces can
// still run the rest; in CI nothing passes by not running.
#define TOVRA_REQUIRE(why)                                             \
    do {                                                               \
        const std::string tovraMissing_ = (why);                       \
        if (!tovraMissing_.empty()) {                                  \
            if (::tovra::test::runningInCi()) FAIL() << tovraMissing_; \
            GTEST_SKIP() << tovraMissing_;                             \
        }                                                              \
    } while (0)

// In a test body or SetUp: fails with CI=true, skips elsewhere, when there is no namespace.
#define TOVRA_REQUIRE_NETNS()                           \
    TOVRA_REQUIRE(::tovra::test::netnsFailure().empty() \
                      ? std::string()                   \
                      : "no private network namespace: " + ::tovra::test::netnsFailure())
