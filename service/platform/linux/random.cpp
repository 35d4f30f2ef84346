/*
 * Fills the caller's buffer with random bytes from the kernel, or reports failure.
 */
#include "platform/random.hpp"

#include <sys/random.h>

#include <cerrno>

namespace tovra::service::platform {

bool cryptoRandom(std::span<std::byte> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The buffer may be partly filled here.
            return false;
        }
        // A large request can return short; the loop fetches the rest.
        filled += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace tovra::service::platform
