#pragma once

#include "processor/BandStage.h"
#include "processor/ChainControls.h"
#include "processor/ChainSettings.h"
#include "processor/ChannelState.h"
#include "processor/HarmonicStage.h"
#include "processor/MixStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace velk
{

// The exciter's signal chain, on its own: told the parameters in its own units once per
// block, it knows nothing of the host, the value tree or the editor.
//
//   input ─┬─ band filters ─ leveller + drive ─ oversample ─ shaper ─ downsample ─ align ─ high-pass ─ DC block ─┐
//          └─ dry delay ─────────────────────────────────────────────────────────────────────────────────────────┴─ sum
//
// The latency is the largest of the oversampling choices' and never changes when the
// choice does; the dry signal is delayed by it, the harmonics by what their choice lacks.
class ExciterChain
{
public:
    static constexpr int maxChannels = 2;

    // Designs the oversamplers: the latency is known from here on.
    ExciterChain() = default;

    // Allocates everything for numChannels channels (1 or 2) and blocks of up to
    // maxBlockSize samples, then resets to `current`.
    void prepare (double sampleRate, int numChannels, int maxBlockSize, const ChainSettings& current);

    // A clean start on `current`: no filter memory, empty delay lines, no ramps.
    void reset (const ChainSettings& current) noexcept;

    // True when process can take a block of this shape; anything else the caller passes
    // through untouched.
    bool canProcess (int numChannels, int numSamples) const noexcept;

    // Processes numChannels channels of numSamples samples in place, gliding towards
    // `targets`. withTaps also forms the display's two signals and the harmonics' peak.
    void process (float* const* io, int numChannels, int numSamples, const ChainSettings& targets, bool withTaps) noexcept;

    int getLatencySamples() const noexcept { return harmonics.getReportedLatency(); }
    int getOversamplerLatency (int choice) const noexcept { return harmonics.getLatency (choice); }
    int getActiveOversamplingChoice() const noexcept { return harmonics.getActiveChoice(); }
    int getPreparedBlockSize() const noexcept { return maxBlockSize; }
    int getPreparedChannels() const noexcept { return numPrepared; }
    float getLevelGain() const noexcept { return band.getLevelGain(); }

    // The display's signals and the peak from the last block processed withTaps.
    const float* processedTap() const noexcept { return mixer.processedTap(); }
    const float* harmonicsTap() const noexcept { return mixer.harmonicsTap(); }
    float harmonicPeak() const noexcept { return mixer.harmonicPeak(); }

    // Delay-line length for a latency and block size: always longer than the latency plus
    // a block, and never below 512.
    static int delayLengthFor (int latency, int maxBlockSize) noexcept { return std::max (504, latency + maxBlockSize) + 8; }

private:
    void followOversamplingChoice (int choice) noexcept;

    ChainControls controls;
    BandStage band;
    HarmonicStage harmonics;
    MixStage mixer;
    std::array<ChannelState, maxChannels> channelStates;
    juce::AudioBuffer<float> bandBuffer; // the band, then the harmonics, of the block

    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    int numPrepared = 0;
};

} // namespace velk
