/*
 * Tests the band arithmetic and the filter that uses it. The ceiling comes from the sample rate
 * and clamps the band's edges. The edges then set the harmonic high-pass cutoff. Last, the
 * coefficient cache shared across channels is checked to give output bit-for-bit identical to
 * JUCE's state-variable filter.
 */
#include "dsp/BandMath.h"
#include "dsp/TptFilter.h"
#include "processor/ChannelState.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <cmath>

using namespace velk::dsp;

TEST (BandMath, BandMaximumFollowsTheSampleRate)
{
    // Going by these cases, the ceiling is 0.49 of the rate (32000 gives 15680, 1000 gives 490),
    // capped at 20000 and floored at 20, and a zero or negative rate gives 20000.
    EXPECT_FLOAT_EQ (bandMaxForSampleRate (44100.0), 20000.0f);
    EXPECT_NEAR (bandMaxForSampleRate (32000.0), 15680.0f, 0.01f);
    EXPECT_NEAR (bandMaxForSampleRate (1000.0), 490.0f, 0.001f);
    EXPECT_FLOAT_EQ (bandMaxForSampleRate (0.0), 20000.0f);
    EXPECT_FLOAT_EQ (bandMaxForSampleRate (-5.0), 20000.0f);
    EXPECT_FLOAT_EQ (bandMaxForSampleRate (10.0), 20.0f);
}

TEST (BandMath, EdgesOfTheDefaultBand)
{
    const auto band = computeBandEdges (5000.0f, 1.5f, bandMaxForSampleRate (44100.0));
    // Width is in octaves, split evenly about the centre: 1.5 octaves puts each edge 2^0.75, about
    // 1.68 times, from 5000 Hz, so roughly 2973 and 8409 Hz.
    EXPECT_NEAR (band.lowHz, 5000.0 / std::pow (2.0, 0.75), 0.05);
    EXPECT_NEAR (band.highHz, 5000.0 * std::pow (2.0, 0.75), 0.05);
    EXPECT_NEAR (band.centreHz, 5000.0f, 0.05f);
    // The harmonic high-pass sits 0.42 octave below the centre, about 3745 Hz here.
    EXPECT_NEAR (harmonicHighPassCutoff (band, 20000.0f), 5000.0 * std::pow (2.0, -0.42), 0.1);
}

TEST (BandMath, EdgesAtTheExtremes)
{
    struct Case { float f, w; double sr; float low, high; };
    // Each row is frequency, width, rate and the expected edges; the widths used imply width is
    // clamped to 0.25 to 5 octaves and frequency to 20 Hz up to the ceiling.
    const Case cases[] = {
        { 20000.0f, 5.0f, 44100.0, 20000.0f / std::pow (2.0f, 2.5f), 20000.0f },   // top, widest
        { 20.0f, 0.25f, 44100.0, 20.0f, 20.0f * std::pow (2.0f, 0.125f) },        // bottom, narrowest
        { 19000.0f, 1.0f, 32000.0, 15680.0f / 1.41421356f, 15680.0f },             // centre clamped to 15680
        { 5000.0f, 100.0f, 44100.0, 5000.0f / std::pow (2.0f, 2.5f), 20000.0f },   // width beyond range clamps
        { 5.0f, 1.0f, 44100.0, 20.0f, 28.2842712f },                              // frequency below range clamps
    };

    for (const auto& c : cases)
    {
        const auto band = computeBandEdges (c.f, c.w, bandMaxForSampleRate (c.sr));
        EXPECT_NEAR (band.lowHz, c.low, c.low * 1.0e-4f) << c.f << "/" << c.w;
        EXPECT_NEAR (band.highHz, c.high, c.high * 1.0e-4f) << c.f << "/" << c.w;
        // The upper edge stays at least 1 % above the lower one, and the 0.9999 factor allows for
        // float rounding.
        EXPECT_GE (band.highHz, 1.01f * band.lowHz * 0.9999f);
        EXPECT_LE (band.highHz, bandMaxForSampleRate (c.sr));
    }
}

TEST (BandMath, NarrowBandAtTheCeilingKeepsAMinimumWidth)
{
    // With the centre at the ceiling, the lower edge is held at 98 % of it and the
    // upper edge cannot go past the ceiling.
    const auto band = computeBandEdges (20000.0f, 0.25f, 20000.0f);
    EXPECT_LE (band.lowHz, 19600.0f);
    EXPECT_FLOAT_EQ (band.highHz, 20000.0f);
}

TEST (BandMath, HighPassCutoffStaysInRange)
{
    // Covers every corner of frequency, width and rate, including 1000 Hz, where the ceiling is
    // only 490 Hz.
    for (float f : { 20.0f, 100.0f, 5000.0f, 20000.0f })
        for (float w : { 0.25f, 1.0f, 5.0f })
            for (double sr : { 1000.0, 44100.0, 384000.0 })
            {
                const float max = bandMaxForSampleRate (sr);
                const float cutoff = harmonicHighPassCutoff (computeBandEdges (f, w, max), max);
                EXPECT_GE (cutoff, 20.0f);
                EXPECT_LE (cutoff, max);
            }
}

//==============================================================================

TEST (TptFilter, SharedCoefficientsGiveJuceStateVariableFilterOutputBitForBit)
{
    // Two channels fed different signals through one shared coefficient set must come out
    // exactly as two channels of JUCE's filter that each set the cut-off themselves, for
    // both resonances the chain uses, while the cut-off moves every sample, rests, and
    // jumps to the ends of its range.
    using Type = juce::dsp::StateVariableTPTFilterType;

    for (const double sr : { 44100.0, 96000.0 })
        for (const float resonance : { velk::ChannelState::bandResonance, velk::ChannelState::harmonicResonance })
            for (const auto type : { Type::highpass, Type::lowpass })
            {
                juce::dsp::StateVariableTPTFilter<float> juceFilter;
                juceFilter.prepare ({ sr, 512, 2 });
                juceFilter.setType (type);
                juceFilter.setResonance (resonance);

                // The cache is built once per rate and resonance, and each channel keeps its own
                // TptState, so only the integrator state is per channel.
                TptCoefficientCache tuning;
                tuning.prepare (sr, resonance);
                TptState state[2];

                juce::Random random (3);
                const float top = bandMaxForSampleRate (sr);
                for (int n = 0; n < 6000; ++n)
                {
                    // Sweeps the cutoff logarithmically between 20 Hz and the ceiling. Samples
                    // 2000 to 2999 hold it at 4321 Hz, and samples 3000 to 3099 jump between the
                    // two ends on every sample.
                    float cutoff = 20.0f * std::pow (top / 20.0f, 0.5f + 0.5f * std::sin (0.003f * (float) n));
                    if (n >= 2000 && n < 3000)
                        cutoff = 4321.0f;
                    else if (n >= 3000 && n < 3100)
                        cutoff = (n & 1) != 0 ? 20.0f : top;

                    const auto& shared = tuning.forCutoff (cutoff);
                    for (int c = 0; c < 2; ++c)
                    {
                        // The two channels use different amplitudes, 0.8 and 0.05, so a mix-up of
                        // channel state would show.
                        const float x = (c == 0 ? 0.8f : 0.05f) * (2.0f * random.nextFloat() - 1.0f);
                        // The cutoff is set again before every channel's sample, as a per-channel
                        // filter would do it.
                        juceFilter.setCutoffFrequency (cutoff);
                        const float expected = juceFilter.processSample (c, x);
                        const float actual = type == Type::highpass ? state[c].highPass (shared, x) : state[c].lowPass (shared, x);
                        // Exact float equality is required, and ASSERT stops the test at the first
                        // differing sample.
                        ASSERT_EQ (actual, expected) << "sr " << sr << " resonance " << resonance << " sample " << n << " channel " << c;
                    }
                }
            }
}
