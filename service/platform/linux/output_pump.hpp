#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace tovra::service::platform {

// Reads a core's output from a pipe on a thread of its own and appends it to the log file in a
// folder held open by descriptor. Past the limit the file is renamed to "<name>.1" and a new one
// begun; a cut falls after the last line end that fits, when there is one. The pipe is always
// drained, even when the file cannot be written (full disk): the core must never block on its
// own output.
class OutputPump {
public:
    // Takes `pipeFd`, `dirFd` and `fileFd` (all open); throws std::system_error when the thread
    // cannot start, closing nothing.
    OutputPump(int pipeFd, int dirFd, int fileFd, std::string name, std::uint64_t limit);
    ~OutputPump();
    OutputPump(const OutputPump&) = delete;
    OutputPump& operator=(const OutputPump&) = delete;

    // Takes what is in the pipe now, stops and closes the file. Once the core and its group are
    // gone, that is all of their output; a process that escaped the group is not waited for.
    void finish();

private:
    void run();
    void store(const char* data, std::size_t size);
    void rotate();

    int m_pipe;
    int m_dir;
    int m_file;
    int m_stop[2] = {-1, -1};
    const std::string m_name;
    const std::uint64_t m_limit;
    std::uint64_t m_size = 0;
    std::thread m_thread;
};

// Opens `name` in the folder `dirFd` for the log: created or truncated, mode 0600, never through
// a link. Returns the descriptor or -1.
int openLogFile(int dirFd, const std::string& name);

}  // namespace tovra::service::platform
