/*
 * Last stops for exceptions: runGuarded logs those of tasks that nobody awaits, and the terminate
 * handler logs what nothing caught. Both word them through describeError.
 */
#include "shell/guarded.hpp"

#include "shell/debug_log.hpp"

#include <exception>

namespace tovra::app {

// The pointer must not be null, as rethrowing a null one is undefined; rethrowing is the way to
// reach its type.
QString describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

namespace {

QCoro::Task<void> guard(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        DebugLog::write(QStringLiteral("[uncaught] ") + describeError(std::current_exception()));
    }
}

}  // namespace

void installUncaughtHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::set_terminate([] {
        const auto error = std::current_exception();
        DebugLog::write(QStringLiteral("[uncaught] ") +
                        (error ? describeError(error) : QStringLiteral("terminate")));
        // A terminate handler must not return, so the process ends here after logging.
        std::abort();
    });
}

void runGuarded(QCoro::Task<void> task) {
    // The coroutine frame keeps itself alive until it ends; nobody needs to hold the task.
    auto running = guard(std::move(task));
    Q_UNUSED(running);
}

}  // namespace tovra::app
