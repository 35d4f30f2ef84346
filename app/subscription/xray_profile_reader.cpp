#include "subscription/xray_profile_reader.hpp"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "base/white_space.hpp"
#include "subscription/subscription_exception.hpp"

namespace tovra::app {

namespace {

using Json = nlohmann::json;

constexpr const char* kNotAnObject = "profile is not a JSON object";

// What of a value goes into XrayProfile::members.
enum class Keep : std::uint8_t {
    Nothing,
    Whole,
    Kind,  // the value's type only: a container stays empty
    Profile,
    Outbounds,
    Outbound,
    Settings,
    Endpoints,
    Endpoint,
};

// What to keep of the member `key` of an object kept by `parent`.
Keep memberRule(Keep parent, std::string_view key) {
    switch (parent) {
        case Keep::Whole:
            return Keep::Whole;
        case Keep::Profile:
            if (key == "remarks" || key == "remark") return Keep::Whole;
            return key == "outbounds" ? Keep::Outbounds : Keep::Nothing;
        case Keep::Outbound:
            if (key == "tag") return Keep::Kind;
            return key == "settings" ? Keep::Settings : Keep::Nothing;
        case Keep::Settings:
            return key == "vnext" || key == "servers" ? Keep::Endpoints : Keep::Nothing;
        case Keep::Endpoint:
            return key == "address" || key == "port" ? Keep::Kind : Keep::Nothing;
        default:
            return Keep::Nothing;
    }
}

// What to keep of the elements of an array kept by `parent`.
Keep elementRule(Keep parent) {
    switch (parent) {
        case Keep::Whole:
            return Keep::Whole;
        case Keep::Outbounds:
            return Keep::Outbound;
        case Keep::Endpoints:
            return Keep::Endpoint;
        default:
            return Keep::Nothing;
    }
}

// The position after the string whose opening quote is at `quote`. A quote ends the string
// unless an odd run of backslashes precedes it: an escape is a backslash and one more character,
// and the hex digits of \uXXXX are neither. Strings are most of a profile, hence memchr.
std::size_t stringEnd(std::string_view json, std::size_t quote) {
    std::size_t from = quote + 1;
    while (from < json.size()) {
        const void* found = std::memchr(json.data() + from, '"', json.size() - from);
        if (found == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - json.data());
        std::size_t backslashes = 0;
        while (json[at - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return at + 1;
        from = at + 1;
    }
    return json.size() + 1;  // unterminated; only for text the parser refused
}

// Appends the compact text of the object or array that starts at `begin` of `json`, which the
// parser has already found valid: white space outside strings is dropped, every other byte is
// copied in runs. Returns the position just after the value.
std::size_t appendCompactJson(std::string_view json, std::size_t begin, std::string& out) {
    const std::size_t size = json.size();
    std::size_t depth = 0;
    std::size_t run = begin;  // the first byte not yet copied
    std::size_t i = begin;
    while (i < size) {
        switch (json[i]) {
            case '"':
                i = stringEnd(json, i);
                break;
            case '{':
            case '[':
                ++depth;
                ++i;
                break;
            case '}':
            case ']':
                ++i;
                if (--depth == 0) {
                    out.append(json.substr(run, i - run));
                    return i;
                }
                break;
            case ' ':
            case '\t':
            case '\n':
            case '\r':
                out.append(json.substr(run, i - run));
                while (i < size && isJsonSpace(json[i])) ++i;
                run = i;
                break;
            default:
                ++i;
                break;
        }
    }
    // Cannot happen for text the parser accepted.
    throw SubscriptionException::parseError("malformed JSON");
}

// Follows the parser's events: checks nesting and that every profile is an object, keeps the
// members the body parser reads, and cuts each profile's text from the body when it closes.
class ProfileReader : public nlohmann::json_sax<Json> {
public:
    ProfileReader(std::string_view body, const std::function<void(XrayProfile&)>& onProfile)
        : m_body(body), m_onProfile(onProfile) {}

    const std::optional<std::string>& failure() const { return m_failure; }

    bool null() override {
        return scalar([] { return Json(); });
    }
    bool boolean(bool v) override {
        return scalar([v] { return Json(v); });
    }
    bool number_integer(number_integer_t v) override {
        return scalar([v] { return Json(v); });
    }
    bool number_unsigned(number_unsigned_t v) override {
        return scalar([v] { return Json(v); });
    }
    bool number_float(number_float_t v, const string_t&) override {
        return scalar([v] { return Json(v); });
    }
    // Copied, not moved, only when kept: the parser reuses its buffer for the next string.
    bool string(string_t& v) override {
        return scalar([&v] { return Json(v); });
    }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool key(string_t& v) override {
        m_memberRule = memberRule(m_frames.empty() ? Keep::Nothing : m_frames.back().rule, v);
        if (m_memberRule != Keep::Nothing) m_key = v;
        return true;
    }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override {
        // The top-level array is the list of profiles, not a profile.
        if (m_depth == 0 && !m_inList) {
            m_inList = true;
            ++m_depth;
            return true;
        }
        return open(false);
    }
    bool end_object() override { return close(); }
    bool end_array() override {
        if (m_frames.empty()) {
            --m_depth;
            return true;
        }
        return close();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        return fail(e.what());
    }

private:
    // A container open inside the current profile.
    struct Frame {
        Json* kept;  // where its kept members go; null when none are kept
        Keep rule;
        bool object;
    };

    bool fail(std::string text) {
        m_failure = std::move(text);
        return false;
    }

    // What to keep of the value that comes next inside the open container.
    Keep nextRule() const {
        const Frame& parent = m_frames.back();
        return parent.object ? m_memberRule : elementRule(parent.rule);
    }

    // Puts a kept value into the open container's kept copy.
    Json* place(Json&& v) {
        Json& parent = *m_frames.back().kept;
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        Json& slot = parent[m_key];
        slot = std::move(v);
        return &slot;
    }

    template <typename Make>
    bool scalar(Make make) {
        if (m_frames.empty()) return fail(kNotAnObject);
        if (nextRule() != Keep::Nothing) place(make());
        return true;
    }

    bool open(bool object) {
        if (m_frames.empty() && !object) return fail(kNotAnObject);
        if (++m_depth > kMaxXrayNesting) return fail("JSON nested too deeply");
        if (m_frames.empty()) {
            m_members = Json::object();
            m_frames.push_back({&m_members, Keep::Profile, true});
            return true;
        }
        const Keep rule = nextRule();
        Json* kept = rule == Keep::Nothing ? nullptr : place(object ? Json::object() : Json::array());
        m_frames.push_back({kept, rule, object});
        return true;
    }

    bool close() {
        --m_depth;
        m_frames.pop_back();
        if (m_frames.empty()) finishProfile();
        return true;
    }

    // The profile just closed is the first object after the previous one: between them lie
    // only white space, "[" and ",".
    void finishProfile() {
        const std::size_t begin = m_body.find('{', m_cursor);
        if (begin == std::string_view::npos) throw SubscriptionException::parseError("malformed JSON");
        m_text.clear();
        m_cursor = appendCompactJson(m_body, begin, m_text);
        XrayProfile profile{std::move(m_members), m_text};  // the copy is exactly as long as the text
        m_members = Json();
        m_onProfile(profile);
    }

    std::string_view m_body;
    const std::function<void(XrayProfile&)>& m_onProfile;
    std::size_t m_cursor = 0;     // where the previous profile's text ended
    std::vector<Frame> m_frames;  // the open containers of the current profile
    Json m_members;               // the current profile's kept members
    Keep m_memberRule = Keep::Nothing;
    std::string m_key;   // the last key, when its value is kept
    std::string m_text;  // reused for each profile's compact text
    std::size_t m_depth = 0;
    bool m_inList = false;
    std::optional<std::string> m_failure;
};

}  // namespace

void readXrayProfiles(std::string_view body, const std::function<void(XrayProfile&)>& onProfile) {
    ProfileReader reader(body, onProfile);
    if (!Json::sax_parse(body.begin(), body.end(), &reader)) {
        throw SubscriptionException::parseError(reader.failure().value_or("malformed JSON"));
    }
}

}  // namespace tovra::app
