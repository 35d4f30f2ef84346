/*
 * Gives the fixed default folder for program data on Linux.
 */
#include "platform/program_data.hpp"

namespace tovra::app {

QString programDataDefault() {
    return QStringLiteral("/var/lib");
}

}  // namespace tovra::app
