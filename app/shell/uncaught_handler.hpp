#pragma once

namespace tovra::app {

// Logs uncaught errors as "[uncaught] " with what is known of them: a C++ exception that nothing
// caught ends the process after that line, with the stack where it was thrown.
void installUncaughtHandler();

}  // namespace tovra::app
