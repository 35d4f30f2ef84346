#include "channel/request.hpp"

#include <array>
#include <charconv>

namespace tovra::service {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first three fields of a line split at runs of white space; no request looks further.
struct Fields {
    std::array<std::string_view, 3> field;
    std::size_t count = 0;
};

Fields splitFields(std::string_view line) {
    Fields out;
    std::size_t i = 0;
    while (out.count < out.field.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i == line.size()) break;
        const std::size_t begin = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        out.field[out.count++] = line.substr(begin, i - begin);
    }
    return out;
}

Request replyWith(std::string_view text) {
    return Request{Request::Action::Reply, text, 0};
}

}  // namespace

bool tokenMatches(std::string_view given, std::string_view token) {
    if (given.size() != token.size() || token.empty()) return false;
    // volatile keeps the compiler from turning the loop into one that stops at the first difference.
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        diff = static_cast<unsigned char>(
            diff | (static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(token[i])));
    }
    return diff == 0;
}

std::optional<std::size_t> parseBodyLength(std::string_view field) {
    // from_chars takes a minus sign but no plus sign; "+12" is a valid length.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty() || field.front() == '+') return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc{} || end != field.data() + field.size()) return std::nullopt;
    if (value < 1 || value > static_cast<long long>(kMaxBodyLength)) return std::nullopt;
    return static_cast<std::size_t>(value);
}

Request decideRequest(std::string_view line, std::string_view token) {
    const Fields f = splitFields(line);
    if (f.count == 0) return replyWith(reply::kNoCommand);
    const std::string_view verb = f.field[0];
    const bool secondIsToken = f.count >= 2 && tokenMatches(f.field[1], token);

    if (verb == "PING") return replyWith(secondIsToken ? reply::kPong : reply::kUnauthorized);
    if (verb == "STOP")
        return secondIsToken ? Request{Request::Action::Stop, {}, 0} : replyWith(reply::kUnauthorized);
    if (verb == "STATUS") {
        return secondIsToken ? Request{Request::Action::Status, {}, 0} : replyWith(reply::kUnauthorized);
    }
    if (verb == "START") {
        // The token is checked before the length is looked at.
        if (f.count < 3 || !tokenMatches(f.field[2], token)) return replyWith(reply::kUnauthorized);
        const auto length = parseBodyLength(f.field[1]);
        if (!length) return replyWith(reply::kBadLength);
        return Request{Request::Action::Start, {}, *length};
    }
    return replyWith(reply::kUnknownVerb);
}

}  // namespace tovra::service
