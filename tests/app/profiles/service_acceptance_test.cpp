// The outbound the client sends must be one the service accepts and writes out whole.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/config_builder.hpp"
#include "profiles/outbound_for_profile.hpp"
#include "test_vectors.hpp"

namespace tovra::app {
namespace {

TEST(ServiceAcceptance, AcceptsEveryVectorWithoutLosingAMember) {
    for (const auto& v : test::kVectors) {
        SCOPED_TRACE(v.name);
        const bool xray = v.profile[0] == '{';
        const std::string body = outboundText(xray ? outboundForProfile(std::nullopt, v.profile)
                                                   : outboundForProfile(v.profile, std::nullopt));
        const auto accepted = service::acceptOutbound(body);
        ASSERT_TRUE(accepted.ok()) << accepted.error;

        const auto config = nlohmann::json::parse(accepted.config);
        const auto& written = config.at("outbounds").at(0);
        // Compared as values: the service sorts members and escapes some characters.
        EXPECT_EQ(written, nlohmann::json::parse(body));
    }
}

}  // namespace
}  // namespace tovra::app
