#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tovra::service {

// Outcome of accepting a START body: either a reply code ("ERR bad_outbound",
// "ERR outbound_type", "ERR build_config") or the configuration text to write.
struct Acceptance {
    std::string error;   // empty on success
    std::string config;  // compact configuration text when `error` is empty
    bool ok() const { return error.empty(); }
};

// Parses and checks the outbound, sets its tag to "proxy", builds and serialises the
// complete proxy-core configuration.
Acceptance acceptOutbound(std::string_view body);

// The complete configuration around an accepted outbound. Never fails.
nlohmann::json buildConfig(nlohmann::json outbound);

}  // namespace tovra::service
