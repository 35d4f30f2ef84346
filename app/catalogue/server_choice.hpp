#pragma once

#include <vector>

#include "catalogue/server_entry.hpp"

namespace tovra::app {

// Why a connection goes to the server it goes to.
enum class ServerRule {
    Chosen,   // the user picked it in the list
    Fastest,  // no pick: the lowest connect time measured in the last ten minutes
    First,    // no pick and no recent measurement: the automatic selection, or the list's first
};

struct ServerChoice {
    ServerEntryPtr server;  // null: there is none to connect to
    ServerRule rule = ServerRule::First;
};

// The server the next connection uses. `selected` is the controller's selection and `chosen`
// tells whether the user made it (a load selects on its own); `fastest` is the measured winner
// of the list, null without a recent test.
ServerChoice chooseServer(const ServerEntryPtr& selected, bool chosen,
                          const std::vector<ServerEntryPtr>& servers, const ServerEntryPtr& fastest);

}  // namespace tovra::app
