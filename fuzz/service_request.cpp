// The control channel's request reader: the bytes of one connection, cut into reads at points the
// input chooses, through the bounded line reader and the request decision.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "channel/request.hpp"
#include "channel/request_line_reader.hpp"

namespace {

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

bool isChannelReply(std::string_view text) {
    using namespace tovra::service::reply;
    return text == kPong || text == kNoCommand || text == kUnknownVerb || text == kUnauthorized ||
           text == kBadLength || text == kShortRead;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tovra::service::RequestLineReader;
    if (size == 0) return 0;
    // The first byte chooses the read size (1 to 256 bytes), so lines split across reads are
    // covered as well as whole ones.
    const std::size_t chunk = std::size_t{data[0]} + 1;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    RequestLineReader reader;
    std::size_t consumed = 0;
    while (!input.empty() && reader.state() == RequestLineReader::State::Reading) {
        const std::string_view piece = input.substr(0, chunk);
        const std::size_t taken = reader.feed(piece);
        if (taken > piece.size()) std::abort();
        consumed += taken;
        if (reader.line().size() > tovra::service::kMaxRequestLine) std::abort();
        if (reader.state() == RequestLineReader::State::Reading && taken != piece.size()) std::abort();
        input.remove_prefix(piece.size());
    }
    if (reader.state() != RequestLineReader::State::Complete) return 0;
    // The line is exactly the bytes before the first line feed.
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    if (all.substr(0, consumed) != std::string(reader.line()) + '\n') std::abort();

    for (const std::string_view token : {kToken, std::string_view("abc")}) {
        const auto request = tovra::service::decideRequest(reader.line(), token);
        using Action = tovra::service::Request::Action;
        switch (request.action) {
            case Action::Reply:
                if (!isChannelReply(request.reply) || request.reply == tovra::service::reply::kShortRead)
                    std::abort();
                break;
            case Action::Start:
                if (request.bodyLength < 1 || request.bodyLength > tovra::service::kMaxBodyLength)
                    std::abort();
                if (reader.line().find(token) == std::string_view::npos) std::abort();
                break;
            case Action::Stop:
            case Action::Status:
                if (reader.line().find(token) == std::string_view::npos) std::abort();
                break;
        }
    }
    return 0;
}
