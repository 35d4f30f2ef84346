#pragma once

#include <optional>
#include <string_view>

namespace tovra::app {

// The ISO 3166-1 two-letter code of an officially assigned country given by its two- or
// three-letter code in capitals ("DE" or "DEU" give "DE"); none for anything else (lower case,
// user-assigned codes such as "ZZ", other lengths).
std::optional<std::string_view> isoAlpha2(std::string_view code);

}  // namespace tovra::app
