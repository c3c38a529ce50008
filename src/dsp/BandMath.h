#pragma once

#include <algorithm>
#include <cmath>

namespace velk::dsp
{

// Where the band sits for a given Frequency (Hz) and Width (octaves). The chain runs this
// per sample on smoothed values; the band display runs it on the raw parameter values, so
// both must agree to the last bit.
struct BandEdges
{
    float lowHz;
    float highHz;
    float centreHz; // geometric centre, never below 20 Hz
};

// Highest frequency the band may reach at this sample rate: 0.49 x sr, at most 20 kHz,
// at least 20 Hz. A sample rate of 0 or less gives 20 kHz.
inline float bandMaxForSampleRate (double sampleRate) noexcept
{
    const float limit = sampleRate > 0.0 ? std::min (20000.0f, (float) (0.49 * sampleRate)) : 20000.0f;
    return std::max (20.0f, limit);
}

inline BandEdges computeBandEdges (float frequencyHz, float widthOctaves, float bandMax) noexcept
{
    const float lowCap = std::max (20.0f, 0.98f * bandMax);
    const float fc = std::clamp (frequencyHz, 20.0f, bandMax);
    const float half = std::clamp (widthOctaves, 0.25f, 5.0f) * 0.5f;
    const float r = std::exp2 (half);

    float low = std::min (fc / r, lowCap);
    if (low < 20.0f)
        low = 20.0f;

    const float high = std::min (bandMax, std::max (fc * r, 1.01f * low));
    return { low, high, std::sqrt (std::max (400.0f, low * high)) };
}

// Cut-off of the high-pass that follows the generator: a little below the band's centre,
// further below for wide bands, so wide bands keep more of their lower harmonics.
inline float harmonicHighPassCutoff (const BandEdges& band, float bandMax) noexcept
{
    const float oct = std::log2 (std::max (1.0001f, band.highHz / std::max (20.0f, band.lowHz)));
    const float fPost = band.centreHz * std::exp2 (-0.28f * std::clamp (oct, 0.25f, 5.0f));
    return std::clamp (fPost, 20.0f, bandMax);
}

} // namespace velk::dsp
