// The client's cost of one status poll: CPU time on the client's thread per readStatus against a
// loopback service that answers at once, against a bare blocking loopback exchange of the same
// bytes; and resident memory after 1,000 and 10,000 polls (it must not grow).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <thread>

#include "tunnel/service_client.hpp"

namespace {

// Counts only CPU time used by the calling thread, so time spent blocked on a socket and the work
// of the server thread stay out of both figures.
double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The second number in statm is the resident size in pages; with 4096-byte pages each one counts
// as 4 KiB.
long rssKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Answers every connection with one STATUS line and closes, on its own thread.
std::uint16_t serveStatus(std::atomic<bool>& stop) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so the kernel picks a free one at bind, and getsockname writes it
    // back into addr for the return value.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(fd, 64);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // The flag is captured by reference and read only between connections; the socket is copied.
    // The reply's first number, 123456, is what main expects to find in sentBytes.
    std::thread([fd, &stop] {
        char buffer[256];
        while (!stop) {
            const int peer = ::accept(fd, nullptr, nullptr);
            if (peer < 0) continue;
            (void)!::recv(peer, buffer, sizeof buffer, 0);
            (void)!::send(peer, "RUNNING 123456 654321 42\n", 25, MSG_NOSIGNAL);
            ::close(peer);
        }
    }).detach();
    return ntohs(addr.sin_port);
}

void bareExchange(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char buffer[256];
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        (void)!::send(fd, "STATUS 0123456789abcdef\n", 24, MSG_NOSIGNAL);
        // Reads until the server closes the connection, so the exchange covers the whole reply
        // however it is split up.
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    }
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The temporary stream is closed at the end of this statement, so the token is on disk before
    // the client is given its path.
    std::ofstream(dir.filePath(QStringLiteral("token")).toStdString()) << "0123456789abcdef\n";
    std::atomic<bool> stop{false};
    const std::uint16_t port = serveStatus(stop);
    constexpr int kPolls = 10000;

    double start = threadCpuSeconds();
    for (int i = 0; i < kPolls; ++i) bareExchange(port);
    const double bare = (threadCpuSeconds() - start) / kPolls;

    const tovra::app::ServiceClient client(dir.filePath(QStringLiteral("token")), port);
    long rssAt1000 = 0;
    std::int64_t checksum = 0;
    start = threadCpuSeconds();
    for (int i = 0; i < kPolls; ++i) {
        QEventLoop loop;
        bool done = false;
        // The coroutine reaches its captures through this lambda object, so the lambda has to be a
        // named variable that outlives the task.
        auto poll = [&]() -> QCoro::Task<void> {
            const auto status = co_await client.readStatus();
            checksum += status.sentBytes;
            done = true;
            loop.quit();
        };
        auto task = poll();
        // If the poll finished without suspending, its quit came before the loop ran and would
        // have no effect, so exec would never return.
        if (!done) loop.exec();
        if (i + 1 == 1000) rssAt1000 = rssKiB();
    }
    const double perPoll = (threadCpuSeconds() - start) / kPolls;
    const long rssAt10000 = rssKiB();
    stop = true;

    std::printf("baseline bare loopback exchange, client CPU: %.1f us\n", bare * 1e6);
    std::printf("readStatus poll, client CPU: %.1f us (%.1fx baseline)\n", perPoll * 1e6, perPoll / bare);
    std::printf("RSS after 1000 polls: %ld KiB\n", rssAt1000);
    std::printf("RSS after 10000 polls: %ld KiB (growth %ld KiB)\n", rssAt10000, rssAt10000 - rssAt1000);
    std::printf("checksum %lld\n", static_cast<long long>(checksum));
    // Each poll must add exactly 123456, giving 1234560000 over 10000 polls; a reply that was lost
    // or misread changes the sum and fails the run.
    return checksum == static_cast<std::int64_t>(kPolls) * 123456 ? 0 : 1;
}
