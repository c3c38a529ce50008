#pragma once

#include "processor/ChainControls.h"
#include "processor/ChannelState.h"

#include <vector>

namespace velk
{

// The first stage of the exciter: isolates the band around Frequency on every channel
// with the two band filters, then levels it, so that the shaper sees a band near
// -12 dBFS RMS whatever the programme's level, and drives it.
class BandStage
{
public:
    void prepare (int maxBlockSize);
    void reset() noexcept { levelGain = 1.0f; }

    // band[c][n] = bandpass (input[c][n]) * drive[n] * level[n] for the numSamples samples
    // of each channel. A non-finite input sample counts as 0, and a filter that overflows
    // starts afresh, so nothing non-finite reaches the level measurement or the shaper.
    void process (const float* const* input, float* const* band, int numChannels, int numSamples, double sampleRate,
                  const ChainControls& controls, ChannelState* channels) noexcept;

    // The leveller's gain ramp over the last block: the harmonics are divided by it again.
    const float* levelLane() const noexcept { return levelRamp.data(); }
    float getLevelGain() const noexcept { return levelGain; }

private:
    template <bool moving>
    double isolate (const float* const* input, float* const* band, int numChannels, int numSamples,
                    const ChainControls& controls, ChannelState* channels) noexcept;
    void applyLevel (float* const* band, int numChannels, int numSamples, double energy, double sampleRate,
                const float* drive) noexcept;

    std::vector<float> levelRamp;
    float levelGain = 1.0f;
};

} // namespace velk
