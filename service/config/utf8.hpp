#pragma once

#include <cstddef>
#include <string_view>

namespace tovra::service {

// Length (1 to 4) of the well-formed UTF-8 sequence that starts `s`, or 0 when its first byte
// starts none: stray continuation bytes, overlong forms, encoded surrogates, code points above
// U+10FFFF and truncated sequences are all ill-formed. Callers replace such a byte by U+FFFD and
// go on with the next byte, so each bad byte costs one U+FFFD.
inline std::size_t utf8SequenceLength(std::string_view s) noexcept {
    if (s.empty()) return 0;
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0U) == 0x80U; };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    if (b0 < 0xC2) return 0;
    if (b0 < 0xE0) return cont(1) ? 2 : 0;
    if (s.size() < 2) return 0;
    const unsigned char b1 = byte(1);
    if (b0 < 0xF0) {
        const bool secondOk = b0 == 0xE0   ? (b1 >= 0xA0 && b1 <= 0xBF)
                              : b0 == 0xED ? (b1 >= 0x80 && b1 <= 0x9F)
                                           : cont(1);
        return secondOk && cont(2) ? 3 : 0;
    }
    if (b0 > 0xF4) return 0;
    const bool secondOk = b0 == 0xF0   ? (b1 >= 0x90 && b1 <= 0xBF)
                          : b0 == 0xF4 ? (b1 >= 0x80 && b1 <= 0x8F)
                                       : cont(1);
    return secondOk && cont(2) && cont(3) ? 4 : 0;
}

}  // namespace tovra::service
