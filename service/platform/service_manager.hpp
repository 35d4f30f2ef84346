#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tovra::service::platform {

// What the service registers with the operating system's service manager.
struct ServiceRegistration {
    std::string name;               // the registered name
    std::string displayName;        // what the service manager shows to people
    std::string description;        // one sentence about the service
    std::filesystem::path program;  // absolute path of the executable, started with no arguments
    // The control channel's address, which the service manager holds and hands over to the
    // service (socket activation) where it can.
    std::string listenStream = "127.0.0.1:47654";
};

// The program that the service manager runs.
struct ServiceProgram {
    std::function<std::string()> start;  // error text, empty on success
    std::function<void()> stop;          // always succeeds
};

// The operating system's service manager, as the command line needs it. Errors are texts for
// the command line's failure lines; empty means success.
class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // Registers the service to start at boot, running as the system account, with the service
    // manager holding its port where it can.
    virtual std::string install() = 0;
    // Removes the registration; the files of the service stay.
    virtual std::string uninstall() = 0;
    // Ask the manager to start or stop the service; the outcome is not reported.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Runs `program`: started by the service manager, until it says stop; started any other
    // way, until interrupted. Returns start's error, or empty once stopped.
    virtual std::string run(const ServiceProgram& program) = 0;
};

// The platform's service manager for `registration`; on failure null, with `error` set.
std::unique_ptr<ServiceManager> makeServiceManager(ServiceRegistration registration, std::string& error);

}  // namespace tovra::service::platform
