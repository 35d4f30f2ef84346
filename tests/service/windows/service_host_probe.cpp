// A stand-in service for the service manager's tests: the real manager of makeServiceManager
// around a program that only leaves marks. It reads everything from files beside its executable,
// since the service control manager starts it with no arguments and an environment of its own:
//   name.txt     the service name to register and run as
//   fail-start   when present, the program's start fails with "probe start refused"
//   markers.txt  written by it: "start" and "stop" as the program's calls happen (stop takes
//                half a second first), then "run: ok" or "run: <error>" when the run returns
// With a word (install, uninstall, start, stop) it does what the service's command line does
// with it and prints the same lines; with none it runs.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/service_manager.hpp"

namespace {

namespace fs = std::filesystem;
using tovra::service::platform::makeServiceManager;

fs::path ownFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return fs::path(path).parent_path();
}

void mark(const fs::path& folder, const std::string& line) {
    std::ofstream(folder / "markers.txt", std::ios::app) << line << '\n';
}

int fail(std::string_view step, const std::string& error) {
    std::cerr << step << ": " << error << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = ownFolder();
    std::ifstream nameFile(folder / "name.txt");
    std::string name;
    std::getline(nameFile, name);
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));

    std::string error;
    const auto manager = makeServiceManager({.name = name,
                                             .displayName = name + " display",
                                             .description = "Probe " + name + " (a test).",
                                             .program = self},
                                            error);
    if (!manager) return fail("service", error);

    if (argc < 2) {
        error = manager->run({
            .start = [&]() -> std::string {
                mark(folder, "start");
                if (fs::exists(folder / "fail-start")) return "probe start refused";
                return {};
            },
            .stop =
                [&] {
                    // Slow, as the engine's stop is: a stop request that did not wait would be seen.
                    Sleep(500);
                    mark(folder, "stop");
                },
        });
        mark(folder, "run: " + (error.empty() ? std::string("ok") : error));
        return error.empty() ? 0 : fail("run", error);
    }
    const std::string_view word = argv[1];
    if (word == "install") {
        if (error = manager->install(); !error.empty()) return fail("install", error);
        std::cout << "installed\n";
        return 0;
    }
    if (word == "uninstall") {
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
    std::cerr << "usage: service_host_probe [install|uninstall|start|stop]\n";
    return 2;
}
