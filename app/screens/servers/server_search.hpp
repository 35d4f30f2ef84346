#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "catalogue/server_entry.hpp"

namespace tovra::app {

// The servers screen's search over one server list, made for lists of tens of thousands: every
// name is lower-cased once, on the first search of the list, and each query is then a plain
// substring scan. The rule is the catalogue's (`filterServers`): an entry is kept when its whole
// stored name, lower-cased, contains the lower-cased query; the order of the list is kept.
class ServerSearch {
public:
    using Rows = std::vector<std::uint32_t>;  // positions in the list, ascending

    ServerSearch() = default;
    explicit ServerSearch(std::vector<ServerEntryPtr> servers);

    const std::vector<ServerEntryPtr>& servers() const { return m_servers; }

    // The rows kept for `query` as the field holds it (any case, untrimmed).
    Rows find(const QString& query);
    // The same, for a query that contains the one that gave `rows`: every match of the longer
    // query is among them, so only they are looked at again.
    Rows narrow(const Rows& rows, const QString& query);

    // The search text of a field: its whole text, lower-cased, not trimmed.
    static QString searchText(const QString& fieldText) { return fieldText.toLower(); }

private:
    void index();

    std::vector<ServerEntryPtr> m_servers;
    std::vector<QString> m_lowerNames;  // empty until the first search
};

// What the list area shows when the filtered list is empty, in order of precedence.
enum class EmptyListText {
    None,       // the list is not empty
    NoResults,  // a search found nothing, whatever the error code
    Error,      // no search and the controller holds an error code
    Loading,    // no search, no error: the list has not come yet
};

EmptyListText emptyListText(bool listEmpty, bool searching, bool hasErrorCode);

}  // namespace tovra::app
