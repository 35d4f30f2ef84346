#include "shell/bootstrap.hpp"
#include "shell/host_context.hpp"

#include <cstdio>

// The library's one exported function: the host calls it once, with the window still hidden.
extern "C" Q_DECL_EXPORT int tovraAppMain(tovra::app::HostContext* host) {
    if (!host || !host->engine || !host->window) {
        std::fputs("TovraVPN: the host gave no engine or window\n", stderr);
        return 1;
    }
    // Lives until the process ends, like every object it makes.
    static auto* bootstrap = new tovra::app::Bootstrap(*host);
    const int code = bootstrap->run();
    if (code != 0) std::fputs("TovraVPN: no view could be created\n", stderr);
    return code;
}
