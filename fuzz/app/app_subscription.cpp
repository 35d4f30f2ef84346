// Subscription bodies and headers from the subscription server, which is outside our control.
// The first byte picks the entry point; the rest is the input. Success or SubscriptionException
// are the only allowed outcomes; anything else, or a broken entry, aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <QByteArray>
#include <nlohmann/json.hpp>

#include "subscription/subscription_body_parser.hpp"
#include "subscription/subscription_exception.hpp"
#include "subscription/subscription_response.hpp"
#include "subscription/subscription_user_info.hpp"

namespace {

using namespace tovra::app;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkEntries(const std::vector<ServerEntryPtr>& entries) {
    for (const auto& entry : entries) {
        check(entry != nullptr && entry->xrayConfig.has_value() != entry->shareLink.has_value());
        if (entry->xrayConfig) check(nlohmann::json::parse(*entry->xrayConfig).is_object());
    }
}

// "name: value" lines, the first of them the content type.
ResponseHeaders headersOf(std::string_view text) {
    ResponseHeaders headers;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        headers.append(
            {QByteArray(line.data(), static_cast<qsizetype>(colon)),
             QByteArray(line.data() + colon + 1, static_cast<qsizetype>(line.size() - colon - 1))});
    }
    return headers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 3) {
            case 0:
                checkEntries(parseSubscriptionBody(input));
                break;
            case 1: {
                const SubscriptionInfo info = parseUserInfo(headersOf(input));
                check(!info.expiry || info.expiry->time_since_epoch().count() > 0);
                break;
            }
            default: {
                // Headers up to the first empty line, then the body.
                const std::size_t split = input.find("\n\n");
                const std::string_view head = input.substr(0, split);
                const std::string_view body =
                    split == std::string_view::npos ? std::string_view() : input.substr(split + 2);
                const ResponseHeaders headers = headersOf(head);
                const auto result =
                    subscriptionFromResponse(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())),
                                             contentTypeOf(headers), headers);
                check(!result.entries.empty());
                checkEntries(result.entries);
                for (const auto& entry : result.entries) check(entry->usable);
                break;
            }
        }
    } catch (const SubscriptionException& e) {
        check(!e.code().empty());
    } catch (...) {
        std::abort();
    }
    return 0;
}
