// The proxy core's process on Windows: started suspended in a console and process group of its
// own, put into a kill-on-close job before it runs, stopped with a console break.
#include "platform/process.hpp"

#include <windows.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/handles.hpp"
#include "platform/windows/output_pump.hpp"
#include "platform/windows/text.hpp"

namespace tovra::service::platform {

struct CoreHandles {
    Handle process;
    Handle thread;  // the first thread, suspended until the core is in its job
    DWORD pid = 0;
    bool resumed = false;
};

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it holds a
// space, a tab or a quote (or is empty), with backslashes doubled only before a quote.
void appendArgument(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// The null device, inheritable: the core's standard input, and its output when there is no log.
Handle nullDevice(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return Handle(
        CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
}

// The console is the process's, not a thread's: one console break at a time.
std::mutex g_consoleMutex;

bool hasConsole() {
    DWORD ids[1];
    return GetConsoleProcessList(ids, 1) != 0;
}

}  // namespace

std::shared_ptr<CoreProcess> startCore(const CoreCommand& command) {
    std::wstring line;
    appendArgument(line, command.program.wstring());
    for (const auto& arg : command.args) appendArgument(line, wide(arg));

    // The core's output reaches the log through the service, which keeps it bounded; without a
    // log it goes to the null device.
    Handle input = nullDevice(GENERIC_READ);
    Handle outputWrite;
    std::unique_ptr<OutputPump> pump;
    {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
            Handle outputRead(readEnd);
            outputWrite = Handle(writeEnd);
            SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
            std::filesystem::path older = command.logPath;
            older += L".1";
            DeleteFileW(older.c_str());
            try {
                pump = std::make_unique<OutputPump>(std::move(outputRead), command.logPath, command.logLimit);
            } catch (const std::exception&) {
                outputWrite.close();
            }
        }
    }
    if (!outputWrite.valid()) outputWrite = nullDevice(GENERIC_WRITE);
    if (!input.valid() || !outputWrite.valid()) return nullptr;

    // Only these two handles reach the core, whatever else the service holds inheritable.
    std::vector<HANDLE> inherited{input.get(), outputWrite.get()};
    SIZE_T attributeSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeSize);
    std::vector<char> attributeBuffer(attributeSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &attributeSize)) return nullptr;
    const bool listed =
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr) != FALSE;

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = outputWrite.get();
    startup.StartupInfo.hStdError = outputWrite.get();
    startup.lpAttributeList = listed ? attributes : nullptr;

    // A console and a process group of its own (the group's id is the core's process id), so the
    // console break reaches the core alone; suspended until it is in its job.
    const DWORD flags = CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED |
                        (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    PROCESS_INFORMATION info{};
    const std::wstring workingDir = command.workingDir.wstring();
    const BOOL created =
        CreateProcessW(command.program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                       workingDir.empty() ? nullptr : workingDir.c_str(), &startup.StartupInfo, &info);
    DeleteProcThreadAttributeList(attributes);
    // From here the core holds the only write end: the pump sees the end when the core's job does.
    outputWrite.close();
    if (!created) return nullptr;

    auto handles = std::make_unique<CoreHandles>();
    handles->process = Handle(info.hProcess);
    handles->thread = Handle(info.hThread);
    handles->pid = info.dwProcessId;
    return std::make_shared<CoreProcess>(std::move(handles), std::move(pump));
}

CoreProcess::CoreProcess(std::unique_ptr<CoreHandles> handles, std::unique_ptr<OutputPump> output)
    : m_handles(std::move(handles)), m_output(std::move(output)) {}

CoreProcess::~CoreProcess() {
    // A core that never reached its job was never let run; it must not be left suspended.
    if (!m_reaped && !m_handles->resumed) TerminateProcess(m_handles->process.get(), 1);
}

int CoreProcess::pid() const {
    return static_cast<int>(m_handles->pid);
}

void CoreProcess::waitExited() {
    WaitForSingleObject(m_handles->process.get(), INFINITE);
}

void CoreProcess::reap() {
    std::lock_guard lock(m_mu);
    if (m_reaped) return;
    TerminateProcess(m_handles->process.get(), 1);
    WaitForSingleObject(m_handles->process.get(), INFINITE);
    m_reaped = true;
    if (m_output) m_output->finish();
}

bool gracefulStop(CoreProcess& process) {
    std::lock_guard lock(process.m_mu);
    if (process.m_reaped) return false;
    const DWORD pid = process.m_handles->pid;

    std::lock_guard console(g_consoleMutex);
    const bool hadConsole = hasConsole();
    FreeConsole();
    bool sent = false;
    if (AttachConsole(pid)) {
        // The break goes to every process on the console; the service must not end with it.
        SetConsoleCtrlHandler(nullptr, TRUE);
        sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pid) != FALSE;
        SetConsoleCtrlHandler(nullptr, FALSE);
        FreeConsole();
    }
    // A service run from a console goes back to it, so Ctrl+C still reaches it.
    if (hadConsole) AttachConsole(ATTACH_PARENT_PROCESS);
    return sent;
}

void killCore(CoreProcess& process) {
    std::lock_guard lock(process.m_mu);
    if (process.m_reaped) return;
    TerminateProcess(process.m_handles->process.get(), 1);
}

Job::Job(Job&& other) noexcept
    : m_process(std::move(other.m_process)), m_handle(std::exchange(other.m_handle, nullptr)) {}

Job& Job::operator=(Job&& other) noexcept {
    if (this != &other) {
        close();
        m_process = std::move(other.m_process);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

void Job::assign(std::shared_ptr<CoreProcess> process) {
    m_process = std::move(process);
    if (!m_process) return;
    std::lock_guard lock(m_process->m_mu);
    CoreHandles& handles = *m_process->m_handles;
    if (handles.resumed) return;
    // Should the assignment fail, the core runs outside the job: the stop still ends it.
    if (m_handle != nullptr) AssignProcessToJobObject(m_handle, handles.process.get());
    ResumeThread(handles.thread.get());
    handles.resumed = true;
    handles.thread.close();
}

void Job::close() {
    if (m_handle != nullptr) {
        TerminateJobObject(m_handle, 1);
        CloseHandle(m_handle);
        m_handle = nullptr;
    }
    if (m_process) killCore(*m_process);
    m_process.reset();
}

std::optional<Job> killOnCloseJob() {
    HANDLE handle = CreateJobObjectW(nullptr, nullptr);
    if (handle == nullptr) return std::nullopt;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(handle, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(handle);
        return std::nullopt;
    }
    Job job;
    job.m_handle = handle;
    return job;
}

}  // namespace tovra::service::platform
