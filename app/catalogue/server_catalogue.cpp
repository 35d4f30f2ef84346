/*
 * Turns subscription entries into the texts, search results and selection the server screens use.
 * A name to be shown is stripped of controls and trimmed, loses a leading flag where asked, and is
 * capped last, so the limit counts only what remains. Searching and selecting read the raw names
 * instead and hand back the shared entries themselves, not copies.
 */
#include "catalogue/server_catalogue.hpp"

#include <algorithm>

#include <QCoreApplication>
#include <QString>

#include "catalogue/country_codes.hpp"
#include "catalogue/unicode_text.hpp"

namespace tovra::app {

namespace {

bool isFlagSeparator(QChar c) {
    return c.isSpace() || c == u'-' || c == u'\u2013' || c == u'\u2014' || c == u'\u00B7' || c == u'|' ||
           c == u',';
}

QString cleaned(std::string_view name) {
    return withoutControls(toQString(name)).trimmed();
}

}  // namespace

std::string plainName(std::string_view name) {
    return fromQString(cappedText(cleaned(name), kNameLimit));
}

std::string displayName(std::string_view name) {
    QString text = cleaned(name);
    if (leadingFlagLetters(text)) {
        // Counted in UTF-16 units: in "🇩🇪 - Berlin" the flag takes 0 to 3, the loop skips 4 to 6,
        // and "Berlin" starts at 7.
        qsizetype start = kFlagLength;
        while (start < text.size() && isFlagSeparator(text[start])) ++start;
        text = text.mid(start).trimmed();
    }
    return fromQString(cappedText(text, kNameLimit));
}

std::string automaticServerLabel() {
    // Translated through the app's .ts files under "ServerCatalogue".
    return fromQString(QCoreApplication::translate("ServerCatalogue", "Automatic Server"));
}

std::string serverLabel(const ServerEntry* entry) {
    if (entry == nullptr || cleaned(entry->name).isEmpty()) return automaticServerLabel();
    return displayName(entry->name);
}

std::vector<ServerEntryPtr> filterServers(const std::vector<ServerEntryPtr>& servers,
                                          std::string_view query) {
    // An empty query gives an empty needle, which every name contains, so the whole list comes
    // back.
    const QString needle = lowerCased(query);
    std::vector<ServerEntryPtr> found;
    std::copy_if(servers.begin(), servers.end(), std::back_inserter(found),
                 [&](const ServerEntryPtr& entry) { return lowerCased(entry->name).contains(needle); });
    return found;
}

ServerEntryPtr selectionAfterLoad(const std::vector<ServerEntryPtr>& servers, const ServerEntryPtr& selected,
                                  bool tunnelActive) {
    if (selected) {
        // Names must match exactly, case included; when several entries share the name, the first
        // one is taken.
        const auto same = std::find_if(servers.begin(), servers.end(), [&](const ServerEntryPtr& entry) {
            return entry->name == selected->name;
        });
        if (same != servers.end()) return *same;
    }
    // With a tunnel active and nothing selected this returns null, even if the list has entries.
    if (tunnelActive) return selected;
    return servers.empty() ? nullptr : servers.front();
}

}  // namespace tovra::app
