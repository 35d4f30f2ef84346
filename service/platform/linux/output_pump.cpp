/*
 * Copies a core's output from a pipe into a log file, keeping one older piece beside it. The
 * constructor starts a thread in run(), which polls the pipe and a stop pipe and passes each block
 * to store(); store() writes it and calls rotate() when the cut reports a full file. While the
 * thread lives, m_file and m_size are its own, so finish() must join it before the destructor
 * closes the descriptors.
 */
#include "platform/linux/output_pump.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/log_cut.hpp"

namespace tovra::service::platform {

int openLogFile(int dirFd, const std::string& name) {
    const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // An existing file keeps its old mode through openat(); set ours.
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The thread starts last, once the fields it reads are set. If it cannot start, only the stop pipe
// is closed: the other three descriptors stay with the caller.
OutputPump::OutputPump(int pipeFd, int dirFd, int fileFd, std::string name, std::uint64_t limit)
    : m_pipe(pipeFd),
      m_dir(dirFd),
      m_file(fileFd),
      m_name(std::move(name)),
      m_limit(std::max<std::uint64_t>(limit, 1)) {
    if (::pipe2(m_stop, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    try {
        m_thread = std::thread([this] { run(); });
    } catch (...) {
        ::close(m_stop[0]);
        ::close(m_stop[1]);
        throw;
    }
}

OutputPump::~OutputPump() {
    finish();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::close(m_pipe);
    ::close(m_dir);
    if (m_file >= 0) ::close(m_file);
}

void OutputPump::finish() {
    // After a join the thread is no longer joinable, so a second call, such as the destructor's,
    // returns at once.
    if (!m_thread.joinable()) return;
    const char wake = 1;
    ssize_t ignored = ::write(m_stop[1], &wake, 1);
    static_cast<void>(ignored);
    m_thread.join();
}

void OutputPump::run() {
    std::array<char, 65536> buffer{};
    for (;;) {
        std::array<pollfd, 2> entries{{{m_pipe, POLLIN, 0}, {m_stop[0], POLLIN, 0}}};
        if (::poll(entries.data(), entries.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Stop wins over waiting data, or a writer that keeps the pipe filled could hold the loop
        // here.
        const bool stop = (entries[1].revents & POLLIN) != 0;
        if (!stop && (entries[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::read(m_pipe, buffer.data(), buffer.size());
            if (n > 0) {
                store(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                return;  // every writer has gone
            }
            continue;
        }
        if (stop) {
            // What is in the pipe now (a pipe holds 64 KiB unless someone grew it), then no more:
            // a process that escaped the core's group cannot keep the pump going.
            ::fcntl(m_pipe, F_SETFL, ::fcntl(m_pipe, F_GETFL) | O_NONBLOCK);
            // At most 64 reads of 65536 bytes, 4 MiB in all; an empty pipe gives EAGAIN and ends
            // the loop sooner.
            for (int reads = 0; reads < 64; ++reads) {
                const ssize_t n = ::read(m_pipe, buffer.data(), buffer.size());
                if (n > 0) {
                    store(buffer.data(), static_cast<std::size_t>(n));
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else {
                    break;
                }
            }
            return;
        }
    }
}

void OutputPump::store(const char* data, std::size_t size) {
    while (size > 0 && m_file >= 0) {
        const LogCut cut = cutLog({data, size}, m_size, m_limit);
        // write() may accept less than asked: with 60 of 100 bytes written, the next pass sends
        // the last 40.
        for (std::size_t written = 0; written < cut.take;) {
            const ssize_t n = ::write(m_file, data + written, cut.take - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // a full disk: this part is lost, the pipe still drained
            written += static_cast<std::size_t>(n);
        }
        m_size += cut.take;
        data += cut.take;
        size -= cut.take;
        if (cut.full) rotate();
    }
}

void OutputPump::rotate() {
    ::close(m_file);
    // renameat() moves the name itself: a link at either name is never followed.
    const std::string older = m_name + ".1";
    ::renameat(m_dir, m_name.c_str(), m_dir, older.c_str());
    // Opened only after the rename, since O_TRUNC would empty the full log. On -1, store() drops
    // later output while run() keeps draining.
    m_file = openLogFile(m_dir, m_name);
    m_size = 0;
}

}  // namespace tovra::service::platform
