#pragma once

#include <QString>

#include <cstdint>

namespace tovra::app {

// The tunnel service's STATUS reply, read.
struct ServiceStatus {
    bool running = false;
    std::int64_t sentBytes = 0;      // octets the system sent into the tunnel (upload)
    std::int64_t receivedBytes = 0;  // octets the tunnel delivered (download)
    std::int64_t seconds = 0;        // since the service saw the tunnel come up

    bool operator==(const ServiceStatus&) const = default;
};

// "RUNNING" and up to three decimal numbers (a missing or malformed one counts as 0); anything
// else ("STOPPED", an "ERR" text, nothing) is not running, with zeros.
ServiceStatus parseServiceStatus(const QString& reply);

}  // namespace tovra::app
