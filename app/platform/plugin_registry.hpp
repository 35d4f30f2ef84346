#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovra::app {

// The plug-ins the host hands to the application, by name, in the order they were registered.
// The host registers each under its name; the application asks by name and type. A plug-in
// registered twice keeps its first entry.
class PluginRegistry {
public:
    // The six names, in the host's registration order.
    static constexpr std::string_view kSecureStorage = "secure_storage";
    static constexpr std::string_view kBiometric = "biometric";
    static constexpr std::string_view kScreenInfo = "screen_info";
    static constexpr std::string_view kTray = "tray";
    static constexpr std::string_view kUrlOpener = "url_opener";
    static constexpr std::string_view kWindow = "window";

    template <typename T>
    void add(std::string_view name, std::shared_ptr<T> plugin) {
        if (has(name)) return;
        m_entries.push_back({std::string(name), std::shared_ptr<void>(std::move(plugin))});
    }

    // Null when nothing is registered under the name. The caller names the type the host
    // registered under that name (one interface per name, above).
    template <typename T>
    T* get(std::string_view name) const {
        for (const auto& e : m_entries)
            if (e.name == name) return static_cast<T*>(e.plugin.get());
        return nullptr;
    }

    bool has(std::string_view name) const {
        for (const auto& e : m_entries)
            if (e.name == name) return true;
        return false;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : m_entries) out.push_back(e.name);
        return out;
    }

private:
    struct Entry {
        std::string name;
        std::shared_ptr<void> plugin;
    };
    std::vector<Entry> m_entries;
};

}  // namespace tovra::app
