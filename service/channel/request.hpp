#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovra::service {

// Reply texts of the channel itself; each goes out with one line feed behind it.
namespace reply {
inline constexpr std::string_view kPong = "PONG";
inline constexpr std::string_view kNoCommand = "ERR no_command";
inline constexpr std::string_view kUnknownVerb = "ERR unknown_verb";
inline constexpr std::string_view kUnauthorized = "ERR unauthorized";
inline constexpr std::string_view kBadLength = "ERR bad_length";
inline constexpr std::string_view kShortRead = "ERR short_read";
}  // namespace reply

// Largest START body, in bytes.
inline constexpr std::size_t kMaxBodyLength = 4'000'000;

// What one request line asks of the service, decided without touching a socket or the engine.
struct Request {
    enum class Action {
        Reply,   // answer `reply` and close
        Start,   // read `bodyLength` bytes of body, then the engine's start
        Stop,    // the engine's stop
        Status,  // the engine's statusLine
    };
    Action action = Action::Reply;
    std::string_view reply;      // Reply only: one of the texts above
    std::size_t bodyLength = 0;  // Start only: 1 to kMaxBodyLength

    friend bool operator==(const Request&, const Request&) = default;
};

// Decides a request line (without its line feed) against the engine's token.
Request decideRequest(std::string_view line, std::string_view token);

// True when `given` is the token. The time taken depends on the lengths only, never on where
// the texts differ, so the token cannot be guessed byte by byte.
bool tokenMatches(std::string_view given, std::string_view token);

// A START length field: an optionally signed decimal integer from 1 to kMaxBodyLength.
std::optional<std::size_t> parseBodyLength(std::string_view field);

}  // namespace tovra::service
