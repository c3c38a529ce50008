#pragma once

#include "dsp/BandMath.h"
#include "dsp/BandTuning.h"
#include "dsp/TptFilter.h"
#include "processor/ChainSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace velk
{

// The coefficients a band-following filter uses at sample n of the block: one fixed set
// while the band rests, per-sample lanes while it glides.
struct FilterTuning
{
    bool moving = false;
    dsp::TptCoefficients fixed;
    const float* g = nullptr;
    const float* h = nullptr;
    float r2 = 1.0f;

    dsp::TptCoefficients at (int n) const noexcept { return moving ? dsp::TptCoefficients { g[n], r2, h[n] } : fixed; }
};

// The parameter smoothers, and what they give the rest of the chain for one block: a lane
// of per-sample values for each gain and mix control, and the tuning of the three filters
// that follow the band (its two edges and the harmonic high-pass below it).
class ChainControls
{
public:
    enum Lane
    {
        drive,
        amount,
        character,
        mix,
        output,
        power,
        numLanes
    };

    // Allocates the lanes for blocks of up to maxBlockSize and sets each smoother's ramp
    // for this sample rate.
    void prepare (double sampleRate, int maxBlockSize);

    // Every smoother on the given values, with no ramp in progress.
    void snapTo (const ChainSettings& current) noexcept;

    // Sets the targets and fills the lanes and tunings for the next numSamples samples.
    void advance (const ChainSettings& targets, int numSamples) noexcept;

    const float* lane (Lane l) const noexcept { return lanes.getReadPointer ((int) l); }
    const FilterTuning& bandHighPass() const noexcept { return lowEdge; }
    const FilterTuning& bandLowPass() const noexcept { return highEdge; }
    const FilterTuning& harmonicHighPass() const noexcept { return postEdge; }

private:
    enum TuningLane
    {
        smoothedFrequency = numLanes,
        smoothedWidth,
        lowG,
        lowH,
        highG,
        highH,
        postG,
        postH,
        numAllLanes
    };

    template <typename Apply>
    void forEachSmoother (const ChainSettings& s, Apply&& apply) noexcept;
    void tuneRestingBand() noexcept;
    void tuneMovingBand (int numSamples) noexcept;

    using Multiplicative = juce::ValueSmoothingTypes::Multiplicative;
    using Linear = juce::ValueSmoothingTypes::Linear;
    juce::SmoothedValue<float, Multiplicative> frequencySmoother, widthSmoother, driveSmoother;
    juce::SmoothedValue<float, Linear> amountSmoother, characterSmoother, mixSmoother;
    juce::SmoothedValue<float, Multiplicative> outputSmoother;
    juce::SmoothedValue<float, Linear> powerSmoother;

    juce::AudioBuffer<float> lanes;
    dsp::BandTuningSetup tuningSetup;

    // The exact coefficients for resting cut-offs, and the band they were computed for:
    // only recomputed when the resting Frequency or Width differs from the last.
    dsp::TptCoefficientCache bandHighPassTuning, bandLowPassTuning, harmonicHighPassTuning;
    float bandFrequency = 0.0f, bandWidth = 0.0f;
    dsp::BandEdges band {};
    float harmonicCutoff = 0.0f;

    FilterTuning lowEdge, highEdge, postEdge;
};

} // namespace velk
