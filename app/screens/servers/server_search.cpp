/*
 * Finds the servers whose names contain a typed text and returns their positions in the list
 * rather than copies. A search lower-cases its query, makes sure the lower-cased names exist, then
 * scans either the whole list or an earlier result.
 */
#include "server_search.hpp"

#include <QStringMatcher>

#include "catalogue/unicode_text.hpp"

namespace tovra::app {

ServerSearch::ServerSearch(std::vector<ServerEntryPtr> servers) : m_servers(std::move(servers)) {}

void ServerSearch::index() {
    // Equal sizes mean the names are already built; an empty list passes here too.
    if (m_lowerNames.size() == m_servers.size()) return;
    m_lowerNames.clear();
    m_lowerNames.reserve(m_servers.size());
    for (const ServerEntryPtr& entry : m_servers) m_lowerNames.push_back(lowerCased(entry->name));
}

ServerSearch::Rows ServerSearch::find(const QString& query) {
    Rows rows;
    const QString needle = searchText(query);
    if (needle.isEmpty()) {
        rows.resize(m_servers.size());
        for (std::uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
        return rows;
    }
    index();
    const QStringMatcher matcher(needle);
    for (std::uint32_t i = 0; i < m_lowerNames.size(); ++i)
        if (matcher.indexIn(m_lowerNames[i]) >= 0) rows.push_back(i);
    return rows;
}

ServerSearch::Rows ServerSearch::narrow(const Rows& rows, const QString& query) {
    const QString needle = searchText(query);
    // Clearing the text must bring back every server, and `rows` may lack some, so the search
    // starts over.
    if (needle.isEmpty()) return find(query);
    index();
    const QStringMatcher matcher(needle);
    Rows kept;
    // Positions past the end of this list are dropped, not read.
    for (const std::uint32_t i : rows)
        if (i < m_lowerNames.size() && matcher.indexIn(m_lowerNames[i]) >= 0) kept.push_back(i);
    return kept;
}

EmptyListText emptyListText(bool listEmpty, bool searching, bool hasErrorCode) {
    if (!listEmpty) return EmptyListText::None;
    if (searching) return EmptyListText::NoResults;
    if (hasErrorCode) return EmptyListText::Error;
    return EmptyListText::Loading;
}

}  // namespace tovra::app
