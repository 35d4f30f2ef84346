/*
 * Fills a buffer with random bytes from the system's preferred generator; false means a call
 * failed and the buffer may be only partly filled.
 */
#include "platform/random.hpp"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <limits>

namespace tovra::service::platform {

bool cryptoRandom(std::span<std::byte> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        // BCryptGenRandom takes a ULONG count, so a larger span is filled in several calls.
        const std::size_t chunk =
            std::min<std::size_t>(out.size() - filled, std::numeric_limits<ULONG>::max());
        const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data() + filled),
                                                static_cast<ULONG>(chunk), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0) return false;  // not NT_SUCCESS
        filled += chunk;
    }
    return true;
}

}  // namespace tovra::service::platform
