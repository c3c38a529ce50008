/*
 * Builds, for one sample rate, channel count and oversampling order, a sample-by-sample model of
 * the exciter whose output tests compare with the processor's. The constructor prepares each
 * channel's filters and creates an oversampler for every order from 1 to 3 to find the largest
 * latency, keeping only the chosen one. run then passes each block through control smoothing, band
 * filtering, a level normaliser and the generator, then undoes the normaliser, aligns wet and dry
 * to the common latency, filters the harmonics and mixes. Smoothers, filter states and levelGain
 * carry over from one block and one run to the next.
 */
#pragma once

#include "dsp/BandMath.h"
#include "dsp/HarmonicGenerator.h"
#include "processor/ChannelState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>
#include <vector>

// The exciter chain written the plain way, to hold the processor's faster arrangement
// against: one sample and one channel at a time, JUCE's own state-variable filters with
// each channel setting its cut-offs itself on every sample, the generator called value
// by value, the delays as whole histories. One oversampling choice per run; parameters
// may change between blocks. The generator is the processor's (its own agreement with
// the std::tanh formula is tested separately), so the two must agree to the last bit.
class ReferenceChain
{
public:
    using Signal = std::vector<std::vector<float>>; // [channel][sample]

    // Plain parameter values: dB for drive and output, percent for amount, character and mix.
    // forEachTarget turns them into smoother targets.
    struct Settings
    {
        float frequency = 5000.0f, width = 1.5f, drive = 6.0f, amount = 25.0f, character = 35.0f,
              mix = 100.0f, output = 0.0f;
        bool power = true;
    };

    // A choice of 0 matches no order, so it leaves no oversampler, yet the reported latency still
    // takes the largest of all three orders.
    ReferenceChain (double rate, int maxBlock, int numChannels, int oversamplingChoice, const Settings& initial)
        : sampleRate (rate), channels (numChannels), choice (oversamplingChoice)
    {
        // Each filter handles one channel, one sample at a time, so each is prepared as mono.
        const juce::dsp::ProcessSpec mono { sampleRate, (juce::uint32) maxBlock, 1 };
        filters.resize ((size_t) channels);
        for (auto& f : filters)
        {
            using Type = juce::dsp::StateVariableTPTFilterType;
            f.bandHighPass.prepare (mono);
            f.bandLowPass.prepare (mono);
            f.harmonicHighPass.prepare (mono);
            f.bandHighPass.setType (Type::highpass);
            f.bandLowPass.setType (Type::lowpass);
            f.harmonicHighPass.setType (Type::highpass);
            f.bandHighPass.setResonance (velk::ChannelState::bandResonance);
            f.bandLowPass.setResonance (velk::ChannelState::bandResonance);
            f.harmonicHighPass.setResonance (velk::ChannelState::harmonicResonance);
            f.dcBlocker.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, velk::ChannelState::dcBlockerHz);
            f.dcBlocker.reset();
        }

        for (int order = 1; order <= 3; ++order)
        {
            using OS = juce::dsp::Oversampling<float>;
            // The two true arguments ask for maximum quality and integer latency, so the latency
            // read below is a whole number of samples.
            auto os = std::make_unique<OS> ((size_t) channels, (size_t) order, OS::filterHalfBandFIREquiripple, true, true);
            os->setUsingIntegerLatency (true);
            os->initProcessing ((size_t) maxBlock);
            const int latency = (int) std::lround (os->getLatencyInSamples());
            reportedLatency = std::max (reportedLatency, latency);
            if (order == choice)
            {
                ownLatency = latency;
                oversampler = std::move (os);
            }
        }

        band.setSize (channels, maxBlock);
        // Per-sample control rows: 0 drive gain, 1 amount, 2 character, 3 mix, 4 output gain, 5
        // harmonic high-pass cut-off, 6 normaliser gain ramp.
        lanes.setSize (8, maxBlock);

        frequency.reset (sampleRate, 0.04);
        width.reset (sampleRate, 0.04);
        drive.reset (sampleRate, 0.03);
        amount.reset (sampleRate, 0.03);
        character.reset (sampleRate, 0.04);
        mix.reset (sampleRate, 0.03);
        output.reset (sampleRate, 0.03);
        power.reset (sampleRate, 0.02);
        // Current and target are both set, so the first block starts with no ramp.
        forEachTarget (initial, [] (auto& s, float v) { s.setCurrentAndTargetValue (v); });
        power.setCurrentAndTargetValue (initial.power ? 1.0f : 0.0f);
    }

    int getReportedLatency() const noexcept { return reportedLatency; }

    // Processes `input` in blocks of `blockSize`; settingsForBlock (k) gives the
    // parameters in force from block k on.
    template <typename SettingsForBlock>
    Signal run (const Signal& input, int blockSize, SettingsForBlock&& settingsForBlock)
    {
        // Length comes from channel 0, so every input channel must be at least that long.
        const int length = (int) input[0].size();
        Signal out ((size_t) channels, std::vector<float> ((size_t) length));
        Signal wet ((size_t) channels, std::vector<float> ((size_t) length));
        const float bandMax = velk::dsp::bandMaxForSampleRate (sampleRate);
        // The wet path is delayed by the gap between the common latency and the chosen order's own
        // latency. With choice 0 its own latency is 0, so wet is delayed by the full reported
        // latency, as the dry signal always is.
        const int extra = std::max (0, reportedLatency - ownLatency);

        for (int start = 0, k = 0; start < length; start += blockSize, ++k)
        {
            const int N = std::min (blockSize, length - start);
            const Settings s = settingsForBlock (k);
            // Targets change only at block starts, while the smoothers advance once per sample.
            forEachTarget (s, [] (auto& smoother, float v) { smoother.setTargetValue (v); });
            power.setTargetValue (s.power ? 1.0f : 0.0f);

            // Controls, band filters and band energy.
            double energy = 0.0;
            for (int n = 0; n < N; ++n)
            {
                lanes.setSample (0, n, drive.getNextValue());
                lanes.setSample (1, n, amount.getNextValue());
                lanes.setSample (2, n, character.getNextValue());
                lanes.setSample (3, n, mix.getNextValue());
                lanes.setSample (4, n, output.getNextValue());
                // Frequency and width advance once per sample and are shared by all channels,
                // while each channel sets its own cut-offs from them.
                const auto edges = velk::dsp::computeBandEdges (frequency.getNextValue(), width.getNextValue(), bandMax);
                lanes.setSample (5, n, velk::dsp::harmonicHighPassCutoff (edges, bandMax));

                for (int c = 0; c < channels; ++c)
                {
                    auto& f = filters[(size_t) c];
                    f.bandHighPass.setCutoffFrequency (edges.lowHz);
                    f.bandLowPass.setCutoffFrequency (edges.highHz);
                    // A non-finite input sample enters as zero. A non-finite band output resets
                    // both band filters so the bad value does not persist.
                    float y = f.bandLowPass.processSample (0, f.bandHighPass.processSample (0, finiteOrZero (input[(size_t) c][(size_t) (start + n)])));
                    if (! std::isfinite (y))
                    {
                        f.bandHighPass.reset();
                        f.bandLowPass.reset();
                        y = 0.0f;
                    }
                    band.setSample (c, n, y);
                    energy += (double) y * (double) y;
                }
            }

            // Level normaliser.
            const double rms = std::sqrt (energy / (double) std::max (1, N * channels));
            double target = 1.0;
            // Aims the gain at bringing the block's RMS to -12 dBFS, with the boost limited to 0
            // to 90 dB, and only when the RMS is above -90 dB. Example: an RMS of 0.01 (-40 dB)
            // asks for +28 dB, a gain of about 25.1.
            if (rms > 0.0 && 20.0 * std::log10 (rms) > -90.0)
                target = std::pow (10.0, juce::jlimit (0.0, 90.0, -12.0 - 20.0 * std::log10 (rms)) / 20.0);
            // One-pole step toward the target, with a 0.08 s time constant when the gain rises and
            // 0.02 s when it falls. Example: 256 samples at 48 kHz while rising give a coefficient
            // of exp(-0.0667), about 0.935.
            const double coefficient = std::exp (-(double) N / (sampleRate * (target > (double) levelGain ? 0.08 : 0.02)));
            const float newGain = (float) (target + ((double) levelGain - target) * coefficient);
            for (int n = 0; n < N; ++n)
            {
                // Ramps linearly across the block from the previous gain, reaching newGain exactly
                // on the last sample.
                const float ramp = levelGain + (newGain - levelGain) * (float) (n + 1) / (float) N;
                lanes.setSample (6, n, ramp);
                for (int c = 0; c < channels; ++c)
                    band.setSample (c, n, finiteOrZero (band.getSample (c, n) * (lanes.getSample (0, n) * ramp)));
            }
            levelGain = newGain;

            // Generator, one value at a time.
            const float* characterLane = lanes.getReadPointer (2);
            // Calls the generator for one value at a time. v / factor maps each oversampled value
            // back to the base-rate character sample, capped at N - 1. At 4x, for example, values
            // 0 to 3 all use sample 0.
            const auto shape = [&] (float* data, int numValues, int factor) {
                for (int v = 0; v < numValues; ++v)
                    velk::dsp::generateHarmonicsBlock (data + v, 1, 1, characterLane + std::min (N - 1, v / factor));
            };
            if (oversampler == nullptr)
            {
                for (int c = 0; c < channels; ++c)
                    shape (band.getWritePointer (c), N, 1);
            }
            else
            {
                juce::dsp::AudioBlock<float> block (band);
                auto base = block.getSubBlock (0, (size_t) N);
                auto up = oversampler->processSamplesUp (base);
                for (size_t c = 0; c < up.getNumChannels(); ++c)
                    shape (up.getChannelPointer (c), (int) up.getNumSamples(), 1 << choice);
                // Downsampling writes back into the first N samples of band.
                oversampler->processSamplesDown (base);
            }

            // Back out the normaliser, delay to the common latency, filter and mix.
            for (int n = 0; n < N; ++n)
            {
                const int at = start + n;
                const float p = power.getNextValue();
                const float a = lanes.getSample (1, n), m = lanes.getSample (3, n), g = lanes.getSample (4, n);

                for (int c = 0; c < channels; ++c)
                {
                    auto& f = filters[(size_t) c];
                    // Dividing by max(1, ramp) removes only normaliser boosts. The wet value is
                    // stored at its own position so it can be read back after the extra delay.
                    wet[(size_t) c][(size_t) at] = band.getSample (c, n) / std::max (1.0f, lanes.getSample (6, n));
                    // Both taps read zero until enough history exists: wet from extra samples
                    // back, dry from reportedLatency back.
                    const float w = at >= extra ? wet[(size_t) c][(size_t) (at - extra)] : 0.0f;
                    const float d = at >= reportedLatency ? input[(size_t) c][(size_t) (at - reportedLatency)] : 0.0f;

                    f.harmonicHighPass.setCutoffFrequency (lanes.getSample (5, n));
                    float h = f.dcBlocker.processSample (f.harmonicHighPass.processSample (0, w));
                    if (! std::isfinite (h))
                    {
                        f.harmonicHighPass.reset();
                        f.dcBlocker.reset();
                        h = 0.0f;
                    }
                    // With power 1 this gives (dry + mix × amount × harmonics) × output gain, and
                    // with power 0 the plain delayed dry signal. Values in between crossfade.
                    // Example: d 0.5, m 1, a 0.25, h 0.2 and g 1 give 0.55.
                    out[(size_t) c][(size_t) at] = finiteOrZero (d + p * ((d + m * a * h) * g - d));
                }
            }
        }
        return out;
    }

private:
    static float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
    // Percent values become fractions clamped to the range 0 to 1.
    static float percent (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v / 100.0f); }

    template <typename Apply>
    void forEachTarget (const Settings& s, Apply&& apply)
    {
        // Multiplicative smoothers need positive values, which the 20 Hz floor, the width clamp
        // and the dB-to-gain conversions give.
        apply (frequency, std::max (s.frequency, 20.0f));
        apply (width, juce::jlimit (0.25f, 5.0f, s.width));
        apply (drive, juce::Decibels::decibelsToGain (s.drive));
        apply (amount, percent (s.amount));
        apply (character, percent (s.character));
        apply (mix, percent (s.mix));
        apply (output, juce::Decibels::decibelsToGain (s.output));
    }

    // One set per channel, so filter state never crosses channels.
    struct Filters
    {
        juce::dsp::StateVariableTPTFilter<float> bandHighPass, bandLowPass, harmonicHighPass;
        juce::dsp::IIR::Filter<float> dcBlocker;
    };

    double sampleRate;
    int channels, choice;
    int reportedLatency = 0, ownLatency = 0;
    std::vector<Filters> filters;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::AudioBuffer<float> band, lanes;
    // Carries the normaliser's gain from one block to the next, starting at unity.
    float levelGain = 1.0f;

    // Frequency, width and the dB-based gains ramp multiplicatively. The fractions and power ramp
    // linearly, so power can cross to 0.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> frequency, width, drive, output;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> amount, character, mix, power;
};
