/*
 * Splits a JSON subscription into profiles while it is being parsed. The parser's events drive
 * ProfileBuilder: open and value put nodes into the innermost container through place, and close
 * hands over the profile once its outermost object ends. A handler that returns false stops the
 * parser, and readXrayProfiles turns the stored reason into an exception. Profiles completed
 * before an error have already reached the callback, so a caller that wants all or nothing must
 * discard them itself.
 */
#include "profiles/xray_profile_reader.hpp"

#include <optional>
#include <string>
#include <vector>

#include "profiles/subscription_exception.hpp"

namespace tovra::app {

namespace {

using Json = nlohmann::json;

// Builds each profile from the parser's events and hands it on when it closes.
class ProfileBuilder : public nlohmann::json_sax<Json> {
public:
    explicit ProfileBuilder(const std::function<void(const Json&)>& onProfile) : m_onProfile(onProfile) {}

    const std::optional<std::string>& failure() const { return m_failure; }

    bool null() override { return value(Json()); }
    bool boolean(bool v) override { return value(Json(v)); }
    bool number_integer(number_integer_t v) override { return value(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
    bool string(string_t& v) override { return value(Json(std::move(v))); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool key(string_t& v) override {
        // Held until the value arrives. A nested object may overwrite it safely, since its own
        // slot in the parent has been made by then.
        m_key = std::move(v);
        return true;
    }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override {
        // The top-level array is the list of profiles, not a profile.
        if (m_depth == 0 && !m_inList) {
            m_inList = true;
            ++m_depth;
            return true;
        }
        return open(Json::array());
    }
    bool end_object() override { return close(); }
    bool end_array() override {
        // With no container of a profile open, the array that ends can only be the top-level list.
        if (m_path.empty()) {
            --m_depth;
            return true;
        }
        return close();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        return fail(e.what());
    }

private:
    bool fail(std::string text) {
        m_failure = std::move(text);
        return false;
    }

    // Places a value in the open container, or starts a profile with it.
    Json* place(Json&& v) {
        if (m_path.empty()) {
            m_profile = std::move(v);
            return &m_profile;
        }
        Json& parent = *m_path.back();
        if (parent.is_array()) {
            // Appending may move the array's earlier elements, but those are closed by now. Only
            // the innermost container grows, so the pointers in m_path stay valid.
            parent.push_back(std::move(v));
            return &parent.back();
        }
        // Finds the slot of a repeated name or creates a new one; the assignment then replaces the
        // earlier value.
        Json& slot = parent[m_key];
        slot = std::move(v);
        return &slot;
    }

    bool value(Json&& v) {
        // Catches a bare value where a profile should start, as in "[1]" or a body of just "true".
        if (m_path.empty()) return fail("profile is not a JSON object");
        place(std::move(v));
        return true;
    }

    bool open(Json&& container) {
        if (m_path.empty() && !container.is_object()) return fail("profile is not a JSON object");
        // Allows 256 containers open at once and fails on the 257th. Inside a list the list takes
        // one of them, which leaves 255 for the profile.
        if (++m_depth > kMaxXrayNesting) return fail("JSON nested too deeply");
        m_path.push_back(place(std::move(container)));
        return true;
    }

    bool close() {
        --m_depth;
        m_path.pop_back();
        if (m_path.empty()) {
            // The reference is good only during the call, because the profile is cleared right
            // after; a callback must copy what it wants to keep.
            m_onProfile(m_profile);
            m_profile = Json();
        }
        return true;
    }

    // Held by reference, so the function must outlive the builder.
    const std::function<void(const Json&)>& m_onProfile;
    std::vector<Json*> m_path;  // the open containers of the profile being built
    Json m_profile;
    std::string m_key;
    std::size_t m_depth = 0;
    bool m_inList = false;
    std::optional<std::string> m_failure;
};

}  // namespace

void readXrayProfiles(std::string_view body, const std::function<void(const Json&)>& onProfile) {
    ProfileBuilder builder(onProfile);
    if (!Json::sax_parse(body.begin(), body.end(), &builder)) {
        throw SubscriptionException::parseError(builder.failure().value_or("malformed JSON"));
    }
}

}  // namespace tovra::app
