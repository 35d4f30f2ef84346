#pragma once

#include <cstddef>
#include <span>

namespace tovra::service::platform {

// Fills `out` from the operating system's cryptographic random source. Returns false only
// when the source cannot be read.
bool cryptoRandom(std::span<std::byte> out);

}  // namespace tovra::service::platform
