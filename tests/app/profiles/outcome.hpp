#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "profiles/outbound_builders.hpp"
#include "profiles/singbox_config_exception.hpp"

namespace tovra::app::test {

// Checks one conversion against its expected outcome: "error:" followed by the code, or a JSON
// object whose members the outbound must have with equal values (a null member must be absent).
inline void expectOutcome(const std::function<Outbound()>& convert, std::string_view expected) {
    constexpr std::string_view kError = "error:";
    if (expected.starts_with(kError)) {
        try {
            const Outbound outbound = convert();
            ADD_FAILURE() << "expected " << expected << ", got " << outbound.dump();
        } catch (const SingboxConfigException& e) {
            EXPECT_EQ(e.code(), expected.substr(kError.size()));
        }
        return;
    }
    Outbound outbound;
    try {
        outbound = convert();
    } catch (const SingboxConfigException& e) {
        ADD_FAILURE() << "unexpected " << e.what();
        return;
    }
    const auto members = nlohmann::ordered_json::parse(expected);
    for (const auto& [key, value] : members.items()) {
        if (value.is_null()) {
            EXPECT_FALSE(outbound.contains(key)) << key << " in " << outbound.dump();
        } else {
            EXPECT_EQ(outbound.value(key, nlohmann::ordered_json()), value)
                << key << " in " << outbound.dump();
        }
    }
}

}  // namespace tovra::app::test
