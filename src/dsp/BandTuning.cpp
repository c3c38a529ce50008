#include "dsp/BandTuning.h"

#include "dsp/CpuFeatures.h"

#if ! defined(__x86_64__) || ! (defined(__GNUC__) || defined(__clang__))
 #error "the band tuning is written for x86-64 with GCC/Clang vector extensions and SSE"
#endif

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace velk::dsp
{

namespace
{
    // Eight samples at a time in GCC's and Clang's vector types: the AVX2 build keeps each
    // in one register, the baseline build in two SSE2 registers. The double-precision
    // steps run on four lanes at a time.
    using v8f = float __attribute__ ((vector_size (32)));
    using v8i = std::int32_t __attribute__ ((vector_size (32)));
    using v8u = std::uint32_t __attribute__ ((vector_size (32)));
    using v4f = float __attribute__ ((vector_size (16)));
    using v4i = std::int32_t __attribute__ ((vector_size (16)));
    using v4d = double __attribute__ ((vector_size (32)));

    constexpr int groupSize = 8;

    // Rates whose band reaches beyond this share of the rate are tuned the exact way.
    constexpr double exactTuningAboveBandReach = 0.46;

    [[gnu::always_inline]] inline v8f splat (float x) noexcept { return v8f {} + x; }

    // std::min, std::max and std::clamp, lane by lane, with their exact choices.
    [[gnu::always_inline]] inline v8f lesser (v8f a, v8f b) noexcept { return b < a ? b : a; }
    [[gnu::always_inline]] inline v8f greater (v8f a, v8f b) noexcept { return a < b ? b : a; }
    [[gnu::always_inline]] inline v8f clamped (v8f v, float lo, float hi) noexcept
    {
        return v < splat (lo) ? splat (lo) : (splat (hi) < v ? splat (hi) : v);
    }

    [[gnu::always_inline]] inline v4f lowHalf (v8f v) noexcept { return __builtin_shufflevector (v, v, 0, 1, 2, 3); }
    [[gnu::always_inline]] inline v4f highHalf (v8f v) noexcept { return __builtin_shufflevector (v, v, 4, 5, 6, 7); }
    [[gnu::always_inline]] inline v8f join (v4f a, v4f b) noexcept { return __builtin_shufflevector (a, b, 0, 1, 2, 3, 4, 5, 6, 7); }
    [[gnu::always_inline]] inline v4d widen (v4f v) noexcept { return __builtin_convertvector (v, v4d); }
    [[gnu::always_inline]] inline v4f narrow (v4d v) noexcept { return __builtin_convertvector (v, v4f); }

    // A double-precision step on all eight lanes, rounded back to float.
    template <typename Step>
    [[gnu::always_inline]] inline v8f inDouble (v8f v, Step&& step) noexcept
    {
        return join (narrow (step (widen (lowHalf (v)))), narrow (step (widen (highHalf (v)))));
    }

    // SSE's square root, present in both builds: correctly rounded, as std::sqrt.
    [[gnu::always_inline]] inline v8f squareRoot (v8f v) noexcept
    {
        return join ((v4f) _mm_sqrt_ps ((__m128) lowHalf (v)), (v4f) _mm_sqrt_ps ((__m128) highHalf (v)));
    }

    // 2^x for x in [-8, 8], lane by lane: x = k + f with k the nearest integer, 2^f = e^y by
    // its series to y^11 / 11! (remainder below 3e-14), 2^k from the exponent bits.
    [[gnu::always_inline]] inline v4d exp2Precise (v4d x) noexcept
    {
        const v4i k = __builtin_convertvector (x + 8.5, v4i) - 8;
        const v4d y = (x - __builtin_convertvector (k, v4d)) * 0.69314718055994531;
        const v4d p = 1.0 + y * (1.0 + y * (1.0 / 2 + y * (1.0 / 6 + y * (1.0 / 24 + y * (1.0 / 120 + y * (1.0 / 720
                    + y * (1.0 / 5040 + y * (1.0 / 40320 + y * (1.0 / 362880 + y * (1.0 / 3628800 + y * (1.0 / 39916800)))))))))));
        return p * widen ((v4f) ((k + 127) << 23));
    }

    // log2 p for positive, normal, finite floats, lane by lane, rounded to float: p = 2^e m
    // with m in [sqrt(1/2), sqrt(2)), and ln m = 2 (s + s^3/3 + ... + s^17/17) with
    // s = (m - 1) / (m + 1), whose remainder is below 1e-15.
    [[gnu::always_inline]] inline v8f log2Precise (v8f p) noexcept
    {
        const v8u bits = (v8u) p;
        const v8i e = (v8i) (bits - 0x3f3504f3u) >> 23;
        const v8f m = (v8f) (bits - ((v8u) e << 23));
        const v8f exponent = __builtin_convertvector (e, v8f);

        const auto half = [] (v4d md, v4d ed) {
            const v4d s = (md - 1.0) / (md + 1.0);
            const v4d s2 = s * s;
            const v4d lnM = 2.0 * s * (1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11
                          + s2 * (1.0 / 13 + s2 * (1.0 / 15 + s2 * (1.0 / 17)))))))));
            return ed + lnM * 1.4426950408889634;
        };
        return join (narrow (half (widen (lowHalf (m)), widen (lowHalf (exponent)))),
                     narrow (half (widen (highHalf (m)), widen (highHalf (exponent)))));
    }

    // tan (pi fc / sr) for 0 < fc <= sr / 2, in double and rounded: below a quarter of the
    // sample rate directly, above it as 1 / tan (pi (1/2 - fc / sr)), so the rational form
    // only sees [0, pi/4] and the steep end is reached through a small, accurately formed
    // argument. Rounded to float, it is TptCoefficients::make's g bar rare roundings; and it
    // must be, since near Nyquist the filters' states grow with g and carry any error in it
    // into the output many times over.
    [[gnu::always_inline]] inline v8f tangentOf (v8f cutoff, double piOverSampleRate) noexcept
    {
        return inDouble (cutoff, [piOverSampleRate] (v4d c) {
            const v4d x = c * piOverSampleRate;
            const auto upper = x > std::numbers::pi / 4;
            const v4d a = upper ? std::numbers::pi / 2 - x : x;
            const v4d z = a * a;
            const v4d p = (-1.30936939181383777646e4 * z + 1.15351664838587416140e6) * z - 1.79565251976484877988e7;
            const v4d q = (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) * z
                        - 5.38695755929454629881e7;
            // tan a = a + a z p / q = (a q + a z p) / q, and its reciprocal the other way up:
            // one division either way.
            const v4d numerator = a * q + a * (z * p);
            return upper ? q / numerator : numerator / q;
        });
    }

    // h as TptCoefficients::make forms it: the products in float, the rest in double.
    [[gnu::always_inline]] inline v8f dampingFactor (v8f g, float r2) noexcept
    {
        const v8f damped = splat (r2) * g;
        const v8f squared = g * g;
        const auto half = [] (v4d a, v4d b) { return 1.0 / (1.0 + a + b); };
        return join (narrow (half (widen (lowHalf (damped)), widen (lowHalf (squared)))),
                     narrow (half (widen (highHalf (damped)), widen (highHalf (squared)))));
    }

    // The single-precision counterparts, for groups of eight whose cut-offs all lie below a
    // quarter of the sample rate: there g is at most 1, the filters are not sensitive to its
    // last bits, and a few roundings of difference stay far below -120 dB. Above it the
    // filters carry an error in g into their output many times over, and even a float
    // rounding of the argument shows at -100 dB.
    [[gnu::always_inline]] inline v8f exp2Fast (v8f x) noexcept // x in [-0.5, 7.5)
    {
        const v8i k = __builtin_convertvector (x + 0.5f, v8i);
        const v8f f = x - __builtin_convertvector (k, v8f);
        const v8f p = (((((1.535336188319500e-4f * f + 1.339887440266574e-3f) * f + 9.618437357674640e-3f) * f
                         + 5.550332471162809e-2f) * f + 2.402264791363012e-1f) * f + 6.931472028550421e-1f) * f;
        return (1.0f + p) * (v8f) ((k + 127) << 23);
    }

    [[gnu::always_inline]] inline v8f log2Fast (v8f p) noexcept
    {
        const v8u bits = (v8u) p;
        const v8i e = (v8i) (bits - 0x3f3504f3u) >> 23;
        const v8f m = (v8f) (bits - ((v8u) e << 23));
        const v8f s = (m - 1.0f) / (m + 1.0f);
        const v8f s2 = s * s;
        const v8f lnM = 2.0f * s * (1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f + s2 * (1.0f / 9.0f)))));
        return __builtin_convertvector (e, v8f) + lnM * 1.44269504f;
    }

    // tan (pi fc / sr) for fc below a quarter of the sample rate, all in single precision.
    [[gnu::always_inline]] inline v8f tangentBelowQuarter (v8f cutoff, float piOverSampleRate) noexcept
    {
        const v8f x = cutoff * piOverSampleRate;
        const v8f z = x * x;
        return (((((9.38540185543e-3f * z + 3.11992232697e-3f) * z + 2.44301354525e-2f) * z + 5.34112807005e-2f) * z
                 + 1.33387994085e-1f) * z + 3.33331568548e-1f) * z * x + x;
    }

    [[gnu::always_inline]] inline v8f dampingFactorFast (v8f g, float r2) noexcept { return 1.0f / (1.0f + r2 * g + g * g); }

    // Whether any of eight lane masks is set: both halves folded into one SSE register.
    [[gnu::always_inline]] inline bool anyLane (v8i mask) noexcept
    {
        const v4i either = __builtin_shufflevector (mask, mask, 0, 1, 2, 3) | __builtin_shufflevector (mask, mask, 4, 5, 6, 7);
        return _mm_movemask_ps ((__m128) either) != 0;
    }

    [[gnu::always_inline]] inline bool anyAbove (v8f v, float threshold) noexcept { return anyLane (v > threshold); }

    struct Constants
    {
        double piOverSampleRate;
        float bandMax, lowCap, bandDamping, postDamping;
        float quarterRate; // cut-offs from here up are tuned in double
    };

    // Loads and stores of eight lanes.
    [[gnu::always_inline]] inline v8f load (const float* p) noexcept
    {
        v8f v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }

    [[gnu::always_inline]] inline void store (float* p, v8f v) noexcept { std::memcpy (p, &v, sizeof v); }

    // The block is tuned in passes, each a short loop over all of it, so that consecutive
    // groups of eight are independent and the processor overlaps them; one long chain of
    // steps per group would leave it waiting on the divisions and polynomials.
    //
    // The band edges follow computeBandEdges and harmonicHighPassCutoff step by step in the
    // same float arithmetic, with fast exp2 and log2; where an edge comes near Nyquist,
    // those it depends on are computed again in double and rounded. Then they come out as
    // the library's float functions make them, bar the rare value whose rounding the two
    // decide differently; that matters near Nyquist, where one unit in the last place of
    // an edge moves the steep tangent fifty times as much, and nowhere else.
    [[gnu::always_inline]] inline void tuneBlock (const Constants& k, const float* frequency, const float* width, int count,
                                                  const BandTuningLanes& out) noexcept
    {
        // The edges in Hz go into the g lanes first; the tangents replace them.
        float* lowHz = out.lowG;
        float* highHz = out.highG;
        float* postHz = out.postG;

        const auto bandOf = [&k] (v8f f, v8f r, v8f& low, v8f& high) {
            const v8f fc = clamped (f, 20.0f, k.bandMax);
            low = lesser (fc / r, splat (k.lowCap));
            low = low < 20.0f ? splat (20.0f) : low;
            high = lesser (splat (k.bandMax), greater (fc * r, 1.01f * low));
        };
        const auto halfWidth = [] (v8f w) { return clamped (w, 0.25f, 5.0f) * 0.5f; };

        bool anyNearNyquist = false;
        for (int n = 0; n < count; n += groupSize)
        {
            v8f low, high;
            bandOf (load (frequency + n), exp2Fast (halfWidth (load (width + n))), low, high);
            store (lowHz + n, low);
            store (highHz + n, high);
            anyNearNyquist |= anyAbove (high, k.quarterRate);
        }

        // An edge held at its limit (the top of the band's range, or the cap on the lower
        // edge) is that limit whatever r is, and needs no precise r; the margin keeps edges
        // that only just reach their limit out of that.
        const float clampMargin = 1.0f + 4.0e-7f;
        const auto needsPreciseWidth = [&k, clampMargin] (v8f f, v8f r, v8f low, v8f high) {
            const v8f fc = clamped (f, 20.0f, k.bandMax);
            const v8i highFree = (high > k.quarterRate) & (fc * r <= k.bandMax * clampMargin);
            const v8i lowFree = (low > k.quarterRate) & (fc / r <= k.lowCap * clampMargin);
            return anyLane (highFree | lowFree);
        };

        if (anyNearNyquist)
            for (int n = 0; n < count; n += groupSize)
                if (anyAbove (load (highHz + n), k.quarterRate))
                {
                    const v8f f = load (frequency + n), half = halfWidth (load (width + n));
                    if (! needsPreciseWidth (f, exp2Fast (half), load (lowHz + n), load (highHz + n)))
                        continue;

                    v8f low, high;
                    bandOf (f, inDouble (half, [] (v4d d) { return exp2Precise (d); }), low, high);
                    store (lowHz + n, low);
                    store (highHz + n, high);
                }

        // 2^(-0.28 oct') as the fast exp2 takes it, from exponents of -1/2 up: 2^(e + 2) / 4.
        const auto exponentOf = [] (v8f oct) { return -0.28f * clamped (oct, 0.25f, 5.0f); };
        anyNearNyquist = false;
        for (int n = 0; n < count; n += groupSize)
        {
            const v8f low = load (lowHz + n), high = load (highHz + n);
            const v8f centre = squareRoot (greater (splat (400.0f), low * high));
            const v8f ratio = greater (splat (1.0001f), high / greater (splat (20.0f), low));
            const v8f post = clamped (centre * (exp2Fast (exponentOf (log2Fast (ratio)) + 2.0f) * 0.25f), 20.0f, k.bandMax);
            store (postHz + n, post);
            anyNearNyquist |= anyAbove (post, k.quarterRate);
        }

        if (anyNearNyquist)
            for (int n = 0; n < count; n += groupSize)
                if (anyAbove (load (postHz + n), k.quarterRate))
                {
                    const v8f low = load (lowHz + n), high = load (highHz + n);
                    const v8f centre = squareRoot (greater (splat (400.0f), low * high));
                    const v8f ratio = greater (splat (1.0001f), high / greater (splat (20.0f), low));
                    const v8f scale = inDouble (exponentOf (log2Precise (ratio)), [] (v4d d) { return exp2Precise (d); });
                    store (postHz + n, clamped (centre * scale, 20.0f, k.bandMax));
                }

        // Each edge's tangent and damping, in single precision below a quarter of the
        // sample rate and in double where any of the eight lies above it.
        const auto tune = [&k, count] (float* cutoffThenG, float* h, float r2) {
            for (int n = 0; n < count; n += groupSize)
            {
                const v8f cutoff = load (cutoffThenG + n);
                if (anyAbove (cutoff, k.quarterRate))
                {
                    const v8f g = tangentOf (cutoff, k.piOverSampleRate);
                    store (cutoffThenG + n, g);
                    store (h + n, dampingFactor (g, r2));
                }
                else
                {
                    const v8f g = tangentBelowQuarter (cutoff, (float) k.piOverSampleRate);
                    store (cutoffThenG + n, g);
                    store (h + n, dampingFactorFast (g, r2));
                }
            }
        };
        tune (out.lowG, out.lowH, k.bandDamping);
        tune (out.highG, out.highH, k.bandDamping);
        tune (out.postG, out.postH, k.postDamping);
    }

    using Tuner = void (*) (const Constants&, const float*, const float*, int, const BandTuningLanes&) noexcept;

    void tuneBaseline (const Constants& k, const float* f, const float* w, int count, const BandTuningLanes& l) noexcept
    {
        tuneBlock (k, f, w, count, l);
    }

    // "avx2" alone brings no FMA, so nothing is contracted and both builds give the same bits.
    __attribute__ ((target ("avx2"))) void tuneAvx2 (const Constants& k, const float* f, const float* w, int count,
                                                       const BandTuningLanes& l) noexcept
    {
        tuneBlock (k, f, w, count, l);
    }

    Tuner chooseTuner() noexcept { return cpuHasAvx2() ? tuneAvx2 : tuneBaseline; }

    // Chosen while the library loads, so the audio thread never asks; anything that runs
    // before that gets the baseline build, which gives the same bits.
    const Tuner tuner = chooseTuner();
}

void tuneMovingBand (const BandTuningSetup& setup, float* frequency, float* width, int count,
                     const BandTuningLanes& lanes, BandTuningBuild build) noexcept
{
    if (count <= 0)
        return;

    // Below about 43.5 kHz the band's range reaches up to 0.49 of the rate. There the
    // filters are so steep in g that one rounding of it, which the exact way may take
    // differently, shows at -100 dB, and a filter that glides up there carries what it
    // picked up on the way for a long time. At those rates the block is tuned the exact way.
    if (setup.bandMax > exactTuningAboveBandReach * setup.sampleRate)
    {
        for (int n = 0; n < count; ++n)
        {
            const auto band = computeBandEdges (frequency[n], width[n], setup.bandMax);
            const auto low = TptCoefficients::make (band.lowHz, setup.sampleRate, setup.bandDamping);
            const auto high = TptCoefficients::make (band.highHz, setup.sampleRate, setup.bandDamping);
            const auto post = TptCoefficients::make (harmonicHighPassCutoff (band, setup.bandMax), setup.sampleRate,
                                                     setup.postDamping);
            lanes.lowG[n] = low.g;
            lanes.lowH[n] = low.h;
            lanes.highG[n] = high.g;
            lanes.highH[n] = high.h;
            lanes.postG[n] = post.g;
            lanes.postH[n] = post.h;
        }
        return;
    }

    // The last group of eight is filled up with copies of the last sample.
    for (int n = count; n < paddedTuningLength (count); ++n)
    {
        frequency[n] = frequency[count - 1];
        width[n] = width[count - 1];
    }

    const Constants k { std::numbers::pi / setup.sampleRate, setup.bandMax, std::max (20.0f, 0.98f * setup.bandMax),
                        setup.bandDamping, setup.postDamping, (float) (0.25 * setup.sampleRate) };
    (build == BandTuningBuild::baseline || tuner == nullptr ? tuneBaseline : tuner) (k, frequency, width, count, lanes);
}

} // namespace velk::dsp
