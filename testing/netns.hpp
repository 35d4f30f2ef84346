#pragma once

#include <string>

namespace tovra::test {

// Moves the calling process into a private network namespace with its loopback up, so that the
// service's fixed port and the tunnel adapter touch nothing on the machine. Must run before any
// thread starts (tests/support/netns_main.cpp does it first thing for the tests; benchmarks at the top of
// main). Returns an empty text on success, else why it could not.
std::string enterPrivateNetwork();

// Why the process has no private network namespace, or empty when it has one.
const std::string& netnsFailure();

}  // namespace tovra::test
