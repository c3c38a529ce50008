#pragma once

#include <cstddef>
#include <cstdint>

namespace velk
{
// Strict UTF-8 check for text about to go to JUCE's XML parser: that parser can loop
// forever on malformed sequences (seen with stray 0xFF bytes), and JUCE's own
// CharPointer_UTF8::isValidString lets some of them through.
inline bool isStrictUtf8 (const void* data, std::size_t size) noexcept
{
    const auto* p = static_cast<const std::uint8_t*> (data);
    for (std::size_t i = 0; i < size;)
    {
        const std::uint8_t b = p[i];
        if (b < 0x80) { ++i; continue; }
        int extra = 0;
        std::uint32_t min = 0;
        if ((b & 0xe0) == 0xc0)      { extra = 1; min = 0x80; }
        else if ((b & 0xf0) == 0xe0) { extra = 2; min = 0x800; }
        else if ((b & 0xf8) == 0xf0) { extra = 3; min = 0x10000; }
        else return false;
        if (i + (std::size_t) extra >= size)
            return false;
        std::uint32_t c = b & (0x3fu >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            if ((p[i + (std::size_t) k] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (p[i + (std::size_t) k] & 0x3fu);
        }
        if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}
} // namespace velk
