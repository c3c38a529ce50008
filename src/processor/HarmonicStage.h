#pragma once

#include "dsp/Biquad.h"
#include "dsp/HalfBandOversampler.h"
#include "processor/BlockDelay.h"
#include "processor/ChainControls.h"
#include "processor/ChannelState.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace velk
{

// The second stage: shapes the levelled band into harmonics at the chosen oversampling
// rate, takes the leveller's gain back out, delays the harmonics so that they arrive as
// late as the dry signal whatever the choice, and filters them: a high-pass that follows
// the band and an 18 Hz DC blocker.
class HarmonicStage
{
public:
    static constexpr int numChoices = 4; // 1x, 2x, 4x, 8x

    // Ours, which gives the bits of JUCE's half-band equiripple oversampler at maximum
    // quality with integer latency, for a tenth of its cost.
    using Oversampler = dsp::HalfBandOversampler;

    // Builds the oversamplers, so the latencies are known before anything is prepared.
    HarmonicStage();

    // Allocates for numChannels channels and blocks of up to maxBlockSize samples;
    // delayLength is the length of the alignment line.
    void prepare (double sampleRate, int numChannels, int maxBlockSize, int delayLength);

    // Clears the oversamplers and the alignment line (the channel filters are the chain's).
    void reset() noexcept;

    // Makes `choice` the active oversampling choice; its oversampler starts from silence.
    void select (int choice) noexcept;
    void clearAlignment() noexcept { alignment.clear(); }

    int getActiveChoice() const noexcept { return activeChoice; }
    int getLatency (int choice) const noexcept { return latencies[(size_t) juce::jlimit (0, numChoices - 1, choice)]; }
    int getReportedLatency() const noexcept { return reportedLatency; }

    // band: the levelled, driven band of each channel, in place; afterwards the filtered
    // harmonics, reportedLatency samples late.
    void process (float* const* band, int numChannels, int numSamples, const float* character, const float* levelRamp,
                  const FilterTuning& highPass, ChannelState* channels) noexcept;

private:
    void build (int numChannels);
    void shape (float* const* band, int numChannels, int numSamples, const float* character) noexcept;
    template <bool moving>
    void filter (float* const* band, int numChannels, int numSamples, const FilterTuning& highPass, ChannelState* channels) noexcept;

    std::array<std::unique_ptr<Oversampler>, numChoices> oversamplers; // slot 0 (1x) stays empty
    std::array<int, numChoices> latencies {};
    int reportedLatency = 0;
    int builtChannels = 0;
    int activeChoice = 2;

    BlockDelay alignment;
    dsp::BiquadCoefficients dcBlocker;
};

} // namespace velk
