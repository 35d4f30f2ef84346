#pragma once

#include <QString>

namespace tovra::app {

// The application's diagnostic log: every line goes to standard error and is appended to
// "debug.log" in the user's state folder ($XDG_STATE_HOME/TovraVPN, by default
// ~/.local/state/TovraVPN). Nothing secret is ever written here.
class DebugLog {
public:
    static void write(const QString& line);
    // Where the file goes (tests point it elsewhere); an empty path writes standard error only.
    static void setFilePath(const QString& path);
    static QString filePath();
    static QString defaultFilePath();
};

}  // namespace tovra::app
