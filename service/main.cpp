/*
 * Hands the process arguments to runCommandLine() and returns its exit code.
 */
#include "host/command_line.hpp"

int main(int argc, char** argv) {
    return tovra::service::runCommandLine(argc, argv);
}
