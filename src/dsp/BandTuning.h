#pragma once

#include "dsp/BandMath.h"
#include "dsp/TptFilter.h"

namespace velk::dsp
{

// Where the three state-variable filters that follow the band get their coefficients while
// Frequency or Width glide: once per sample, for a whole block at a time.
//
// The exact way (computeBandEdges, harmonicHighPassCutoff and TptCoefficients::make: three
// library transcendentals and three double-precision tangents per sample) costs more than
// the filtering it tunes. Here the same arithmetic runs over the whole block with
// vectorisable exp2, log2 and tangent, on SSE2 or AVX2. The band edges come out as the
// exact way makes them, bar rare roundings; the tangent is a single-precision polynomial
// below a quarter of the rate and a double-precision one above it. At rates below about
// 43.5 kHz the band reaches up to 0.49 of the rate, where a filter is steep enough in g for
// one rounding of it to show at -100 dB; there the block is tuned the exact way. Each
// filter's output stays within -120 dB of the exactly tuned filter's. Resting cut-offs
// keep the exact coefficients.
struct BandTuningSetup
{
    double sampleRate = 44100.0;
    float bandMax = 20000.0f;  // bandMaxForSampleRate (sampleRate)
    float bandDamping = 1.0f;  // 1 / resonance of the band's high- and low-pass
    float postDamping = 1.0f;  // 1 / resonance of the harmonic high-pass
};

// Per-sample coefficients, g = tan (pi fc / sr) and h = 1 / (1 + r2 g + g^2), of the band's
// high-pass (its lower edge), its low-pass (its upper edge) and the harmonic high-pass.
struct BandTuningLanes
{
    float* lowG;
    float* lowH;
    float* highG;
    float* highH;
    float* postG;
    float* postH;
};

// The tuning works on groups of eight samples: every array it is given must have room for
// this many values, for a block of `count`.
constexpr int paddedTuningLength (int count) noexcept { return (count + 7) / 8 * 8; }

// Which build of the vector passes to run. Both give the same bits; the baseline one is
// there for machines without AVX2 and for checking the wider one against it.
enum class BandTuningBuild
{
    fastest,  // AVX2 where the CPU has it, else the baseline
    baseline  // SSE2 on x86-64
};

// frequency, width: the smoothed values (Hz, octaves) of `count` consecutive samples; the
// values after them, up to paddedTuningLength (count), are overwritten.
void tuneMovingBand (const BandTuningSetup& setup, float* frequency, float* width, int count,
                     const BandTuningLanes& lanes, BandTuningBuild build = BandTuningBuild::fastest) noexcept;

} // namespace velk::dsp
