#pragma once

#include <bit>
#include <cstdint>

// A single-precision logarithm that the compiler can vectorise, for loops where a library
// call per value would cost more than the work around it. Written without branches so that
// it compiles to straight-line SIMD code.
namespace velk::dsp::fast
{

// ln p for a positive, normal, finite float p. p = 2^e m with m in [sqrt(1/2), sqrt(2))
// is split off the bits, and ln m comes from the series 2 (s + s^3/3 + ... + s^9/9) with
// s = (m - 1) / (m + 1), |s| < 0.172, whose remainder is below 1e-9: what is left is
// float rounding.
struct LogParts
{
    float exponent; // e
    float lnMantissa; // ln m
};

inline LogParts logParts (float p) noexcept
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t> (p);
    const std::int32_t e = static_cast<std::int32_t> (bits - 0x3f3504f3u) >> 23; // 0x3f3504f3: sqrt(1/2)
    const float m = std::bit_cast<float> (bits - (static_cast<std::uint32_t> (e) << 23));

    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float lnM = 2.0f * s * (1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f + s2 * (1.0f / 9.0f)))));
    return { static_cast<float> (e), lnM };
}

inline constexpr float ln2 = 0.693147182f;

} // namespace velk::dsp::fast
