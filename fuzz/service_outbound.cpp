// Feeds arbitrary START bodies to the outbound acceptance and checks the written configuration:
// it must parse back as JSON, be byte-stable across runs, be a fixed point of read-then-write,
// and hold none of the characters the writer promises to escape.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/config_builder.hpp"
#include "config/json_sanitizer.hpp"
#include "config/json_writer.hpp"
#include "config/utf8.hpp"

namespace {

using nlohmann::json;
using tovra::service::Acceptance;

void check(bool condition) {
    if (!condition) std::abort();
}

// Compact, escaped as promised, and valid UTF-8 from end to end.
void checkText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        check(c >= 0x20 && c != '<' && c != '>' && c != '&');
        const std::size_t length = tovra::service::utf8SequenceLength(text.substr(i));
        check(length != 0);
        if (length == 3 && c == 0xE2) check(text.substr(i, 3) != "\u2028" && text.substr(i, 3) != "\u2029");
        i += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const Acceptance first = tovra::service::acceptOutbound(body);
    if (!first.ok()) {
        check(first.config.empty());
        check(first.error == "ERR bad_outbound" || first.error == "ERR outbound_type" ||
              first.error == "ERR build_config");
        return 0;
    }
    checkText(first.config);

    const json parsed = json::parse(first.config, nullptr, /*allow_exceptions=*/false);
    check(!parsed.is_discarded() && parsed.is_object());
    check(parsed["outbounds"].size() == 2 && parsed["outbounds"][0]["tag"] == "proxy");

    const Acceptance second = tovra::service::acceptOutbound(body);
    check(second.ok() && second.config == first.config);

    // Reading the text back the way a body is read and writing it again changes nothing.
    const auto sanitized = tovra::service::sanitizeJsonText(first.config);
    const json reread = json::parse(sanitized ? *sanitized : first.config, nullptr, false);
    check(!reread.is_discarded());
    check(tovra::service::writeJson(reread) == first.config);
    return 0;
}
