/*
 * Copies each block's input through a block delay into alignedDry, then sums that delayed dry
 * signal with the harmonics sample by sample under the chain's control lanes. When asked, it also
 * forms two channel-averaged analyser taps and the block's harmonic peak. sum reads alignedDry,
 * which only delayDry fills, so delayDry must run on each block before sum.
 */
#include "processor/MixStage.h"

#include "dsp/Finite.h"

#include <cmath>

namespace velk
{

using dsp::finiteOrZero;

void MixStage::prepare (int numChannels, int maxBlockSize, int delayLength)
{
    dryLine.prepare (numChannels, delayLength);
    // Both sizes are raised to at least one so the buffers exist even for zero channels or an
    // empty block; taps is always two channels wide, one per display signal.
    alignedDry.setSize (std::max (1, numChannels), std::max (1, maxBlockSize));
    taps.setSize (2, std::max (1, maxBlockSize));
    reset();
}

void MixStage::reset() noexcept
{
    dryLine.clear();
    alignedDry.clear();
    peak = 0.0f;
}

void MixStage::delayDry (const float* const* input, int numChannels, int numSamples, int latency) noexcept
{
    dryLine.process (input, alignedDry.getArrayOfWritePointers(), numChannels, numSamples, latency);
}

void MixStage::sum (float* const* io, const float* const* harmonics, int numChannels, int numSamples,
                    const ChainControls& controls, bool withTaps) noexcept
{
    const float* power = controls.lane (ChainControls::power);
    const float* amount = controls.lane (ChainControls::amount);
    const float* mix = controls.lane (ChainControls::mix);
    const float* gain = controls.lane (ChainControls::output);
    const float* const* dry = alignedDry.getArrayOfReadPointers();

    for (int c = 0; c < numChannels; ++c)
    {
        const float* d = dry[c];
        const float* h = harmonics[c];
        float* out = io[c];
        // Example with mix 1, amount 0.25, gain 1, dry 0.5 and harmonic 0.4: power 1 gives 0.5 +
        // ((0.5 + 0.1) - 0.5) = 0.6, while power 0 gives the delayed dry, 0.5, exactly.
        for (int n = 0; n < numSamples; ++n)
            out[n] = finiteOrZero (d[n] + power[n] * ((d[n] + mix[n] * amount[n] * h[n]) * gain[n] - d[n]));
    }

    if (! withTaps)
        return;

    float* processed = taps.getWritePointer (0);
    float* harmonicsOnly = taps.getWritePointer (1);
    const float channelScale = 1.0f / (float) std::max (1, numChannels);
    float blockPeak = 0.0f;

    for (int n = 0; n < numSamples; ++n)
    {
        float processedTap = 0.0f;
        float harmonicsTap = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            const float d = dry[c][n];
            const float h = harmonics[c][n];
            // The taps leave out mix and gain, and the peak also leaves out power, so the meter
            // still moves while power is 0.
            processedTap += d + power[n] * amount[n] * h;
            harmonicsTap += power[n] * amount[n] * h;
            blockPeak = std::max (blockPeak, std::abs (amount[n] * h));
        }

        // A non-finite dry sample would poison a whole analyser frame; the display shows
        // it as silence instead.
        processed[n] = finiteOrZero (processedTap * channelScale);
        harmonicsOnly[n] = finiteOrZero (harmonicsTap * channelScale);
    }
    peak = blockPeak;
}

} // namespace velk
