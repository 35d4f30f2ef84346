#include "platform/windows/output_pump.hpp"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "platform/log_cut.hpp"

namespace tovra::service::platform {

namespace {

// How long the pump sleeps when the pipe is empty; output reaches the log at most this late.
constexpr DWORD kIdleWaitMs = 50;

}  // namespace

Handle OutputPump::openLog(const std::filesystem::path& path) {
    // DeleteFileW removes a link itself, never its target; CREATE_NEW then refuses anything that
    // appeared in between.
    DeleteFileW(path.c_str());
    const Descriptor descriptor(kPrivateFileSddl);
    if (descriptor.get() == nullptr) return {};
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &security,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.valid() || GetLastError() != ERROR_FILE_EXISTS) return file;
    // Still there: someone reads it without letting it be deleted. Begin it afresh in place,
    // unless it is a link.
    file = Handle(CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        !SetEndOfFile(file.get()))
        return {};
    return file;
}

OutputPump::OutputPump(Handle pipe, std::filesystem::path logPath, std::uint64_t limit)
    : m_pipe(std::move(pipe)),
      m_path(std::move(logPath)),
      m_file(openLog(m_path)),
      m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_limit(std::max<std::uint64_t>(limit, 1)) {
    if (!m_stop.valid())
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
    m_thread = std::thread([this] { run(); });
}

OutputPump::~OutputPump() {
    finish();
}

void OutputPump::finish() {
    if (!m_thread.joinable()) return;
    SetEvent(m_stop.get());
    m_thread.join();
    m_file.close();
}

void OutputPump::run() {
    // An anonymous pipe cannot be waited on, so the pump looks whenever it is idle and wakes at
    // once for finish().
    for (;;) {
        if (!drain()) return;
        if (WaitForSingleObject(m_stop.get(), kIdleWaitMs) == WAIT_OBJECT_0) {
            // What is in the pipe now, then no more: a process that escaped the job cannot keep
            // the pump going.
            drain();
            return;
        }
    }
}

bool OutputPump::drain() {
    auto& buffer = m_buffer;
    for (int reads = 0; reads < 64; ++reads) {
        DWORD available = 0;
        if (!PeekNamedPipe(m_pipe.get(), nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) return true;
        DWORD got = 0;
        const DWORD want = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
        if (!ReadFile(m_pipe.get(), buffer.data(), want, &got, nullptr)) return false;
        store(buffer.data(), got);
    }
    return true;
}

void OutputPump::store(const char* data, std::size_t size) {
    while (size > 0 && m_file.valid()) {
        const LogCut cut = cutLog({data, size}, m_size, m_limit);
        for (std::size_t written = 0; written < cut.take;) {
            DWORD n = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(cut.take - written, 1U << 30U));
            if (!WriteFile(m_file.get(), data + written, chunk, &n, nullptr) || n == 0)
                break;  // a full disk: this part is lost, the pipe still drained
            written += n;
        }
        m_size += cut.take;
        data += cut.take;
        size -= cut.take;
        if (cut.full) rotate();
    }
}

void OutputPump::rotate() {
    m_file.close();
    // MoveFileExW moves the name itself: a link at either name is never followed.
    std::filesystem::path older = m_path;
    older += L".1";
    // Should a reader hold the file without letting it be renamed, the file begins afresh in
    // place: its older lines are lost rather than every newer one.
    MoveFileExW(m_path.c_str(), older.c_str(), MOVEFILE_REPLACE_EXISTING);
    m_file = openLog(m_path);
    m_size = 0;
}

}  // namespace tovra::service::platform
