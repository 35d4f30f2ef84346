#pragma once

#include <QString>

namespace tovra::app {

// The folder that stands in for ProgramData when the variable is unset or empty: the one the
// service falls back to, so that both sides meet at the same token file.
QString programDataDefault();

}  // namespace tovra::app
