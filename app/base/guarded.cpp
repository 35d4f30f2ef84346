#include "base/guarded.hpp"

#include "base/debug_log.hpp"

#include <exception>

namespace tovra::app {

QString describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString uncaughtLine(const QString& error, const QString& stack) {
    return QStringLiteral("[uncaught] ") + error + QLatin1Char('\n') +
           (stack.isEmpty() ? QStringLiteral("no stack") : stack);
}

namespace {

// By the time a coroutine's exception reaches here, the stack it was thrown on is gone.
QCoro::Task<void> guard(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        DebugLog::write(uncaughtLine(describeError(std::current_exception()), QString()));
    }
}

}  // namespace

void runGuarded(QCoro::Task<void> task) {
    // The coroutine frame keeps itself alive until it ends; nobody needs to hold the task.
    auto running = guard(std::move(task));
    Q_UNUSED(running);
}

}  // namespace tovra::app
