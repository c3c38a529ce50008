#pragma once

#include "dsp/FastMath.h"

namespace velk::dsp
{

// 10 log10 (p) for a positive, normal, finite float p: the level in dB of a power.
// std::log10 is a library call per value; this vectorises. Within 3.2e-5 dB of the exact
// level for p from 1e-18 to 1e6 (std::log10f's own rounding is up to 1e-5 dB there).
inline float powerToDecibels (float p) noexcept
{
    const auto parts = fast::logParts (p);
    constexpr float decibelsPerNeper = 4.34294482f; // 10 / ln 10
    return decibelsPerNeper * (parts.exponent * fast::ln2 + parts.lnMantissa);
}

} // namespace velk::dsp
