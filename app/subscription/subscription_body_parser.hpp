#pragma once

#include <string_view>
#include <vector>

#include "catalogue/server_entry.hpp"

namespace tovra::app {

// Every entry of a subscription body, placeholders included, in body order. `text` is the body
// already decoded to UTF-8 (decodeSubscriptionText). The body may be base64 of the rest (lines
// wrapped with "\n" or "\r\n"), a JSON array of xray profiles or one profile, or share-link
// lines; other lines are skipped. Throws SubscriptionException "parse_error: " and nothing else.
std::vector<ServerEntryPtr> parseSubscriptionBody(std::string_view text);

// The name a share link carries after its first "#", percent-decoded as UTF-8 ("+" stays);
// "Server" when there is none. Throws "parse_error: " for a broken escape, escapes that are not
// UTF-8, or a raw character above U+007F.
std::string linkName(std::string_view line);

}  // namespace tovra::app
