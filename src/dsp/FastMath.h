#pragma once

#include <bit>
#include <cstdint>

// Single-precision building blocks that the compiler can vectorise, for loops where a
// library call per value would cost more than the work around it. Each one is written
// without branches so that it compiles to straight-line SIMD code.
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

// log2 p for a positive, normal, finite float p; within 6e-7 of the exact value up to
// p = 1000 (where the float result's own spacing is 1e-6).
inline float log2 (float p) noexcept
{
    const auto parts = logParts (p);
    return parts.exponent + parts.lnMantissa * 1.44269504f; // 1 / ln 2
}

// 2^x for x in [-0.5, 7.5): x = k + f with k the nearest integer and |f| <= 1/2; 2^f
// from a degree-6 polynomial (relative error below 1e-7), 2^k from the exponent bits.
inline float exp2 (float x) noexcept
{
    const int k = static_cast<int> (x + 0.5f);
    const float f = x - static_cast<float> (k);
    const float p = (((((1.535336188319500e-4f * f + 1.339887440266574e-3f) * f + 9.618437357674640e-3f) * f
                       + 5.550332471162809e-2f) * f + 2.402264791363012e-1f) * f + 6.931472028550421e-1f) * f;
    return (1.0f + p) * std::bit_cast<float> (static_cast<std::uint32_t> (k + 127) << 23);
}

// tan x for x in [0, pi/4]: the odd polynomial x + x^3 P(x^2); relative error below 1e-7.
inline float tanQuarter (float x) noexcept
{
    const float z = x * x;
    return (((((9.38540185543e-3f * z + 3.11992232697e-3f) * z + 2.44301354525e-2f) * z + 5.34112807005e-2f) * z
             + 1.33387994085e-1f) * z + 3.33331568548e-1f) * z * x + x;
}

// The same two in double precision, for where a float result must come out as the library's
// own float functions give it (correctly rounded in all but rare cases): the relative
// error is below 1e-14, far under a float's half unit in the last place.

// 2^x for x in [-8, 8].
inline double exp2Precise (double x) noexcept
{
    const int k = static_cast<int> (x + 8.5) - 8; // the nearest integer; x + 8.5 is positive
    const double y = (x - static_cast<double> (k)) * 0.69314718055994531; // |y| <= ln2 / 2
    // e^y by its series to y^11 / 11!: the remainder is below 3e-14.
    const double p = 1.0 + y * (1.0 + y * (1.0 / 2 + y * (1.0 / 6 + y * (1.0 / 24 + y * (1.0 / 120 + y * (1.0 / 720
                   + y * (1.0 / 5040 + y * (1.0 / 40320 + y * (1.0 / 362880 + y * (1.0 / 3628800 + y * (1.0 / 39916800)))))))))));
    return p * static_cast<double> (std::bit_cast<float> (static_cast<std::uint32_t> (k + 127) << 23));
}

// log2 p for a positive, normal, finite float p.
inline double log2Precise (float p) noexcept
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t> (p);
    const std::int32_t e = static_cast<std::int32_t> (bits - 0x3f3504f3u) >> 23;
    const double m = static_cast<double> (std::bit_cast<float> (bits - (static_cast<std::uint32_t> (e) << 23)));

    // ln m = 2 (s + s^3/3 + ... + s^17/17), |s| < 0.172: the remainder is below 1e-15.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double lnM = 2.0 * s * (1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11
                       + s2 * (1.0 / 13 + s2 * (1.0 / 15 + s2 * (1.0 / 17)))))))));
    return static_cast<double> (e) + lnM * 1.4426950408889634; // 1 / ln 2
}

// tan x for x in [0, pi/4], in double: x + x^3 P(x^2) / Q(x^2), the rational form of the
// Cephes library's tan, within 3e-16 (relative).
inline double tanQuarterPrecise (double x) noexcept
{
    const double z = x * x;
    const double p = (-1.30936939181383777646e4 * z + 1.15351664838587416140e6) * z - 1.79565251976484877988e7;
    const double q = (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) * z
                   - 5.38695755929454629881e7;
    return x + x * (z * p / q);
}

} // namespace velk::dsp::fast
