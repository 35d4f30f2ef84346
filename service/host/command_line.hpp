#pragma once

namespace tovra::service {

// The service executable's command line: install, uninstall, start, stop, or no argument to run.
// Prints its one-line results and returns the exit code.
int runCommandLine(int argc, char** argv);

}  // namespace tovra::service
