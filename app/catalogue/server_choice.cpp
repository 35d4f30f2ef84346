/*
 * Ranks the candidates for the next connection; the first test that holds decides both the server
 * and the rule reported with it.
 */
#include "server_choice.hpp"

namespace tovra::app {

ServerChoice chooseServer(const ServerEntryPtr& selected, bool chosen,
                          const std::vector<ServerEntryPtr>& servers, const ServerEntryPtr& fastest) {
    if (selected && chosen) return {selected, ServerRule::Chosen};
    if (fastest) return {fastest, ServerRule::Fastest};
    if (selected) return {selected, ServerRule::First};
    // An empty list gives a null server.
    return {servers.empty() ? nullptr : servers.front(), ServerRule::First};
}

}  // namespace tovra::app
