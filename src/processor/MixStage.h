#pragma once

#include "processor/BlockDelay.h"
#include "processor/ChainControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace velk
{

// The last stage: the dry signal, delayed by the chain's latency so it lines up with the
// harmonics, and the sum of the two by Amount, Mix, Output and Power. It also forms the
// two signals the spectrum display measures and the peak the activity meter shows.
class MixStage
{
public:
    void prepare (int numChannels, int maxBlockSize, int delayLength);
    void reset() noexcept;

    // Takes a copy of the input, delayed by `latency` samples; call it before the input
    // is overwritten.
    void delayDry (const float* const* input, int numChannels, int numSamples, int latency) noexcept;
    void clearDryLine() noexcept { dryLine.clear(); }

    // output = dry + power * ((dry + mix * amount * h) * gain - dry), written over io. With
    // withTaps, also the channel averages of dry + power * amount * h and of
    // power * amount * h, and the peak of |amount * h|.
    void sum (float* const* io, const float* const* harmonics, int numChannels, int numSamples,
              const ChainControls& controls, bool withTaps) noexcept;

    const float* processedTap() const noexcept { return taps.getReadPointer (0); }
    const float* harmonicsTap() const noexcept { return taps.getReadPointer (1); }
    float harmonicPeak() const noexcept { return peak; }

private:
    BlockDelay dryLine;
    juce::AudioBuffer<float> alignedDry; // the dry signal of the block, reportedLatency samples late
    juce::AudioBuffer<float> taps;
    float peak = 0.0f;
};

} // namespace velk
