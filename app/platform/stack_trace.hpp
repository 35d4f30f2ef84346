#pragma once

#include <QString>

namespace tovra::app {

// The calling thread's stack as text, one frame a line (innermost first, this function left
// out), or empty when the platform cannot tell.
QString currentStackTrace();

}  // namespace tovra::app
