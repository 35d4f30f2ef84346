/*
 * Turns the first command-line word into one action on the platform's service manager and the
 * outcome into an exit code: 0 for success, 1 for a reported failure, 2 for an unknown word. With
 * no word it runs the service itself, handing the manager two callbacks that start and stop one
 * Program. The manager is made before the word is looked at, so even a mistyped word ends with 1
 * when no manager can be had.
 */
#include "host/command_line.hpp"

#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "engine/engine.hpp"
#include "host/program.hpp"
#include "paths.hpp"
#include "platform/executable.hpp"
#include "platform/peers.hpp"
#include "platform/service_manager.hpp"
#include "platform/socket_activation.hpp"

namespace tovra::service {

namespace {

platform::ServiceRegistration serviceRegistration() {
    return {
        .name = "TovraVPNService",
        .displayName = "TovraVPN Service",
        .description = "TovraVPN secure tunnel service (manages the sing-box WinTUN tunnel).",
        .program = platform::executablePath(),
    };
}

int fail(std::string_view step, const std::string& error) {
    std::cerr << step << ": " << error << '\n';
    return 1;
}

int run(platform::ServiceManager& manager) {
    // Both read the environment before the service manager's run takes its variables away.
    ChannelOptions channel;
    channel.invoker = platform::sudoInvoker();
    channel.inheritedListener = platform::inheritedListener();
    Program program(Paths::fromEnvironment(), std::move(channel));
    // The callbacks hold the local program by reference, so they must not be called once this
    // function has returned.
    const std::string error = manager.run({
        .start = [&] { return program.start(); },
        .stop = [&] { program.stop(); },
    });
    return error.empty() ? 0 : fail("run", error);
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    std::string error;
    const auto manager = platform::makeServiceManager(serviceRegistration(), error);
    if (!manager) return fail("service", error);
    if (argc < 2) return run(*manager);

    // Only the first argument counts, matched exactly.
    const std::string_view word = argv[1];
    if (word == "install") {
        try {
            // The token comes before the registration: ensureToken() reports failure by throwing,
            // and the return below then leaves the service unregistered.
            Engine(Paths::fromEnvironment()).ensureToken();
        } catch (const std::exception& e) {
            return fail("install", std::string("token: ") + e.what());
        }
        // An empty text means success here, as it does for the other manager calls that return
        // one.
        if (error = manager->install(); !error.empty()) return fail("install", error);
        std::cout << "installed\n";
        return 0;
    }
    if (word == "uninstall") {
        // A fresh engine owns no core: this only waits for a leftover tunnel adapter to go.
        Engine(Paths::fromEnvironment()).stop();
        if (error = manager->uninstall(); !error.empty()) return fail("uninstall", error);
        std::cout << "uninstalled\n";
        return 0;
    }
    if (word == "start") {
        manager->start();
        return 0;
    }
    if (word == "stop") {
        manager->stop();
        return 0;
    }
    std::cerr << "usage: tovra-vpn-service [install|uninstall|start|stop]\n";
    return 2;
}

}  // namespace tovra::service
