/*
 * Turns the TOVRA_VERSION macro, which must be a string literal, into text.
 */
#include "shell/app_info.hpp"

namespace tovra::app {

QString AppInfo::version() {
    return QStringLiteral(TOVRA_VERSION);
}

}  // namespace tovra::app
