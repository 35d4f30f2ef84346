#pragma once

#include <stdexcept>
#include <string>

namespace tovra::app {

// A plug-in could not do what it was asked (no window yet, no tray on this desktop, ...).
class PlatformException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tovra::app
