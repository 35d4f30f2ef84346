#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tovra::app {

// One server profile of the subscription. Exactly one of `xrayConfig` and `shareLink` is set.
// Entries are shared and never changed once built: the catalogue tells two servers apart by
// identity (the pointer), since names may repeat.
struct ServerEntry {
    std::string name;                       // UTF-8; the link's "#" part, "remarks"/"remark", or "Server"
    std::optional<std::string> xrayConfig;  // compact JSON of one xray profile object
    std::optional<std::string> shareLink;   // the trimmed share-link line
    bool usable = true;                     // false for the placeholders servers send instead of real ones
};

using ServerEntryPtr = std::shared_ptr<const ServerEntry>;

}  // namespace tovra::app
