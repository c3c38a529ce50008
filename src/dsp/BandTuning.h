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
// on an argument formed in double, so cut-offs close to Nyquist, where the tangent is
// steep, lose nothing to the argument's rounding. Each filter's output stays within
// -120 dB of the exactly tuned filter's. Resting cut-offs keep the exact coefficients.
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

// frequency, width: the smoothed values (Hz, octaves) of `count` consecutive samples; the
// values after them, up to paddedTuningLength (count), are overwritten.
void tuneMovingBand (const BandTuningSetup& setup, float* frequency, float* width, int count,
                     const BandTuningLanes& lanes) noexcept;

} // namespace velk::dsp
