// Owns a tunnel engine the way the service does, starts one core and then waits to be killed:
// the tests kill it (SIGKILL, TerminateProcess) and expect the core to go with it.
//   tovra-engine-holder <program data folder> <core folder>
// Prints the START reply as one line on stdout.
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/engine.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tovra-engine-holder <program data> <core folder>\n");
        return 2;
    }
    tovra::service::Engine engine(tovra::service::Paths::under(argv[1], argv[2]));
    // START runs on a thread that ends at once, as a connection's would: the core must not
    // take that thread's end for the service's.
    std::string reply;
    std::thread([&] {
        reply = engine.start(R"({"type":"vless","server":"192.0.2.1","server_port":443})");
    }).join();
    std::printf("%s\n", reply.c_str());
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
