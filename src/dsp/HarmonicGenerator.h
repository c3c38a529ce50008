#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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

//==============================================================================
// Whole-block form for the chain. std::tanh is a library call the compiler cannot
// vectorise; the rational below vectorises, saturation included (compares and masks, no
// branches), and shapes four values per instruction with SSE2.

// tanh (x) ~ x P(x^2) / Q(x^2): a minimax fit of the absolute error on [0, 9], degree 4
// over degree 4. Beyond +-9 tanh is +-1 to within 3e-8, and that is what comes out there.
// Odd, exactly 0 at 0, and a NaN stays a NaN, as with std::tanh. Evaluated in float, its
// largest distance from tanh is 3.9e-7 (every float in [-20, 20] checked against the
// double-precision tanh; std::tanhf itself is up to 1.0e-7 away).
//
// The saturation is a bit mask applied to the finished value. Written as a clamp of x or
// as a conditional, GCC turns it into a branch, sinks the rational into one arm, and the
// division there (which may trap) then keeps the whole loop from being vectorised. Large
// x overflow the polynomials; the mask discards that.
inline float fastTanh (float x) noexcept
{
    const float t = x * x;
    const float p = 0.999999881f + t * (0.133731961f + t * (0.00348658068f + t * (2.04718126e-05f + t * 1.31842004e-08f)));
    const float q = 1.0f + t * (0.467064947f + t * (0.0258419737f + t * (0.000327138347f + t * 7.70265331e-07f)));
    const float r = x * p / q;

    const std::uint32_t saturated = 0u - static_cast<std::uint32_t> (std::abs (x) > 9.0f);
    const std::uint32_t signedOne = std::bit_cast<std::uint32_t> (1.0f) | (std::bit_cast<std::uint32_t> (x) & 0x80000000u);
    return std::bit_cast<float> ((std::bit_cast<std::uint32_t> (r) & ~saturated) | (signedOne & saturated));
}

namespace generator_detail
{
    // The building blocks above with fastTanh; divisions by constants become
    // multiplications by their reciprocals.
    struct Fast
    {
        static float S (float x) noexcept { return fastTanh (0.92f * x) * (1.0f / 0.92f); }
        static float T (float x) noexcept { return (fastTanh (2.1f * (x + 0.24f)) - 0.465257078f) * (1.0f / 1.6454252f); }
        static float U (float x) noexcept { return (fastTanh (1.2f * (x + 0.56f)) - 0.586293995f) * (1.0f / 0.787511289f); }
        static float V (float x) noexcept { return (fastTanh (2.35f * (x + 0.18f)) - 0.399454772f) * (1.0f / 1.97502422f); }
        static float E (float x) noexcept { return fastTanh (1.95f * x) * (1.0f / 1.95f); }
        static float P (float x) noexcept { return fastTanh (9.6f * x) * (1.0f / 9.6f); }
        static float Q (float x) noexcept { return fastTanh (6.8f * x) * (1.0f / 6.8f); }
        static float R (float x) noexcept { return fastTanh (4.2f * x) * (1.0f / 4.2f); }

        static float soft (float x) noexcept { return 0.15f * S (x) + 0.23f * T (x) + 0.62f * U (x); }
        static float middle (float x) noexcept { return 0.58f * V (x) + 0.42f * E (x); }
        static float hard (float x) noexcept { return 0.15f * P (x) + 0.33f * Q (x) + 0.52f * R (x); }
    };

    // One stretch of values that all sit in the same half of the morph, each with its
    // own morph weight. Written so the compiler can vectorise it.
    template <bool upperHalf>
    inline void shapeSpan (float* __restrict data, const float* __restrict weight, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const float x = data[k];
            const float mid = Fast::middle (x);
            float y;

            if constexpr (upperHalf)
                y = mid + (Fast::hard (x) - mid) * weight[k];
            else
            {
                const float soft = Fast::soft (x);
                y = soft + (mid - soft) * weight[k];
            }

            data[k] = y - x;
        }
    }

    // The shaping loop compiled for the baseline instruction set (SSE2 on x86-64) and,
    // on x86-64, once more for AVX2, which shapes eight values per instruction instead
    // of four. Neither build fuses multiplies and adds, so both give the same bits;
    // generateHarmonicsBlock uses the AVX2 one where the CPU has it.
    using SpanShaper = void (*) (bool upperHalf, float* data, const float* weight, int count) noexcept;
    void shapeSpanBaseline (bool upperHalf, float* data, const float* weight, int count) noexcept;
    SpanShaper wideSpanShaper() noexcept; // nullptr where there is no wider build
}

// generateHarmonics over a block of the band at `factor` times the base rate: `data`
// holds numBase * factor values, in place, and value k is shaped with the character of
// base sample min (numBase - 1, k / factor). The result is generateHarmonics' with
// fastTanh for std::tanh. No allocation, no locks: fit for the audio thread.
void generateHarmonicsBlock (float* data, int numBase, int factor, const float* character) noexcept;

} // namespace velk::dsp
