// The Windows service control manager: the registration (install, uninstall), start and stop
// requests, and the run, either under the service control dispatcher or in the foreground of a
// console until Ctrl+C. Wide strings at the API, UTF-8 in the interface.

#include "platform/service_manager.hpp"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/windows/sc_handle.hpp"
#include "platform/windows/text.hpp"

namespace tovra::service::platform {

namespace {

// How long `stop` waits for the service to report stopped before it gives up.
constexpr auto kStopLimit = std::chrono::seconds(30);
constexpr auto kStopPoll = std::chrono::milliseconds(100);
// The wait hints reported while starting and stopping (the engine's stop waits for the core and
// the tunnel adapter, a few seconds).
constexpr DWORD kStartWaitHintMs = 30000;
constexpr DWORD kStopWaitHintMs = 30000;
// The service-specific exit code of a service whose start failed.
constexpr DWORD kStartFailedExitCode = 1;

// "<step>: <the system's text for error>", e.g. "OpenSCManager: Access denied".
std::string win32Error(std::string_view step, DWORD error) {
    const std::string text = systemMessage(error);
    return std::string(step) + ": " + (text.empty() ? "error " + std::to_string(error) : text);
}

// A manual-reset event, closed with the object.
class Event {
public:
    Event() : m_handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        if (m_handle != nullptr) CloseHandle(m_handle);
    }
    explicit operator bool() const { return m_handle != nullptr; }
    void set() const { SetEvent(m_handle); }
    void wait() const { WaitForSingleObject(m_handle, INFINITE); }
    bool waitFor(DWORD ms) const { return WaitForSingleObject(m_handle, ms) == WAIT_OBJECT_0; }

private:
    HANDLE m_handle;
};

// One run under the service control dispatcher. ServiceMain gets no context from the dispatcher,
// so it finds this through `s_dispatched`; the control handler gets it as its context.
class DispatchedRun {
public:
    DispatchedRun(std::wstring name, const ServiceProgram& program)
        : m_name(std::move(name)), m_program(program) {}

    // Hands the process to the dispatcher; returns once the service has stopped. Sets
    // `notAService` when the process was not started by the service control manager.
    std::string dispatch(bool& notAService) {
        notAService = false;
        if (!m_stopRequested) return win32Error("CreateEvent", GetLastError());
        SERVICE_TABLE_ENTRYW table[] = {{m_name.data(), &DispatchedRun::serviceMain}, {nullptr, nullptr}};
        s_dispatched.store(this);
        const BOOL dispatched = StartServiceCtrlDispatcherW(table);
        const DWORD error = GetLastError();
        s_dispatched.store(nullptr);
        if (!dispatched) {
            notAService = error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
            return win32Error("StartServiceCtrlDispatcher", error);
        }
        return m_error;
    }

private:
    static void WINAPI serviceMain(DWORD /*argc*/, LPWSTR* /*argv*/) {
        if (DispatchedRun* run = s_dispatched.load()) run->main();
    }

    static DWORD WINAPI control(DWORD code, DWORD /*eventType*/, void* /*eventData*/, void* context) {
        auto* run = static_cast<DispatchedRun*>(context);
        switch (code) {
            case SERVICE_CONTROL_STOP:
            case SERVICE_CONTROL_SHUTDOWN:
                run->report(SERVICE_STOP_PENDING, NO_ERROR, 0, kStopWaitHintMs);
                run->m_stopRequested.set();
                return NO_ERROR;
            case SERVICE_CONTROL_INTERROGATE:
                return NO_ERROR;
            default:
                return ERROR_CALL_NOT_IMPLEMENTED;
        }
    }

    void main() {
        m_status = RegisterServiceCtrlHandlerExW(m_name.c_str(), &DispatchedRun::control, this);
        if (m_status == nullptr) {
            m_error = win32Error("RegisterServiceCtrlHandlerEx", GetLastError());
            return;
        }
        report(SERVICE_START_PENDING, NO_ERROR, 0, kStartWaitHintMs);
        if (std::string error = m_program.start(); !error.empty()) {
            m_error = std::move(error);
            report(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR, kStartFailedExitCode, 0);
            return;
        }
        report(SERVICE_RUNNING, NO_ERROR, 0, 0);
        m_stopRequested.wait();
        m_program.stop();
        report(SERVICE_STOPPED, NO_ERROR, 0, 0);
    }

    // Reports a state; the dispatcher's thread (controls) and ServiceMain's both report.
    void report(DWORD state, DWORD exitCode, DWORD serviceExitCode, DWORD waitHintMs) {
        std::lock_guard lock(m_reportMu);
        SERVICE_STATUS status{};
        status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        status.dwCurrentState = state;
        status.dwControlsAccepted =
            state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
        status.dwWin32ExitCode = exitCode;
        status.dwServiceSpecificExitCode = serviceExitCode;
        const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
        status.dwCheckPoint = pending ? ++m_checkPoint : 0;
        status.dwWaitHint = waitHintMs;
        SetServiceStatus(m_status, &status);
    }

    static inline std::atomic<DispatchedRun*> s_dispatched{nullptr};

    std::wstring m_name;
    const ServiceProgram& m_program;
    Event m_stopRequested;
    std::mutex m_reportMu;
    SERVICE_STATUS_HANDLE m_status = nullptr;
    DWORD m_checkPoint = 0;
    std::string m_error;
};

// The foreground run from a console: until Ctrl+C, Ctrl+Break or the console closes. The console
// handler gets no context, so it finds the run through `s_console`.
class ConsoleRun {
public:
    explicit ConsoleRun(const ServiceProgram& program) : m_program(program) {}

    std::string run() {
        if (!m_stopRequested || !m_stopped) return win32Error("CreateEvent", GetLastError());
        // Installed before start, so that a Ctrl+C during start is not lost. A process started in
        // a process group of its own begins with Ctrl+C ignored; this run stops on it all the same.
        s_console.store(this);
        SetConsoleCtrlHandler(nullptr, FALSE);
        if (!SetConsoleCtrlHandler(&ConsoleRun::onConsoleEvent, TRUE)) {
            s_console.store(nullptr);
            return win32Error("SetConsoleCtrlHandler", GetLastError());
        }
        std::string error = m_program.start();
        if (error.empty()) {
            m_stopRequested.wait();
            m_program.stop();
        }
        m_stopped.set();
        SetConsoleCtrlHandler(&ConsoleRun::onConsoleEvent, FALSE);
        s_console.store(nullptr);
        return error;
    }

private:
    static BOOL WINAPI onConsoleEvent(DWORD event) {
        ConsoleRun* run = s_console.load();
        if (run == nullptr) return FALSE;
        switch (event) {
            case CTRL_C_EVENT:
            case CTRL_BREAK_EVENT:
                run->m_stopRequested.set();
                return TRUE;
            case CTRL_CLOSE_EVENT:
            case CTRL_LOGOFF_EVENT:
            case CTRL_SHUTDOWN_EVENT:
                // The process ends as soon as this handler returns: let the stop finish first (the
                // system allows a few seconds).
                run->m_stopRequested.set();
                run->m_stopped.waitFor(kStopWaitHintMs);
                return TRUE;
            default:
                return FALSE;
        }
    }

    static inline std::atomic<ConsoleRun*> s_console{nullptr};

    const ServiceProgram& m_program;
    Event m_stopRequested;
    Event m_stopped;
};

class WindowsServiceManager final : public ServiceManager {
public:
    explicit WindowsServiceManager(ServiceRegistration registration)
        : m_registration(std::move(registration)), m_name(wide(m_registration.name)) {}

    std::string install() override {
        std::string error;
        const ScHandle manager = openManager(SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE, error);
        if (!manager) return error;
        // Quoted: unquoted, a path with spaces would let a program at its first part run instead.
        const std::wstring command = L"\"" + m_registration.program.wstring() + L"\"";
        const std::wstring displayName = wide(m_registration.displayName);
        // No account (LocalSystem), no password, no dependencies.
        const ScHandle service(CreateServiceW(manager.get(), m_name.c_str(), displayName.c_str(),
                                              SERVICE_CHANGE_CONFIG | DELETE, SERVICE_WIN32_OWN_PROCESS,
                                              SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, command.c_str(),
                                              nullptr, nullptr, nullptr, nullptr, nullptr));
        if (!service) {
            const DWORD code = GetLastError();
            if (code == ERROR_SERVICE_EXISTS || code == ERROR_DUPLICATE_SERVICE_NAME)
                return "service " + m_registration.name + " already exists";
            return win32Error("CreateService", code);
        }
        std::wstring description = wide(m_registration.description);
        SERVICE_DESCRIPTIONW info{description.data()};
        if (!ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &info)) {
            // Leave nothing half-registered behind, so that install can be tried again.
            error = win32Error("ChangeServiceConfig2", GetLastError());
            DeleteService(service.get());
            return error;
        }
        return {};
    }

    std::string uninstall() override {
        std::string error;
        const ScHandle manager = openManager(SC_MANAGER_CONNECT, error);
        if (!manager) return error;
        const ScHandle service(OpenServiceW(manager.get(), m_name.c_str(), DELETE));
        if (!service) {
            const DWORD code = GetLastError();
            if (code == ERROR_SERVICE_DOES_NOT_EXIST) return notInstalled();
            return win32Error("OpenService", code);
        }
        if (!DeleteService(service.get())) {
            const DWORD code = GetLastError();
            // Removed already; the name goes once the last handle to it closes.
            if (code == ERROR_SERVICE_MARKED_FOR_DELETE) return notInstalled();
            return win32Error("DeleteService", code);
        }
        return {};
    }

    void start() override {
        std::string error;
        const ScHandle manager = openManager(SC_MANAGER_CONNECT, error);
        if (!manager) return;
        const ScHandle service(OpenServiceW(manager.get(), m_name.c_str(), SERVICE_START));
        if (service) StartServiceW(service.get(), 0, nullptr);
    }

    void stop() override {
        std::string error;
        const ScHandle manager = openManager(SC_MANAGER_CONNECT, error);
        if (!manager) return;
        const ScHandle service(
            OpenServiceW(manager.get(), m_name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS));
        if (!service) return;
        // A service still starting cannot take the stop yet: ask again until it is running, and
        // wait (bounded) until it reports stopped.
        const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
        bool asked = false;
        for (;;) {
            SERVICE_STATUS status{};
            if (!QueryServiceStatus(service.get(), &status) || status.dwCurrentState == SERVICE_STOPPED)
                return;
            if (status.dwCurrentState != SERVICE_STOP_PENDING && !asked) {
                asked = ControlService(service.get(), SERVICE_CONTROL_STOP, &status) != FALSE;
                if (asked && status.dwCurrentState == SERVICE_STOPPED) return;
                if (!asked && GetLastError() == ERROR_SERVICE_NOT_ACTIVE) return;
            }
            if (std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(kStopPoll);
        }
    }

    std::string run(const ServiceProgram& program) override {
        bool notAService = false;
        std::string error = DispatchedRun(m_name, program).dispatch(notAService);
        if (!notAService) return error;
        return ConsoleRun(program).run();
    }

private:
    // Opened at each call that needs it, so that a user without the rights gets a failure line.
    static ScHandle openManager(DWORD access, std::string& error) {
        ScHandle manager(OpenSCManagerW(nullptr, nullptr, access));
        if (!manager) error = win32Error("OpenSCManager", GetLastError());
        return manager;
    }

    std::string notInstalled() const { return "service " + m_registration.name + " is not installed"; }

    ServiceRegistration m_registration;
    std::wstring m_name;
};

}  // namespace

std::unique_ptr<ServiceManager> makeServiceManager(ServiceRegistration registration, std::string& error) {
    const std::wstring program = registration.program.wstring();
    if (program.empty() || !registration.program.is_absolute()) {
        error = "cannot find the path of the running executable";
        return nullptr;
    }
    // The program path is registered quoted; a quote inside would end it early.
    if (program.find(L'"') != std::wstring::npos) {
        error = "the executable's path holds a quote: " + utf8(program);
        return nullptr;
    }
    return std::make_unique<WindowsServiceManager>(std::move(registration));
}

}  // namespace tovra::service::platform
