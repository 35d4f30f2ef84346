#include "shell/bootstrap.hpp"
#include "shell/host_context.hpp"

#include <cstdio>

// The view modules' type registrations, generated into their static libraries. Naming them here
// links each into the application library, where it registers its module when the library loads.
void qml_register_types_Tovra_theme();
void qml_register_types_Tovra_l10n();
void qml_register_types_Tovra_shell();
void qml_register_types_Tovra_screens();

namespace {

[[gnu::used]] void (*const kViewModules[])() = {
    &qml_register_types_Tovra_theme,
    &qml_register_types_Tovra_l10n,
    &qml_register_types_Tovra_shell,
    &qml_register_types_Tovra_screens,
};

}  // namespace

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
