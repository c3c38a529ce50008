#pragma once

#include <bit>
#include <cstdint>

namespace velk::dsp
{

// 10 log10 (p) for a positive, normal, finite float p: the level in dB of a power.
// std::log10 is a library call per value; this vectorises. p = 2^e m with m in
// [sqrt(1/2), sqrt(2)) is split off the bits, and ln m comes from the series
// 2 (s + s^3/3 + ... + s^9/9) with s = (m - 1) / (m + 1), |s| < 0.172, whose remainder
// is below 1e-9. What is left is float rounding: within 3.2e-5 dB of the exact level
// for p from 1e-18 to 1e6 (std::log10f's own rounding is up to 1e-5 dB there).
inline float powerToDecibels (float p) noexcept
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t> (p);
    const std::int32_t e = static_cast<std::int32_t> (bits - 0x3f3504f3u) >> 23; // 0x3f3504f3: sqrt(1/2)
    const float m = std::bit_cast<float> (bits - (static_cast<std::uint32_t> (e) << 23));

    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float lnM = 2.0f * s * (1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f + s2 * (1.0f / 9.0f)))));

    constexpr float ln2 = 0.693147182f;
    constexpr float decibelsPerNeper = 4.34294482f; // 10 / ln 10
    return decibelsPerNeper * (static_cast<float> (e) * ln2 + lnM);
}

} // namespace velk::dsp
