#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

namespace tovra::app {

// What an error says of itself: a C++ exception's what(), else "unknown error".
QString describeError(std::exception_ptr error);

// The log entry of an uncaught error: "[uncaught] ", the error, a line break, then the stack it
// was raised on, or "no stack" when nothing is known of it.
QString uncaughtLine(const QString& error, const QString& stack);

// Runs a task to its end without anyone waiting for it; an exception it throws is logged as
// "[uncaught] " and goes no further.
void runGuarded(QCoro::Task<void> task);

// The same for a task whose result nobody needs.
template <typename T>
void runGuarded(QCoro::Task<T> task) {
    runGuarded([](QCoro::Task<T> inner) -> QCoro::Task<void> { co_await std::move(inner); }(std::move(task)));
}

}  // namespace tovra::app
