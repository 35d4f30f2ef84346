#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QtGlobal>

#include "catalogue/server_entry.hpp"

namespace tovra::app {

// The rules that turn subscription entries into what the servers screens show and use. The list
// itself lives in the connection controller; these are its plain parts.

// Names come from the subscription, which anyone may write. Whatever shows one goes through
// plainName or displayName, so that a name can neither read backwards, reorder the text around
// it, break a line nor grow without end.
inline constexpr qsizetype kNameLimit = 120;  // user-perceived characters, the ellipsis included

// The name made safe to show: control characters removed (a tab, a line break and other white
// space controls become a space), direction overrides, embeddings, isolates and marks removed,
// trimmed, and capped at kNameLimit characters with "…". A flag emoji stays.
std::string plainName(std::string_view name);

// The name as the screens show it: plainName, and when it starts with a flag emoji, without the
// flag and the separators after it (white space, "-", "–", "—", "·", "|", ",").
std::string displayName(std::string_view name);

// "Automatic Server" in the language of the translators installed now (English without one).
std::string automaticServerLabel();

// What stands for a server on screen: displayName of its name, or the automatic label when there
// is no entry or its plainName is empty.
std::string serverLabel(const ServerEntry* entry);

// The servers screen's search: the entries whose lower-cased name contains the lower-cased
// query, in order. Only the name is searched, never the country.
std::vector<ServerEntryPtr> filterServers(const std::vector<ServerEntryPtr>& servers, std::string_view query);

// The selection after a successful load: the first new entry named exactly like `selected`;
// else, while no tunnel is active (connected, connecting, reconnecting or disconnecting), the
// first entry; while one is, `selected` itself, even though it left the list.
ServerEntryPtr selectionAfterLoad(const std::vector<ServerEntryPtr>& servers, const ServerEntryPtr& selected,
                                  bool tunnelActive);

}  // namespace tovra::app
