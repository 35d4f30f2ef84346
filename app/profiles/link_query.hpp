#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QUrl;

namespace tovra::app {

// The query parameters of a share link, names and values percent-decoded with "+" read as a
// space. When a name repeats, the last value counts.
class LinkQuery {
public:
    LinkQuery() = default;
    explicit LinkQuery(std::vector<std::pair<std::string, std::string>> items);
    // Throws SingboxConfigException("invalid_profile") when a decoded text is not UTF-8.
    static LinkQuery fromUrl(const QUrl& url);

    std::optional<std::string_view> value(std::string_view name) const;
    std::string_view valueOr(std::string_view name, std::string_view fallback = {}) const;

private:
    std::vector<std::pair<std::string, std::string>> m_items;
};

}  // namespace tovra::app
