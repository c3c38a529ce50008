// Our half-band oversampler against juce::dsp::Oversampling<float>, built the way the
// processor builds it. The two must agree to the bit, so every sample is compared as a bit
// pattern: -0 against +0, or one NaN against another, counts as a difference.
#include "dsp/HalfBandOversampler.h"
#include "dsp/HarmonicGenerator.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using velk::dsp::HalfBandOversampler;
    using JuceOversampler = juce::dsp::Oversampling<float>;
    using InstructionSet = HalfBandOversampler::InstructionSet;

    std::unique_ptr<JuceOversampler> makeJuceOversampler (int channels, int order, int maxBlock)
    {
        auto os = std::make_unique<JuceOversampler> ((size_t) channels, (size_t) order, JuceOversampler::filterHalfBandFIREquiripple,
                                                     true, true);
        os->setUsingIntegerLatency (true);
        os->initProcessing ((size_t) maxBlock);
        return os;
    }

    std::string bitsOf (float x)
    {
        char text[16];
        std::snprintf (text, sizeof (text), "0x%08x", (unsigned) std::bit_cast<std::uint32_t> (x));
        return text;
    }

    ::testing::AssertionResult sameBits (const juce::dsp::AudioBlock<float>& expected, const juce::dsp::AudioBlock<float>& actual)
    {
        if (expected.getNumChannels() != actual.getNumChannels() || expected.getNumSamples() != actual.getNumSamples())
            return ::testing::AssertionFailure() << "JUCE's block is " << expected.getNumChannels() << " x " << expected.getNumSamples()
                                                 << ", ours " << actual.getNumChannels() << " x " << actual.getNumSamples();

        for (size_t c = 0; c < expected.getNumChannels(); ++c)
            for (size_t i = 0; i < expected.getNumSamples(); ++i)
            {
                const float e = expected.getSample ((int) c, (int) i), a = actual.getSample ((int) c, (int) i);
                if (std::bit_cast<std::uint32_t> (e) != std::bit_cast<std::uint32_t> (a))
                    return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": JUCE " << e << " (" << bitsOf (e)
                                                         << "), ours " << a << " (" << bitsOf (a) << ")";
            }

        return ::testing::AssertionSuccess();
    }

    // Test material that visits what the chain can hand the oversampler, in stretches:
    // tones with noise, exact silence and negative zeros, values small enough to flush to
    // zero, lone impulses and loud passages. Each channel gets its own.
    juce::AudioBuffer<float> makeSignal (int channels, int length, int seed)
    {
        juce::AudioBuffer<float> signal (channels, length);
        juce::Random random (seed);

        for (int c = 0; c < channels; ++c)
        {
            float* x = signal.getWritePointer (c);
            for (int start = 0; start < length;)
            {
                const int end = std::min (length, start + 50 + random.nextInt (900));
                const int kind = random.nextInt (6);
                const double hz = 0.001 + 0.45 * random.nextDouble();

                for (int i = start; i < end; ++i)
                {
                    const float noise = 2.0f * random.nextFloat() - 1.0f;
                    const float tone = (float) std::sin (juce::MathConstants<double>::twoPi * hz * i);
                    switch (kind)
                    {
                        case 0:  x[i] = 0.5f * tone + 0.2f * noise; break;
                        case 1:  x[i] = 0.0f; break;
                        case 2:  x[i] = -0.0f; break;
                        case 3:  x[i] = 1.0e-39f * noise; break;
                        case 4:  x[i] = (i - start) % 97 == 0 ? 1.0f : 0.0f; break;
                        default: x[i] = 4.0f * tone + noise; break;
                    }
                }
                start = end;
            }
        }
        return signal;
    }

    // JUCE's oversampler and ours, fed the same blocks side by side.
    struct SideBySide
    {
        SideBySide (int channelsIn, int orderIn, int maxBlockIn, InstructionSet isa = InstructionSet::fastest)
            : channels (channelsIn), order (orderIn), maxBlock (maxBlockIn),
              juce (makeJuceOversampler (channels, order, maxBlock)),
              ours (channels, order, isa),
              juceBuffer (channels, maxBlock), ourBuffer (channels, maxBlock),
              character ((size_t) maxBlock)
        {
            ours.initProcessing ((size_t) maxBlock);
        }

        void reset()
        {
            juce->reset();
            ours.reset();
        }

        // Samples [start, start + numSamples) of the first blockChannels channels of
        // `source` through both: up, the harmonic generator on every oversampled channel (as
        // the chain runs it), and down. Both the oversampled block and the result must match.
        ::testing::AssertionResult process (const juce::AudioBuffer<float>& source, int start, int numSamples, int blockChannels,
                                            juce::Random& random)
        {
            for (int c = 0; c < blockChannels; ++c)
            {
                juceBuffer.copyFrom (c, 0, source, c, start, numSamples);
                ourBuffer.copyFrom (c, 0, source, c, start, numSamples);
            }

            // A character that moves within the block and across both halves of the morph.
            const float from = random.nextFloat(), to = random.nextFloat();
            for (int i = 0; i < numSamples; ++i)
                character[(size_t) i] = from + (to - from) * (float) i / (float) numSamples;

            auto juceBlock = juce::dsp::AudioBlock<float> (juceBuffer).getSubsetChannelBlock (0, (size_t) blockChannels).getSubBlock (0, (size_t) numSamples);
            auto ourBlock = juce::dsp::AudioBlock<float> (ourBuffer).getSubsetChannelBlock (0, (size_t) blockChannels).getSubBlock (0, (size_t) numSamples);

            auto juceUp = juce->processSamplesUp (juceBlock);
            auto ourUp = ours.processSamplesUp (ourBlock);
            if (auto same = sameBits (juceUp, ourUp); ! same)
                return same << " (oversampled)";

            const int factor = 1 << order;
            for (size_t c = 0; c < juceUp.getNumChannels(); ++c)
            {
                velk::dsp::generateHarmonicsBlock (juceUp.getChannelPointer (c), numSamples, factor, character.data());
                velk::dsp::generateHarmonicsBlock (ourUp.getChannelPointer (c), numSamples, factor, character.data());
            }

            juce->processSamplesDown (juceBlock);
            ours.processSamplesDown (ourBlock);
            if (auto same = sameBits (juceBlock, ourBlock); ! same)
                return same << " (down)";

            for (size_t c = 0; c < ourBlock.getNumChannels(); ++c)
                for (size_t i = 0; i < ourBlock.getNumSamples(); ++i)
                    nonFiniteResults += std::isfinite (ourBlock.getSample ((int) c, (int) i)) ? 0 : 1;

            return ::testing::AssertionSuccess();
        }

        const int channels, order, maxBlock;
        std::unique_ptr<JuceOversampler> juce;
        HalfBandOversampler ours;
        juce::AudioBuffer<float> juceBuffer, ourBuffer;
        std::vector<float> character;
        int nonFiniteResults = 0;
    };

    // Block sizes for a stream: the largest and 1 first, then random ones up to the largest.
    int nextBlockSize (int k, int maxBlock, juce::Random& random)
    {
        if (k == 0)
            return maxBlock;
        if (k == 1)
            return 1;
        return 1 + random.nextInt (maxBlock);
    }
}

//==============================================================================
// order, channels, prepared block size, instruction set
using StreamParameters = std::tuple<int, int, int, InstructionSet>;
struct OversamplerStream : ::testing::TestWithParam<StreamParameters> {};

static std::string streamName (const ::testing::TestParamInfo<StreamParameters>& info)
{
    const auto [order, channels, maxBlock, isa] = info.param;
    return std::to_string (1 << order) + "x_" + (channels == 1 ? "mono" : "stereo") + "_block" + std::to_string (maxBlock)
         + (isa == InstructionSet::baseline ? "_baseline" : "_fastest");
}

TEST_P (OversamplerStream, GivesJucesBitsBlockForBlockWithAResetMidway)
{
    const auto [order, channels, maxBlock, isa] = GetParam();
    const juce::ScopedNoDenormals noDenormals;

    SideBySide pair (channels, order, maxBlock, isa);
    EXPECT_EQ (std::bit_cast<std::uint32_t> (pair.ours.getLatencyInSamples()), std::bit_cast<std::uint32_t> (pair.juce->getLatencyInSamples()));
    EXPECT_EQ (pair.ours.getOversamplingFactor(), pair.juce->getOversamplingFactor());

    const int length = std::max (6000, 12 * maxBlock);
    const auto signal = makeSignal (channels, length, 11 * order + channels);
    juce::Random random (maxBlock);

    for (int pass = 0; pass < 2; ++pass)
    {
        // The second pass starts over from a reset in the middle of the stream.
        if (pass == 1)
            pair.reset();

        int k = 0;
        for (int start = 0; start < length; ++k)
        {
            const int n = std::min (length - start, nextBlockSize (k, maxBlock, random));
            ASSERT_TRUE (pair.process (signal, start, n, channels, random)) << "pass " << pass << ", block " << k << " of " << n << " at " << start;
            start += n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (OrdersChannelsBlockSizes, OversamplerStream,
                          ::testing::Combine (::testing::Values (1, 2, 3), ::testing::Values (1, 2), ::testing::Values (1, 7, 64, 512),
                                              ::testing::Values (InstructionSet::fastest, InstructionSet::baseline)),
                          streamName);

//==============================================================================
TEST (Oversampler, MonoBlocksOnAStereoOversamplerDoWhatJucesDo)
{
    // JUCE's first stage and its fractional delay take the block's channels, its later
    // stages all prepared ones, and the oversampled block always has them all; whatever
    // the unused channel holds goes along.
    const juce::ScopedNoDenormals noDenormals;
    const auto signal = makeSignal (2, 20000, 5);

    for (int order : { 1, 2, 3 })
        for (auto isa : { InstructionSet::fastest, InstructionSet::baseline })
        {
            SideBySide pair (2, order, 256, isa);
            juce::Random random (order);

            for (int start = 0, k = 0; start + 256 <= signal.getNumSamples(); ++k)
            {
                const int n = nextBlockSize (k, 256, random);
                const int blockChannels = 1 + random.nextInt (2);
                ASSERT_TRUE (pair.process (signal, start, n, blockChannels, random)) << "order " << order << ", block " << k << ", "
                                                                                   << blockChannels << " channel(s)";
                start += n;
            }
        }
}

TEST (Oversampler, SwitchingTheChoiceAsTheProcessorDoesKeepsEveryFactorOnJucesBits)
{
    // One oversampler per choice, all prepared; a switch resets the newly chosen one and
    // the others keep whatever state they stopped in. Choice 0 oversamples nothing.
    const juce::ScopedNoDenormals noDenormals;
    constexpr int maxBlock = 512;
    const auto signal = makeSignal (2, 60000, 9);
    juce::Random random (4);

    std::array<std::unique_ptr<SideBySide>, 4> pairs;
    for (int order = 1; order <= 3; ++order)
        pairs[(size_t) order] = std::make_unique<SideBySide> (2, order, maxBlock);

    int choice = 2;
    for (int start = 0, k = 0; start + maxBlock <= signal.getNumSamples(); ++k)
    {
        if (random.nextInt (5) == 0)
        {
            const int next = random.nextInt (4);
            if (next != choice && pairs[(size_t) next] != nullptr)
                pairs[(size_t) next]->reset();
            choice = next;
        }

        const int n = nextBlockSize (k, maxBlock, random);
        if (choice > 0)
        {
            ASSERT_TRUE (pairs[(size_t) choice]->process (signal, start, n, 2, random)) << "choice " << choice << ", block " << k;
        }
        start += n;
    }
}

TEST (Oversampler, LatencyAndFactorAreJucesBeforeAndAfterPreparing)
{
    for (int order : { 1, 2, 3 })
        for (int channels : { 1, 2 })
        {
            JuceOversampler juce ((size_t) channels, (size_t) order, JuceOversampler::filterHalfBandFIREquiripple, true, true);
            juce.setUsingIntegerLatency (true);
            HalfBandOversampler ours (channels, order);

            // Before initProcessing JUCE has not yet added its fractional delay.
            EXPECT_EQ (std::bit_cast<std::uint32_t> (ours.getLatencyInSamples()), std::bit_cast<std::uint32_t> (juce.getLatencyInSamples()))
                << "order " << order;

            for (int maxBlock : { 1, 480, 4096 })
            {
                juce.initProcessing ((size_t) maxBlock);
                ours.initProcessing ((size_t) maxBlock);
                EXPECT_EQ (std::bit_cast<std::uint32_t> (ours.getLatencyInSamples()), std::bit_cast<std::uint32_t> (juce.getLatencyInSamples()))
                    << "order " << order << ", block " << maxBlock;
            }
            EXPECT_EQ (ours.getOversamplingFactor(), juce.getOversamplingFactor());
        }
}

TEST (Oversampler, NonFiniteAndHugeInputGiveJucesBits)
{
    // Nothing the chain sends is non-finite, but a filter must not turn such input into
    // something other than JUCE's would: the same infinities and NaNs come out.
    const juce::ScopedNoDenormals noDenormals;
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3.0e38f, -3.0e38f, 1.0e20f };

    for (int order : { 1, 2, 3 })
        for (float value : values)
        {
            SideBySide pair (2, order, 64);
            auto signal = makeSignal (2, 1000, order);
            signal.setSample (0, 300, value);
            signal.setSample (1, 301, value);
            signal.setSample (1, 700, -value);
            juce::Random random (1);

            for (int start = 0; start < 1000; start += 50)
                ASSERT_TRUE (pair.process (signal, start, 50, 2, random)) << "order " << order << ", " << value << " at block " << start / 50;

            // Doubled on the way in, 3e38 overflows too.
            if (! std::isfinite (value) || std::abs (value) > 1.0e38f)
                EXPECT_GT (pair.nonFiniteResults, 0) << "order " << order << ", " << value;
            else
                EXPECT_EQ (pair.nonFiniteResults, 0) << "order " << order << ", " << value;
        }
}

TEST (Oversampler, RefusesBlocksItWasNotPreparedFor)
{
    // JUCE's would write past its buffers here; ours hands out nothing, leaves the caller's
    // block alone and carries on afterwards as if the block had never come.
    HalfBandOversampler unprepared (2, 2);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    EXPECT_EQ (unprepared.processSamplesUp (block).getNumSamples(), 0u);

    const auto signal = makeSignal (3, 1024, 2);
    juce::Random random (3);
    SideBySide pair (2, 2, 64);
    ASSERT_TRUE (pair.process (signal, 0, 64, 2, random));

    juce::AudioBuffer<float> tooLong (2, 65), tooWide (3, 64);
    tooLong.clear();
    tooWide.clear();
    tooLong.copyFrom (0, 0, signal, 0, 0, 65);
    tooWide.copyFrom (2, 0, signal, 2, 0, 64);
    for (auto* refused : { &tooLong, &tooWide })
    {
        const juce::AudioBuffer<float> before (*refused);
        juce::dsp::AudioBlock<float> refusedBlock (*refused);
        EXPECT_EQ (pair.ours.processSamplesUp (refusedBlock).getNumChannels(), 0u);
        pair.ours.processSamplesDown (refusedBlock);
        for (int c = 0; c < refused->getNumChannels(); ++c)
            for (int i = 0; i < refused->getNumSamples(); ++i)
                ASSERT_EQ (std::bit_cast<std::uint32_t> (refused->getSample (c, i)), std::bit_cast<std::uint32_t> (before.getSample (c, i)));
    }

    for (int start = 64; start + 64 <= 1024; start += 64)
        ASSERT_TRUE (pair.process (signal, start, 64, 2, random)) << "block at " << start;
}
