/*
 * Turns the current call stack into text, one line per frame.
 */
#include "platform/stack_trace.hpp"

#include <execinfo.h>

#include <cstdlib>

namespace tovra::app {

QString currentStackTrace() {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    if (count <= 1) return {};
    char** symbols = backtrace_symbols(frames, count);
    if (symbols == nullptr) return {};
    QString out;
    // Frame 0 is this function itself.
    for (int i = 1; i < count; ++i) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        out += QStringLiteral("  at ") + QString::fromLocal8Bit(symbols[i]);
    }
    // One block holds the array and its strings, so this frees both.
    std::free(symbols);
    return out;
}

}  // namespace tovra::app
