#pragma once

#include <cmath>

namespace velk::dsp
{

// The exciter's waveshaper. Returns only what the shaping adds to x (the harmonics),
// never x itself. Character c (0..1) morphs soft (asymmetric, even + odd) -> middle ->
// hard (symmetric, odd only). Every building block is 0 at x = 0 with slope 1 there, so
// small signals produce only second- and higher-order terms.
//
// Pure and stateless: safe to call from any thread, one sample at a time.
namespace generator_detail
{
    inline float S (float x) noexcept { return std::tanh (0.92f * x) / 0.92f; }
    inline float T (float x) noexcept { return (std::tanh (2.1f * (x + 0.24f)) - 0.465257078f) / 1.6454252f; }
    inline float U (float x) noexcept { return (std::tanh (1.2f * (x + 0.56f)) - 0.586293995f) / 0.787511289f; }
    inline float V (float x) noexcept { return (std::tanh (2.35f * (x + 0.18f)) - 0.399454772f) / 1.97502422f; }
    inline float E (float x) noexcept { return std::tanh (1.95f * x) / 1.95f; }
    inline float P (float x) noexcept { return std::tanh (9.6f * x) / 9.6f; }
    inline float Q (float x) noexcept { return std::tanh (6.8f * x) / 6.8f; }
    inline float R (float x) noexcept { return std::tanh (4.2f * x) / 4.2f; }

    inline float smoothstep (float t) noexcept
    {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return t * t * (3.0f - 2.0f * t);
    }
}

inline float softCurve (float x) noexcept
{
    using namespace generator_detail;
    return 0.15f * S (x) + 0.23f * T (x) + 0.62f * U (x);
}

inline float middleCurve (float x) noexcept
{
    using namespace generator_detail;
    return 0.58f * V (x) + 0.42f * E (x);
}

inline float hardCurve (float x) noexcept
{
    using namespace generator_detail;
    return 0.15f * P (x) + 0.33f * Q (x) + 0.52f * R (x);
}

inline float generateHarmonics (float x, float character) noexcept
{
    const float c = character < 0.0f ? 0.0f : (character > 1.0f ? 1.0f : character);
    const float mid = middleCurve (x);
    float y;

    // Only the half of the morph that is active is evaluated: five tanh instead of eight.
    if (c < 0.5f)
    {
        const float soft = softCurve (x);
        y = soft + (mid - soft) * generator_detail::smoothstep (2.0f * c);
    }
    else
    {
        y = mid + (hardCurve (x) - mid) * generator_detail::smoothstep (2.0f * (c - 0.5f));
    }

    return y - x;
}

} // namespace velk::dsp
