#include "shell/uncaught_handler.hpp"

#include "base/debug_log.hpp"
#include "base/guarded.hpp"
#include "platform/stack_trace.hpp"

#include <exception>

namespace tovra::app {

void installUncaughtHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // An exception nothing catches reaches terminate before the stack unwinds: the stack here is
    // the one it was thrown on.
    std::set_terminate([] {
        const auto error = std::current_exception();
        DebugLog::write(
            uncaughtLine(error ? describeError(error) : QStringLiteral("terminate"), currentStackTrace()));
        std::abort();
    });
}

}  // namespace tovra::app
