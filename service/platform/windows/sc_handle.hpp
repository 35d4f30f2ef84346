/*
 * Owns one SC_HANDLE and closes it on destruction; null stands for a failed open and is never
 * closed.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace tovra::service::platform {

// A service control manager or service handle, closed with the object.
class ScHandle {
public:
    explicit ScHandle(SC_HANDLE handle = nullptr) : m_handle(handle) {}
    // The source is left null, so only one of the two objects closes the handle.
    ScHandle(ScHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    ScHandle& operator=(ScHandle&&) = delete;
    ~ScHandle() {
        if (m_handle != nullptr) CloseServiceHandle(m_handle);
    }
    explicit operator bool() const { return m_handle != nullptr; }
    SC_HANDLE get() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

}  // namespace tovra::service::platform
