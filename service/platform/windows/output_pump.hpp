#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "platform/windows/handles.hpp"

namespace tovra::service::platform {

// Reads a core's output from a pipe on a thread of its own and appends it to the log file, which
// only SYSTEM and Administrators may read. Past the limit the file is renamed to "<name>.1" and a
// new one begun; a cut falls after the last line end that fits, when there is one. The pipe is
// always drained, even when the file cannot be written (full disk): the core must never block on
// its own output.
class OutputPump {
public:
    // Takes the pipe's read end; throws std::system_error when the thread cannot start.
    OutputPump(Handle pipe, std::filesystem::path logPath, std::uint64_t limit);
    ~OutputPump();
    OutputPump(const OutputPump&) = delete;
    OutputPump& operator=(const OutputPump&) = delete;

    // Takes what is in the pipe now, stops and closes the file. Once the core and its job are
    // gone, that is all of their output.
    void finish();

    // Opens the log file at `path` new (a link or file there is removed first, never followed),
    // readable by SYSTEM and Administrators only.
    static Handle openLog(const std::filesystem::path& path);

private:
    void run();
    // Reads what the pipe holds now into the log; false when every writer has gone.
    bool drain();
    void store(const char* data, std::size_t size);
    void rotate();

    Handle m_pipe;
    const std::filesystem::path m_path;
    Handle m_file;
    Handle m_stop;
    const std::uint64_t m_limit;
    std::uint64_t m_size = 0;
    std::array<char, 65536> m_buffer;  // the pump thread's alone
    std::thread m_thread;
};

}  // namespace tovra::service::platform
