/*
 * Turns the per-block ChainSettings targets into what the chain reads for one block. prepare sizes
 * the lane buffer and sets each smoother's ramp for the sample rate, snapTo puts every smoother on
 * its value, and advance sets the targets, fills the six control lanes and tunes the three
 * band-following filters. While Frequency or Width ramps, per-sample frequency and width lanes
 * feed dsp::tuneMovingBand, which fills the g and h lanes the FilterTunings point at. At rest,
 * each filter gets one coefficient set from its cache. advance relies on prepare having sized the
 * lanes.
 */
#include "processor/ChainControls.h"

#include "processor/ChannelState.h"
#include "processor/ParameterTable.h"

#include <limits>

namespace velk
{

namespace
{
    // A smoother's values for the next n samples; a resting one gives its target.
    template <typename Smoother>
    void fillLane (Smoother& smoother, float* lane, int n) noexcept
    {
        // A resting smoother fills the lane with its target without stepping. A ramping one steps
        // once per sample, so each call uses up n samples of its ramp.
        if (! smoother.isSmoothing())
            std::fill (lane, lane + n, smoother.getTargetValue());
        else
            for (int i = 0; i < n; ++i)
                lane[i] = smoother.getNextValue();
    }

    // The ramp time each parameter's smoother uses comes from the parameter table.
    double rampOf (params::Index index) noexcept { return params::info (index).rampSeconds; }
}

// Pairs each of the eight smoothers with its field of ChainSettings, so snapTo and advance both
// touch all of them in one place.
template <typename Apply>
void ChainControls::forEachSmoother (const ChainSettings& s, Apply&& apply) noexcept
{
    apply (frequencySmoother, s.frequency);
    apply (widthSmoother, s.width);
    apply (driveSmoother, s.drive);
    apply (amountSmoother, s.amount);
    apply (characterSmoother, s.character);
    apply (mixSmoother, s.mix);
    apply (outputSmoother, s.output);
    apply (powerSmoother, s.power);
}

void ChainControls::prepare (double sampleRate, int maxBlockSize)
{
    // The six public control lanes come first, then the eight tuning lanes, each as long as
    // paddedTuningLength gives for the block size (at least 1).
    lanes.setSize (numAllLanes, dsp::paddedTuningLength (std::max (1, maxBlockSize)));

    // Holds the rate, the band's upper limit for it and each resonance's damping, for
    // dsp::tuneMovingBand and the moving edges' r2.
    tuningSetup = { sampleRate, dsp::bandMaxForSampleRate (sampleRate), dsp::TptCoefficients::dampingFor (ChannelState::bandResonance),
                    dsp::TptCoefficients::dampingFor (ChannelState::harmonicResonance) };
    bandHighPassTuning.prepare (sampleRate, ChannelState::bandResonance);
    bandLowPassTuning.prepare (sampleRate, ChannelState::bandResonance);
    harmonicHighPassTuning.prepare (sampleRate, ChannelState::harmonicResonance);
    // NaN never compares exactly equal, so the next resting block recomputes the band even if
    // Frequency and Width are unchanged.
    bandFrequency = bandWidth = std::numeric_limits<float>::quiet_NaN(); // nothing tuned for this rate yet

    frequencySmoother.reset (sampleRate, rampOf (params::frequency));
    widthSmoother.reset (sampleRate, rampOf (params::width));
    driveSmoother.reset (sampleRate, rampOf (params::drive));
    amountSmoother.reset (sampleRate, rampOf (params::amount));
    characterSmoother.reset (sampleRate, rampOf (params::character));
    mixSmoother.reset (sampleRate, rampOf (params::mix));
    outputSmoother.reset (sampleRate, rampOf (params::output));
    powerSmoother.reset (sampleRate, rampOf (params::power));
}

void ChainControls::snapTo (const ChainSettings& current) noexcept
{
    forEachSmoother (current, [] (auto& smoother, float value) { smoother.setCurrentAndTargetValue (value); });
}

void ChainControls::advance (const ChainSettings& targets, int numSamples) noexcept
{
    // Targets are set before the lanes are filled, so a new target starts its ramp in this very
    // block.
    forEachSmoother (targets, [] (auto& smoother, float value) { smoother.setTargetValue (value); });

    // Frequency and Width have no public lane; their smoothers are read only by the band tuning
    // below.
    fillLane (driveSmoother, lanes.getWritePointer (drive), numSamples);
    fillLane (amountSmoother, lanes.getWritePointer (amount), numSamples);
    fillLane (characterSmoother, lanes.getWritePointer (character), numSamples);
    fillLane (mixSmoother, lanes.getWritePointer (mix), numSamples);
    fillLane (outputSmoother, lanes.getWritePointer (output), numSamples);
    fillLane (powerSmoother, lanes.getWritePointer (power), numSamples);

    // Frequency and Width rest most of the time; the band only glides while they ramp.
    if (frequencySmoother.isSmoothing() || widthSmoother.isSmoothing())
        tuneMovingBand (numSamples);
    else
        tuneRestingBand();
}

void ChainControls::tuneRestingBand() noexcept
{
    // Exact comparison skips computeBandEdges while the resting values stay as they were; the
    // caches are still asked each block.
    const float f = frequencySmoother.getTargetValue();
    const float w = widthSmoother.getTargetValue();
    if (! juce::exactlyEqual (f, bandFrequency) || ! juce::exactlyEqual (w, bandWidth))
    {
        band = dsp::computeBandEdges (f, w, tuningSetup.bandMax);
        harmonicCutoff = dsp::harmonicHighPassCutoff (band, tuningSetup.bandMax);
        bandFrequency = f;
        bandWidth = w;
    }

    // With moving false, FilterTuning::at returns this fixed set for every sample n.
    lowEdge = { false, bandHighPassTuning.forCutoff (band.lowHz) };
    highEdge = { false, bandLowPassTuning.forCutoff (band.highHz) };
    postEdge = { false, harmonicHighPassTuning.forCutoff (harmonicCutoff) };
}

void ChainControls::tuneMovingBand (int numSamples) noexcept
{
    float* f = lanes.getWritePointer (smoothedFrequency);
    float* w = lanes.getWritePointer (smoothedWidth);
    for (int n = 0; n < numSamples; ++n)
    {
        // Steps both smoothers once per sample, using up numSamples of their ramps, as fillLane
        // does for the others.
        f[n] = frequencySmoother.getNextValue();
        w[n] = widthSmoother.getNextValue();
    }

    const dsp::BandTuningLanes out { lanes.getWritePointer (lowG),  lanes.getWritePointer (lowH),
                                     lanes.getWritePointer (highG), lanes.getWritePointer (highH),
                                     lanes.getWritePointer (postG), lanes.getWritePointer (postH) };
    dsp::tuneMovingBand (tuningSetup, f, w, numSamples, out);

    // These tunings point into the lanes, so they stay valid only until the next advance
    // overwrites them.
    lowEdge = { true, {}, out.lowG, out.lowH, tuningSetup.bandDamping };
    highEdge = { true, {}, out.highG, out.highH, tuningSetup.bandDamping };
    postEdge = { true, {}, out.postG, out.postH, tuningSetup.postDamping };

    // The next resting block tunes the band exactly again.
    bandFrequency = bandWidth = std::numeric_limits<float>::quiet_NaN();
}

} // namespace velk
