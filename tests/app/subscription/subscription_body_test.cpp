// Subscription bodies: the three body forms, JSON profiles, names, placeholders, and the whole
// response step with charsets and the outcome codes.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <nlohmann/json.hpp>

#include "subscription/subscription_body_parser.hpp"
#include "subscription/subscription_exception.hpp"
#include "subscription/subscription_response.hpp"

namespace tovra::app {
namespace {

const std::string kVless =
    "vless://11111111-2222-3333-4444-555555555555@de.example.net:443?security=tls#Frankfurt";
const std::string kTrojan = "trojan://secret@nl.example.net:443#Amsterdam";
const std::string kSs = "ss://YWVzLTI1Ni1nY206cGFzcw@fi.example.net:8388#Helsinki";

// Gives the standard alphabet with "=" padding and no line breaks; tests that need wrapped,
// URL-safe or damaged text derive it from this.
std::string base64(const std::string& text) {
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

// name, link or JSON text, usable — one line per entry, for whole-list comparisons.
std::vector<std::string> summary(const std::vector<ServerEntryPtr>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) {
        // An absent link or JSON text shows as "-", so comparing two summaries also compares which
        // kind of entry each one is, not just its name.
        out.push_back(e->name + " | " + e->shareLink.value_or("-") + " | " + e->xrayConfig.value_or("-") +
                      " | " + (e->usable ? "usable" : "placeholder"));
    }
    return out;
}

// Only the code is kept; parsed entries are dropped. Success gives "no error", which no
// "parse_error: " prefix check accepts, so a body that wrongly parses fails its test. Another
// exception type is not caught here and fails the test as well.
std::string parseErrorOf(std::string_view text) {
    try {
        parseSubscriptionBody(text);
    } catch (const SubscriptionException& e) {
        return e.code();
    }
    return "no error";
}

TEST(SubscriptionBody, TheThreeFormsOfOneListGiveTheSameEntries) {
    // The "\r\n" endings matter: the link expected below has no "\r", so the parser has to strip
    // it from each line.
    const std::string plain = kVless + "\r\n" + kTrojan + "\r\n" + kSs;
    // The plain form is the reference. Its count and first entry are checked by hand, and the
    // encoded forms are then only compared with it, so a change in the entry format needs an edit
    // in one place.
    const auto expected = summary(parseSubscriptionBody(plain));
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(expected[0], "Frankfurt | " + kVless + " | - | usable");

    // base64 in one block, base64 wrapped at 76 columns with "\n", URL-safe letters.
    std::string wrapped;
    const std::string block = base64(plain);
    // substr clamps the last piece to what is left, and that piece gets a "\n" too, so the wrapped
    // text ends in a line break.
    for (std::size_t i = 0; i < block.size(); i += 76) wrapped += block.substr(i, 76) + "\n";
    std::string urlSafe = block;
    // Only the two letters that differ between the alphabets are swapped; the padding stays,
    // because text without it is not taken as base64.
    for (char& c : urlSafe) c = c == '+' ? '-' : c == '/' ? '_' : c;

    for (const std::string& body : {block, wrapped, "\r\n  " + wrapped + "  \r\n", urlSafe}) {
        EXPECT_EQ(summary(parseSubscriptionBody(body)), expected) << body;
    }
}

TEST(SubscriptionBody, BrokenBase64IsReadAsPlainLines) {
    const std::string block = base64(kVless + "\n" + kTrojan);
    std::string spaced;
    // A space after every 20 characters spoils the block, while the line breaks of the wrapped
    // form above do not. White space is therefore tolerated only as line breaks or around the
    // whole text.
    for (std::size_t i = 0; i < block.size(); i += 20) spaced += block.substr(i, 20) + " ";
    std::string unpadded = block;
    while (unpadded.ends_with('=')) unpadded.pop_back();
    // The two links and the "\n" make 86 + 1 + 44 = 131 bytes. That is 43 groups of three and two
    // bytes over, so the block ends in one "=". If a fixture link changes so that the length
    // divides by three, nothing is removed and this stops the test.
    ASSERT_NE(unpadded, block) << "the fixture needs padding to remove";
    std::string stray = block;
    // "*" belongs to neither base64 alphabet, so a decoder that skips unknown characters would
    // still find the links and fail the check below.
    stray.insert(8, "*");

    for (const std::string& body : {spaced, unpadded, stray}) {
        // The result is an empty list and not an exception: read as plain text, the damaged block
        // is one line or more without a known link scheme, and such lines are skipped.
        EXPECT_TRUE(parseSubscriptionBody(body).empty()) << body;
    }
    // Valid base64 whose bytes are not UTF-8 is not decoded either.
    EXPECT_TRUE(parseSubscriptionBody(base64("\xff\xfe" + kVless)).empty());
}

TEST(SubscriptionBody, LinksAmongOtherLines) {
    const std::string body = "# comment line: 2 servers\n" + kVless +
                             "\n\n   \nhttp://example.net/\nVLESS://x@h:1#upper\n" + "socks://h:1080\n\t" +
                             kTrojan + " \r\n";
    const auto entries = parseSubscriptionBody(body);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->name, "Frankfurt");
    // The socks link has no "#" part, so it gets the stock name "Server" and keeps its place in
    // the order of the body.
    EXPECT_EQ(entries[1]->name, "Server");
    EXPECT_EQ(entries[1]->shareLink, "socks://h:1080");
    EXPECT_EQ(entries[2]->shareLink, kTrojan);  // trimmed, "\r" included
    EXPECT_FALSE(entries[2]->xrayConfig);
}

TEST(SubscriptionBody, LinkNames) {
    struct Case {
        const char* name;
        std::string line;
        std::string expected;  // the name, or the start of the error code
    };
    // The name is everything after the first "#", percent-decoded as UTF-8. A "+" is left alone,
    // so "Fast+Server%2B1" becomes "Fast+Server+1" and not "Fast Server+1". Characters outside
    // ASCII must arrive escaped: the flag written as %F0%9F... is accepted, while the same bytes
    // raw are an error.
    const Case cases[] = {
        {"flag emoji, space, city", "vless://u@h:1#%F0%9F%87%A9%F0%9F%87%AA%20Frankfurt",
         "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Frankfurt"},
        {"plus stays plus", "trojan://p@h:1#Fast+Server%2B1", "Fast+Server+1"},
        {"no hash", "vmess://eyJ2IjoiMiJ9", "Server"},
        {"nothing after the hash", "ss://abc@h:1#", "Server"},
        {"first hash counts", "ss://abc@h:1#a#b", "a#b"},
        {"lower-case escapes", "ss://abc@h:1#%c3%bc", "\xC3\xBC"},
        {"bad escape", "vless://u@h:1#%ZZ", "parse_error: "},
        {"truncated escape", "vless://u@h:1#Berlin%2", "parse_error: "},
        {"escapes that are not UTF-8", "vless://u@h:1#%C3%28", "parse_error: "},
        {"raw emoji", "vless://u@h:1#\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Frankfurt", "parse_error: "},
        {"raw Latin letter", "vless://u@h:1#M\xC3\xBCnchen", "parse_error: "},
    };
    for (const Case& c : cases) {
        // This expected value is a marker for the error branch. The text after the prefix is left
        // open, so the wording of the detail can change freely.
        if (c.expected == "parse_error: ") {
            // One bad name fails the whole load, even after good lines.
            EXPECT_TRUE(parseErrorOf(kVless + "\n" + c.line).starts_with("parse_error: ")) << c.name;
        } else {
            const auto entries = parseSubscriptionBody(c.line);
            ASSERT_EQ(entries.size(), 1u) << c.name;
            EXPECT_EQ(entries[0]->name, c.expected) << c.name;
        }
    }
}

TEST(SubscriptionBody, Placeholders) {
    struct Case {
        const char* line;
        bool usable;
    };
    const Case cases[] = {
        {"vless://u@h:1#Device%20limit%20reached", false},
        {"vless://u@h:1#APP%20NOT%20SUPPORTED", false},
        {"vless://u@h:1#Limit%20Of%20Devices%20reached", false},
        {"vless://u@h:1#%E2%9A%A0%20Not%20Supported%20here", false},
        {"vless://u@0.0.0.0:1?security=none#Frankfurt", false},
        {"vless://u@0.0.0.0:1080#Frankfurt", false},  // any port that starts with 1
        {"vless://u@10.0.0.0:1#Frankfurt", true},
        {"vless://u@0.0.0.0:2#Frankfurt", true},
        {"vless://u@h:1#Supported%20devices", true},
    };
    for (const Case& c : cases) {
        const auto entries = parseSubscriptionBody(c.line);
        // Placeholders are still returned by the parser, only flagged. Dropping them is left to
        // the response step, which needs them to tell "only placeholders" from "nothing at all".
        ASSERT_EQ(entries.size(), 1u) << c.line;
        EXPECT_EQ(entries[0]->usable, c.usable) << c.line;
    }
}

TEST(SubscriptionBody, JsonProfiles) {
    const nlohmann::json proxy = {
        {"tag", "proxy"},
        {"protocol", "vless"},
        {"settings", {{"vnext", {{{"address", "de.example.net"}, {"port", 443}}}}}}};
    const nlohmann::json first = {{"remarks", "Frankfurt"}, {"outbounds", {proxy}}};
    // "remark" stands in when "remarks" is missing, and a number is turned into text, so this
    // profile is named "42".
    const nlohmann::json second = {{"remark", 42}, {"outbounds", {proxy}}};

    // Indented output puts line breaks and spaces between the tokens, so the comparison with the
    // compact dump below shows that they are removed.
    const auto two = parseSubscriptionBody(nlohmann::json::array({first, second}).dump(2));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]->name, "Frankfurt");
    EXPECT_EQ(two[1]->name, "42");
    EXPECT_EQ(two[0]->xrayConfig, first.dump());  // compact
    EXPECT_FALSE(two[0]->shareLink);

    // One object alone is one profile. The text keeps the sender's member order, repeats
    // included; whoever reads it takes a repeated member's last value, as the name does.
    const auto single = parseSubscriptionBody(
        R"(  {"remarks": null, "z": 1, "a": [1, {"b": 2}], "z": 3, "remark": 1, "remark": "R"}  )");
    ASSERT_EQ(single.size(), 1u);
    // A null "remarks" gives no name, so "remark" is used, and of its two values the last one,
    // "R", wins over 1.
    EXPECT_EQ(single[0]->name, "R");
    EXPECT_EQ(single[0]->xrayConfig,
              R"({"remarks":null,"z":1,"a":[1,{"b":2}],"z":3,"remark":1,"remark":"R"})");
    EXPECT_EQ(nlohmann::json::parse(*single[0]->xrayConfig).at("z"), 3);

    // The JSON may itself come as base64.
    EXPECT_EQ(summary(parseSubscriptionBody(base64(nlohmann::json::array({first, second}).dump()))),
              summary(two));

    // One bad element refuses the whole list, whether it is a string, a number or an array. Also
    // refused are cut-off text, text after the closing bracket, a lone surrogate escape, and an
    // outbound tagged "proxy" whose containers have the wrong type, such as "vnext" as an object
    // where an array is needed.
    for (const char* broken : {R"([{"remarks":"a"}, "vless://u@h:1"])", R"([{"remarks":"a"}, 7])",
                               "[{\"remarks\":", R"([{"remarks":"a"}, []])", R"([{"remarks":"a"}] x)",
                               "[{\"remarks\":\"\\ud800\"}]", R"({"outbounds": {"tag": "proxy"}})",
                               R"({"outbounds": [{"tag": "proxy", "settings": []}]})",
                               R"({"outbounds": [{"tag": "proxy", "settings": {"vnext": {}}}]})",
                               R"({"outbounds": [{"tag": "proxy", "settings": {"servers": "x"}}]})"}) {
        EXPECT_TRUE(parseErrorOf(broken).starts_with("parse_error: ")) << broken;
    }
    // A placeholder name is not looked into, and outbounds with another tag never are.
    EXPECT_FALSE(parseSubscriptionBody(R"({"remarks": "Not supported", "outbounds": 5})")[0]->usable);
    // Here "settings" is an array, which is an error under the tag "proxy" but goes unread under
    // "direct". The missing name does not make the profile unusable either.
    EXPECT_TRUE(parseSubscriptionBody(R"({"outbounds": [{"tag": "direct", "settings": []}]})")[0]->usable);
}

TEST(SubscriptionBody, JsonPlaceholderEndpoints) {
    struct Case {
        const char* settings;
        bool usable;
    };
    const Case cases[] = {
        {R"({"vnext": [{"address": "0.0.0.0", "port": 443}]})", false},
        {R"({"vnext": [{"address": "de.example.net", "port": 1}]})", false},
        {R"({"servers": [{"address": "0.0.0.0", "port": 8388}]})", false},
        {R"({"vnext": ["x", {"address": "de.example.net", "port": 443}], "servers": [{"port": 1}]})", false},
        {R"({"vnext": [{"address": "de.example.net", "port": "1"}]})", true},
        {R"({"vnext": [{"address": "de.example.net", "port": 443}], "servers": null})", true},
    };
    for (const Case& c : cases) {
        // The proxy outbound comes second, behind one without settings, so the search has to go by
        // tag and not by position. The "}]}" added at the end closes the outbound, the list and
        // the profile.
        const std::string profile =
            std::string(R"({"remarks":"x","outbounds":[{"tag":"direct"},{"tag":"proxy","settings":)") +
            c.settings + "}]}";
        EXPECT_EQ(parseSubscriptionBody(profile).at(0)->usable, c.usable) << c.settings;
    }
}

TEST(SubscriptionBody, JsonProfileText) {
    // White space between tokens goes; strings (escapes, spaces, brackets, quotes after
    // backslashes) and numbers stay byte for byte.
    struct Case {
        const char* body;
        const char* text;
    };
    // The numbers are ones that a parse followed by a dump would alter: 1.0e2 would come back as
    // 100.0, and the 23-digit integer does not fit 64 bits and would lose digits as a double. The
    // text must therefore be copied from the input.
    const Case cases[] = {
        {"[ {\"remarks\" : \"a b\" } ,\n\t{ } ]", R"({"remarks":"a b"})"},
        {R"({"s": "x\" ] } \\", "t": "\\\"", "u": "\u0041\/ {"})",
         R"({"s":"x\" ] } \\","t":"\\\"","u":"\u0041\/ {"})"},
        {"{\"n\": [ 1.0e2 , -0, 12345678901234567890123, 2E-3 ]}\r\n",
         R"({"n":[1.0e2,-0,12345678901234567890123,2E-3]})"},
        {"{\"k\":\"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA \",\"e\":{},\"l\":[ ],\"t\":true,\"f\":false,\"z\":null}",
         "{\"k\":\"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA \",\"e\":{},\"l\":[],\"t\":true,\"f\":false,\"z\":null}"},
    };
    for (const Case& c : cases) {
        const auto entries = parseSubscriptionBody(c.body);
        // Without this stop, entries[0] would read past the end of an empty list. The first body
        // also holds an empty second object, which is not compared.
        ASSERT_FALSE(entries.empty()) << c.body;
        EXPECT_EQ(entries[0]->xrayConfig, c.text) << c.body;
    }

    // Each element's text is its own, however the array is laid out; it reads back as the element.
    const std::string body =
        "[{\"remarks\":\"}{\"},\n  {\"remarks\": \"b\", \"x\": [{}, {\"y\": \"[\"}]},{\"remarks\":\"c\"}\n]";
    // The first name is "}{" and a later string is "[", so finding where an element ends by
    // counting brackets works only if those inside strings are ignored.
    const auto entries = parseSubscriptionBody(body);
    const nlohmann::json expected = nlohmann::json::parse(body);
    ASSERT_EQ(entries.size(), 3u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Comparing parsed values catches text cut at the wrong place: a slice that is too long or
        // too short either fails to parse or differs from the element at the same index.
        EXPECT_EQ(nlohmann::json::parse(*entries[i]->xrayConfig), expected[i]) << i;
    }
    EXPECT_EQ(entries[1]->xrayConfig, R"({"remarks":"b","x":[{},{"y":"["}]})");
}

TEST(SubscriptionBody, DeeplyNestedJsonIsRefused) {
    // The brackets balance and the text is valid JSON, so depth alone is the reason to refuse it.
    // The answer has to be an ordinary parse error, since recursing once per level could exhaust
    // the stack.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_TRUE(parseErrorOf(deep).starts_with("parse_error: "));
    // Brackets inside strings do not count.
    EXPECT_EQ(parseSubscriptionBody("{\"remarks\":\"" + std::string(1000, '[') + "\"}").size(), 1u);
}

// The whole step after a download.
struct Response {
    std::string body;
    // No value means that the header was absent, which is allowed. An empty array means a header
    // without content, which is a parse error, so the two must not be merged.
    std::optional<QByteArray> contentType;
    ResponseHeaders headers;
};

// Folds success and failure into one string: "ok " with the number of entries, or the exception's
// code. The entries are copied out only on success; after a failure the caller's vector is
// unchanged.
std::string outcome(const Response& r, std::vector<ServerEntryPtr>* entries = nullptr) {
    try {
        auto result = subscriptionFromResponse(QByteArray::fromStdString(r.body), r.contentType, r.headers);
        if (entries != nullptr) *entries = result.entries;
        return "ok " + std::to_string(result.entries.size());
    } catch (const SubscriptionException& e) {
        return e.code();
    }
}

TEST(SubscriptionResponse, Outcomes) {
    const std::string placeholder = "vless://u@0.0.0.0:1#Device%20limit%20reached";
    struct Case {
        const char* name;
        Response response;
        std::string expected;
    };
    // "ok 2" from three lines shows the placeholder being dropped. When only placeholders remain
    // the code is "no_usable_profiles", which differs from "empty_subscription" for a body without
    // any entry. A bad header or media type fails the load even though the link in the body is
    // good.
    const Case cases[] = {
        {"usable entries only", {placeholder + "\n" + kVless + "\n" + kTrojan, {}, {}}, "ok 2"},
        {"only placeholders", {placeholder + "\n" + placeholder, {}, {}}, "no_usable_profiles"},
        {"no entry at all", {"# nothing here\n", {}, {}}, "empty_subscription"},
        {"empty body", {"", {}, {}}, "empty_subscription"},
        {"space-wrapped base64", {base64(kVless) + " " + base64(kTrojan), {}, {}}, "empty_subscription"},
        {"JSON array with a string", {R"([{"remarks":"a"},"x"])", {}, {}}, "parse_error: "},
        {"broken header", {kVless, {}, {{"Subscription-Userinfo", "expire=9000000000000"}}}, "parse_error: "},
        {"invalid media type", {kVless, QByteArray("text"), {}}, "parse_error: "},
        {"empty media type", {kVless, QByteArray(""), {}}, "parse_error: "},
    };
    for (const Case& c : cases) {
        const std::string got = outcome(c.response);
        // An expected text ending in ": " is compared as a prefix, because detail follows it;
        // other texts must match in full.
        if (c.expected.ends_with(": ")) {
            EXPECT_TRUE(got.starts_with(c.expected)) << c.name << ": " << got;
        } else {
            EXPECT_EQ(got, c.expected) << c.name;
        }
    }
}

TEST(SubscriptionResponse, SizeLimit) {
    // Padding of spaces keeps the body a valid subscription of exactly the size wanted.
    const auto sized = [](std::size_t size) {
        std::string body = kVless + "\n";
        // resize only pads here because the limit is far above the 87 bytes already present; a
        // smaller size would cut the link. The spaces form a blank last line, which adds no entry.
        body.resize(size, ' ');
        return body;
    };
    const auto limit = static_cast<std::size_t>(kMaxSubscriptionBytes);
    EXPECT_EQ(outcome({sized(limit), {}, {}}), "ok 1");
    // The limit is inclusive: exactly kMaxSubscriptionBytes loads and one byte more is refused,
    // though the extra byte is only padding.
    EXPECT_EQ(outcome({sized(limit + 1), {}, {}}), "response_too_large");
}

TEST(SubscriptionResponse, Charsets) {
    const std::string utf8Json = "[{\"remarks\":\"M\xC3\xBCnchen\"}]";  // München in UTF-8
    const std::string munich = "M\xC3\xBCnchen";
    // Byte C3 read as Latin-1 is U+00C3, in UTF-8 C3 83, and BC is U+00BC, in UTF-8 C2 BC. Two
    // bytes thus become four.
    const std::string mojibake = "M\xC3\x83\xC2\xBCnchen";  // the two UTF-8 bytes read as Latin-1
    struct Case {
        const char* contentType;  // nullptr: no header
        std::string body;
        std::string expected;  // the first name, or the start of the error code
    };
    // A charset in the header decides first, even for JSON. Without one, application/json is read
    // as UTF-8 and everything else, a missing header included, as Latin-1. Bytes that do not fit
    // are refused and not replaced: FC alone under UTF-8, or any byte above 7F under US-ASCII. An
    // empty charset or an unclosed quote makes the header itself invalid.
    const Case cases[] = {
        {"application/json", utf8Json, munich},
        {"Application/JSON ; foo=bar", utf8Json, munich},
        {"text/plain", utf8Json, mojibake},
        {nullptr, utf8Json, mojibake},
        {"text/plain; charset=UTF-8", utf8Json, munich},
        {"text/plain;charset=\"csUTF8\"", utf8Json, munich},
        {"application/json; charset=latin1", utf8Json, mojibake},
        {"application/json; charset=koi8-r", utf8Json, mojibake},  // unknown names read as Latin-1
        {"text/plain; charset=ISO-8859-1", "[{\"remarks\":\"M\xFCnchen\"}]", munich},
        {"application/json", "[{\"remarks\":\"M\xFCnchen\"}]", "parse_error: "},
        {"application/json", "\xEF\xBB\xBF" + utf8Json, munich},  // a UTF-8 byte order mark is dropped
        {"text/plain; charset=us-ascii", utf8Json, "parse_error: "},
        {"text/plain; charset=US-ASCII", "[{\"remarks\":\"Munich\"}]", "Munich"},
        {"text/plain; charset=", utf8Json, "parse_error: "},
        {"text/plain; charset=\"utf-8", utf8Json, "parse_error: "},
        {"text/", utf8Json, "parse_error: "},
    };
    for (const Case& c : cases) {
        std::optional<QByteArray> contentType;
        // Built only for a real string, because a QByteArray made from nullptr would be an empty
        // header and not a missing one.
        if (c.contentType != nullptr) contentType = QByteArray(c.contentType);
        std::vector<ServerEntryPtr> entries;
        const std::string got = outcome({c.body, contentType, {}}, &entries);
        const std::string label = c.contentType == nullptr ? "(none)" : c.contentType;
        if (c.expected == "parse_error: ") {
            EXPECT_TRUE(got.starts_with(c.expected)) << label << ": " << got;
        } else {
            ASSERT_EQ(got, "ok 1") << label;
            EXPECT_EQ(entries[0]->name, c.expected) << label;
        }
    }
    // The loader looks the value up among the headers, whatever their case.
    EXPECT_EQ(contentTypeOf({{"X", "1"}, {"CONTENT-TYPE", "application/json"}}),
              QByteArray("application/json"));
}

TEST(SubscriptionResponse, NonBreakingSpaceAroundALatin1LineIsTrimmed) {
    const auto entries = subscriptionFromResponse(QByteArray::fromStdString("\xA0" + kVless + "\xA0\n"),
                                                  QByteArray("text/plain"), {});
    ASSERT_EQ(entries.entries.size(), 1u);
    EXPECT_EQ(entries.entries[0]->shareLink, kVless);
}

}  // namespace
}  // namespace tovra::app
