/*
 * Turns a subscription body saved on disk, plus optional response headers from the command line,
 * into tab-separated entry lines followed by key=value info lines. Arguments are parsed first,
 * then the file is read whole, and both go to the client's parser in a single call. Exit status is
 * 2 for bad arguments, 1 for an unreadable file or a rejected body, and 0 on success.
 */
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include <QByteArray>

#include "base/white_space.hpp"
#include "catalogue/country_codes.hpp"
#include "catalogue/server_catalogue.hpp"
#include "command.hpp"
#include "subscription/subscription_exception.hpp"
#include "subscription/subscription_response.hpp"

namespace tovra::tools {

namespace {

// One entry per line: tabs and line breaks inside a name would break the columns.
std::string oneLine(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            // The backslash is doubled so that escapes stay unambiguous: a real tab prints as \t,
            // while a name holding a backslash and a t prints as \\t.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The length is passed explicitly because a view need not end in a null byte, and a body may
// contain null bytes that must not cut it short.
QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// A saved subscription body, read the way the client reads a downloaded one: the same call the
// loader makes after the download, with the response headers given on the command line.
int subscriptionCommand(std::span<const char* const> args, std::istream&, std::ostream& out,
                        std::ostream& err) {
    constexpr std::string_view kUsage =
        "usage: tovra-profile subscription FILE [--content-type VALUE] [--header NAME:VALUE ...]\n";
    std::optional<std::string> file;
    std::optional<QByteArray> contentType;
    app::ResponseHeaders headers;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An option given last has no value, matches neither option branch and ends in the usage
        // error.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--content-type" && hasValue) {
            contentType = bytes(args[++i]);
        } else if (arg == "--header" && hasValue) {
            const std::string_view header = args[++i];
            // Only the first colon splits, so "a: b:c" gives the name "a" and the value "b:c". A
            // colon at position 0 would leave an empty name and is refused.
            const std::size_t colon = header.find(':');
            if (colon == std::string_view::npos || colon == 0) {
                err << "subscription: --header wants NAME:VALUE, got \"" << header << "\"\n";
                return 2;
            }
            headers.append(
                {bytes(header.substr(0, colon)), bytes(app::trimHttpSpace(header.substr(colon + 1)))});
        } else if (!arg.starts_with("--") && !file) {
            file = std::string(arg);
        } else {
            err << kUsage;
            return 2;
        }
    }
    if (!file) {
        err << kUsage;
        return 2;
    }
    std::ifstream stream(*file, std::ios::binary);
    const std::string body{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    // Checked after the read, since a failed open just yields an empty body; this keeps a missing
    // file apart from an empty one, which goes on to the parser.
    if (!stream.is_open() || stream.bad()) {
        err << "subscription: cannot read " << *file << '\n';
        return 1;
    }
    // An explicit --content-type wins over one found in the --header values.
    if (!contentType) contentType = app::contentTypeOf(headers);

    try {
        const app::SubscriptionResult result =
            app::subscriptionFromResponse(bytes(body), contentType, headers);
        for (const auto& entry : result.entries) {
            out << oneLine(entry->name) << '\t' << app::countryCode(entry->name).value_or("-") << '\t'
                << oneLine(app::displayName(entry->name)) << '\n';
        }
        const auto& info = result.info;
        out << "title=" << (info.title ? oneLine(*info.title) : "none") << '\n';
        out << "used=" << info.used << '\n';
        out << "total=" << info.total << '\n';
        out << "expiry=" << (info.expiry ? std::to_string(info.expiry->time_since_epoch().count()) : "none")
            << '\n';
        return 0;
    } catch (const app::SubscriptionException& e) {
        // A rejected body is a result of the command, so its code goes to the normal output,
        // unlike argument and file errors.
        out << "error: " << e.code() << '\n';
        return 1;
    }
}

}  // namespace tovra::tools
