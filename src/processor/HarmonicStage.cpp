#include "processor/HarmonicStage.h"

#include "dsp/HarmonicGenerator.h"

#include <cmath>

namespace velk
{

HarmonicStage::HarmonicStage()
{
    build (2);
}

void HarmonicStage::build (int numChannels)
{
    // Half-band equiripple FIR stages at maximum quality, with the fractional delay that
    // makes each choice's latency a whole number of samples. The latencies depend only on
    // the filters' design, not on the sample rate, the block size or the channel count.
    for (int order = 1; order < numChoices; ++order)
    {
        auto os = std::make_unique<Oversampler> (numChannels, order);
        os->initProcessing (1); // the fractional delay, and with it the whole latency, is set here
        latencies[(size_t) order] = (int) std::lround (os->getLatencyInSamples());
        oversamplers[(size_t) order] = std::move (os);
    }
    latencies[0] = 0;
    reportedLatency = std::max ({ 0, latencies[1], latencies[2], latencies[3] });
    builtChannels = numChannels;
}

void HarmonicStage::prepare (double sampleRate, int numChannels, int maxBlockSize, int delayLength)
{
    if (numChannels != builtChannels)
        build (numChannels);

    for (auto& os : oversamplers)
        if (os != nullptr)
            os->initProcessing ((size_t) maxBlockSize);

    // JUCE's design of the DC blocker; the channels run it inline.
    const auto design = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, ChannelState::dcBlockerHz);
    const float* c = design->getRawCoefficients();
    dcBlocker = { c[0], c[1], c[2], c[3], c[4] };

    alignment.prepare (numChannels, delayLength);
}

void HarmonicStage::reset() noexcept
{
    for (auto& os : oversamplers)
        if (os != nullptr)
            os->reset();
    alignment.clear();
}

void HarmonicStage::select (int choice) noexcept
{
    activeChoice = juce::jlimit (0, numChoices - 1, choice);
    if (auto& os = oversamplers[(size_t) activeChoice])
        os->reset();
}

void HarmonicStage::process (float* const* band, int numChannels, int numSamples, const float* character,
                             const float* levelRamp, const FilterTuning& highPass, ChannelState* channels) noexcept
{
    shape (band, numChannels, numSamples, character);

    // The leveller's gain only serves the shaping; take it back out of the harmonics (the
    // drive stays in).
    for (int c = 0; c < numChannels; ++c)
    {
        float* data = band[c];
        for (int i = 0; i < numSamples; ++i)
            data[i] /= std::max (1.0f, levelRamp[i]);
    }

    // The active choice's oversampler has delayed the harmonics by its own latency; the
    // line adds the rest, so they arrive as late as the dry signal.
    alignment.process (band, band, numChannels, numSamples, std::max (0, reportedLatency - latencies[(size_t) activeChoice]));

    if (highPass.moving)
        filter<true> (band, numChannels, numSamples, highPass, channels);
    else
        filter<false> (band, numChannels, numSamples, highPass, channels);
}

void HarmonicStage::shape (float* const* band, int numChannels, int numSamples, const float* character) noexcept
{
    auto* os = oversamplers[(size_t) activeChoice].get();
    if (os == nullptr)
    {
        for (int c = 0; c < numChannels; ++c)
            dsp::generateHarmonicsBlock (band[c], numSamples, 1, character);
        return;
    }

    const int factor = 1 << activeChoice;
    juce::dsp::AudioBlock<float> block (band, (size_t) numChannels, (size_t) numSamples);
    auto up = os->processSamplesUp (block);
    jassert ((int) up.getNumSamples() == numSamples * factor);

    for (int c = 0; c < numChannels; ++c)
        dsp::generateHarmonicsBlock (up.getChannelPointer ((size_t) c), numSamples, factor, character);

    os->processSamplesDown (block);
}

template <bool moving>
void HarmonicStage::filter (float* const* band, int numChannels, int numSamples, const FilterTuning& highPass,
                            ChannelState* channels) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        const auto coefficients = moving ? highPass.at (n) : highPass.fixed;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& state = channels[c];
            float h = state.dcBlocker.process (dcBlocker, state.harmonicHighPass.highPass (coefficients, band[c][n]));
            if (! std::isfinite (h))
            {
                state.harmonicHighPass.reset();
                state.dcBlocker.reset();
                h = 0.0f;
            }
            band[c][n] = h;
        }
    }
}

} // namespace velk
