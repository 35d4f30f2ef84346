/*
 * Tells from the environment variable CI and from the file's execute permission whether a
 * prerequisite is missing and whether that should fail a test.
 */
#include "prerequisite.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace tovra::test {

bool runningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

std::string programMissing(const std::string& what, const std::string& path) {
    if (path.empty()) return what + " was not built";
    if (::access(path.c_str(), X_OK) != 0) return what + " is missing: " + path;
    return {};
}

}  // namespace tovra::test
