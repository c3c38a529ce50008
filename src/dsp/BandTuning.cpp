#include "dsp/BandTuning.h"

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velk::dsp
{

namespace
{
    struct Constants
    {
        double piOverSampleRate;
        float bandMax, lowCap, bandDamping, postDamping;
    };

    // tan (pi fc / sr) for 0 < fc <= sr / 2, in double and rounded: below a quarter of the
    // sample rate directly, above it as 1 / tan (pi (1/2 - fc / sr)), so the rational form
    // only sees [0, pi/4] and the steep end is reached through a small, accurately formed
    // argument. Rounded to float, it is TptCoefficients::make's g bar rare roundings; and it
    // must be, since near Nyquist the filters' states grow with g and carry any error in it
    // into the output many times over.
    inline float tangentOf (float cutoff, double piOverSampleRate) noexcept
    {
        const double x = (double) cutoff * piOverSampleRate;
        constexpr double quarterPi = std::numbers::pi / 4;
        const bool upper = x > quarterPi;
        const double p = fast::tanQuarterPrecise (upper ? std::numbers::pi / 2 - x : x);
        return (float) (upper ? 1.0 / p : p);
    }

    // h as TptCoefficients::make forms it.
    inline float dampingFactor (float g, float r2) noexcept { return (float) (1.0 / (1.0 + r2 * g + g * g)); }

    // The same steps as computeBandEdges and harmonicHighPassCutoff, in the same float
    // arithmetic, with exp2 and log2 computed in double and rounded: the edges then come
    // out as the library's float functions make them, bar the rare value whose rounding
    // the two decide differently. That matters near Nyquist, where one unit in the last
    // place of an edge moves the steep tangent fifty times as much.
    [[gnu::always_inline]] inline void tuneSpan (const Constants& k, const float* __restrict frequency, const float* __restrict width, int count,
                          float* __restrict lowG, float* __restrict lowH, float* __restrict highG, float* __restrict highH,
                          float* __restrict postG, float* __restrict postH) noexcept
    {
        for (int n = 0; n < count; ++n)
        {
            const float fc = std::min (std::max (frequency[n], 20.0f), k.bandMax);
            const float half = std::min (std::max (width[n], 0.25f), 5.0f) * 0.5f;
            const float r = (float) fast::exp2Precise (half);

            float low = std::min (fc / r, k.lowCap);
            low = low < 20.0f ? 20.0f : low;
            const float high = std::min (k.bandMax, std::max (fc * r, 1.01f * low));
            const float centre = std::sqrt (std::max (400.0f, low * high));

            const float oct = (float) fast::log2Precise (std::max (1.0001f, high / std::max (20.0f, low)));
            const float post = centre * (float) fast::exp2Precise (-0.28f * std::min (std::max (oct, 0.25f), 5.0f));
            const float postHz = std::min (std::max (post, 20.0f), k.bandMax);

            const float gl = tangentOf (low, k.piOverSampleRate);
            const float gh = tangentOf (high, k.piOverSampleRate);
            const float gp = tangentOf (postHz, k.piOverSampleRate);

            lowG[n] = gl;
            lowH[n] = dampingFactor (gl, k.bandDamping);
            highG[n] = gh;
            highH[n] = dampingFactor (gh, k.bandDamping);
            postG[n] = gp;
            postH[n] = dampingFactor (gp, k.postDamping);
        }
    }

    using Tuner = void (*) (const Constants&, const float*, const float*, int, const BandTuningLanes&) noexcept;

    void tuneBaseline (const Constants& k, const float* f, const float* w, int count, const BandTuningLanes& l) noexcept
    {
        tuneSpan (k, f, w, count, l.lowG, l.lowH, l.highG, l.highH, l.postG, l.postH);
    }

   #if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Eight samples per instruction instead of four. "avx2" alone brings no FMA, so nothing
    // is contracted and both builds give the same bits.
    __attribute__ ((target ("avx2"))) void tuneAvx2 (const Constants& k, const float* f, const float* w, int count,
                                                       const BandTuningLanes& l) noexcept
    {
        tuneSpan (k, f, w, count, l.lowG, l.lowH, l.highG, l.highH, l.postG, l.postH);
    }

    Tuner chooseTuner() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") ? tuneAvx2 : tuneBaseline;
    }
   #else
    Tuner chooseTuner() noexcept { return tuneBaseline; }
   #endif

    // Chosen while the library loads, so the audio thread never asks.
    const Tuner tuner = chooseTuner();
}

void tuneMovingBand (const BandTuningSetup& setup, const float* frequency, const float* width, int count,
                     const BandTuningLanes& lanes) noexcept
{
    const Constants k { std::numbers::pi / setup.sampleRate, setup.bandMax, std::max (20.0f, 0.98f * setup.bandMax),
                        setup.bandDamping, setup.postDamping };
    (tuner != nullptr ? tuner : tuneBaseline) (k, frequency, width, count, lanes);
}

} // namespace velk::dsp
