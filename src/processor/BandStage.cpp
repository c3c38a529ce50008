#include "processor/BandStage.h"

#include "dsp/Finite.h"

#include <cmath>

namespace velk
{

using dsp::finiteOrZero;

namespace
{
    // The band is levelled to -12 dBFS RMS before the drive; quieter than -90 dB counts as
    // silence and is left alone.
    constexpr double levelTargetDb = -12.0;
    constexpr double levelFloorDb = -90.0;
    constexpr double levelMaxBoostDb = 90.0;
    constexpr double levelRiseSeconds = 0.08;
    constexpr double levelFallSeconds = 0.02;
}

void BandStage::prepare (int maxBlockSize)
{
    levelRamp.assign ((size_t) std::max (1, maxBlockSize), 1.0f);
}

void BandStage::process (const float* const* input, float* const* band, int numChannels, int numSamples, double sampleRate,
                         const ChainControls& controls, ChannelState* channels) noexcept
{
    const double energy = controls.bandHighPass().moving
                            ? isolate<true> (input, band, numChannels, numSamples, controls, channels)
                            : isolate<false> (input, band, numChannels, numSamples, controls, channels);
    applyLevel (band, numChannels, numSamples, energy, sampleRate, controls.lane (ChainControls::drive));
}

template <bool moving>
double BandStage::isolate (const float* const* input, float* const* band, int numChannels, int numSamples,
                           const ChainControls& controls, ChannelState* channels) noexcept
{
    const auto& highPassTuning = controls.bandHighPass();
    const auto& lowPassTuning = controls.bandLowPass();
    double energy = 0.0;

    // Sample by sample across the channels, so that the energy adds up in the same order
    // whatever the channel count.
    for (int n = 0; n < numSamples; ++n)
    {
        const auto highPass = moving ? highPassTuning.at (n) : highPassTuning.fixed;
        const auto lowPass = moving ? lowPassTuning.at (n) : lowPassTuning.fixed;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& state = channels[c];

            // A NaN or infinity must not get into the filters: their state would stay
            // non-finite and silence this channel's harmonics until the next reset.
            float y = state.bandLowPass.lowPass (lowPass, state.bandHighPass.highPass (highPass, finiteOrZero (input[c][n])));
            if (! std::isfinite (y))
            {
                // Finite input can still overflow; start the band filters afresh.
                state.bandHighPass.reset();
                state.bandLowPass.reset();
                y = 0.0f;
            }

            band[c][n] = y;
            energy += (double) y * (double) y;
        }
    }
    return energy;
}

void BandStage::applyLevel (float* const* band, int numChannels, int numSamples, double energy, double sampleRate,
                            const float* drive) noexcept
{
    const double rms = std::sqrt (energy / (double) std::max (1, numSamples * numChannels));
    double target = 1.0;

    if (rms > 0.0)
    {
        const double levelDb = 20.0 * std::log10 (rms);
        if (levelDb > levelFloorDb)
            target = std::pow (10.0, juce::jlimit (0.0, levelMaxBoostDb, levelTargetDb - levelDb) / 20.0);
    }

    const double tau = target > (double) levelGain ? levelRiseSeconds : levelFallSeconds;
    const double coefficient = std::exp (-(double) numSamples / (std::max (sampleRate, 1.0) * tau));
    const float newGain = (float) (target + ((double) levelGain - target) * coefficient);

    float* ramp = levelRamp.data();
    for (int i = 0; i < numSamples; ++i)
        ramp[i] = levelGain + (newGain - levelGain) * (float) (i + 1) / (float) numSamples;

    for (int c = 0; c < numChannels; ++c)
    {
        float* data = band[c];
        for (int i = 0; i < numSamples; ++i)
            data[i] = finiteOrZero (data[i] * (drive[i] * ramp[i]));
    }

    levelGain = newGain;
}

} // namespace velk
