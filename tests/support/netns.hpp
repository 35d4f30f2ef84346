#pragma once

#include <string>

#include "prerequisite.hpp"

namespace tovra::test {

// Moves the calling process into a private network namespace with its loopback up, so that the
// service's fixed port and the tunnel adapter touch nothing on the machine. Must run before any
// thread starts (netns_main.cpp does it first thing for the tests; benchmarks at the top of
// main). Returns an empty text on success, else why it could not.
std::string enterPrivateNetwork();

// Why the process has no private network namespace, or empty when it has one.
const std::string& netnsFailure();

}  // namespace tovra::test

// In a test body or SetUp: fails with CI=true, skips elsewhere, when there is no namespace.
#define TOVRA_REQUIRE_NETNS()                           \
    TOVRA_REQUIRE(::tovra::test::netnsFailure().empty() \
                      ? std::string()                   \
                      : "no private network namespace: " + ::tovra::test::netnsFailure())
