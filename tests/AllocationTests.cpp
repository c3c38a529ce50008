// Counts every heap allocation and mutex lock made while the audio callback runs. The
// probes replace the global allocation functions and pthread_mutex_lock, which affects the
// whole binary, so this file is a test program of its own.
#include "AudioThreadProbes.h"
#include "TestRig.h"
#include "dsp/HalfBandOversampler.h"

#include <gtest/gtest.h>

#include <mutex>

TEST (AudioThread, CountingWorks)
{
    std::mutex mutex;
    velk::probe::begin();
    int* volatile p = new int (3); // volatile: the pair may not be optimised away
    delete p;
    mutex.lock();
    mutex.unlock();
    const auto counts = velk::probe::end();
    EXPECT_EQ (counts.allocations, 1);
    EXPECT_EQ (counts.locks, 1);
}

class NoAllocation : public ::testing::TestWithParam<int> {};

TEST_P (NoAllocation, ProcessBlockNeitherAllocatesNorLocks)
{
    const int channels = GetParam();
    TestRig rig;
    rig.set ("amount", 80.0f);
    rig.prepare (48000.0, 512, channels);

    juce::AudioBuffer<float> buffer (channels, 512);
    juce::MidiBuffer midi;
    const auto noise = TestRig::noise (channels, 512, 0.5f);
    juce::Random random (3);

    auto processSome = [&] (int blocks)
    {
        for (int k = 0; k < blocks; ++k)
        {
            const int n = 1 + random.nextInt (512);
            buffer.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, noise[(size_t) c].data(), n);
            buffer.setSample (0, n / 2, k % 7 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.1f);
            rig.proc.processBlock (buffer, midi);
        }
    };

    int round = 0;
    for (int choice : { 0, 1, 2, 3, 2, 0 })
    {
        // The editor closes and opens again between rounds: the analysis hand-over stops,
        // starts afresh, and at times finds its ring full, since nothing drains it here.
        rig.showAnalysis (++round % 3 != 0);
        rig.set ("oversampling", (float) choice);
        rig.set ("frequency", 300.0f + 1000.0f * (float) choice);
        rig.proc.applyFactoryPreset ("Snare Bite"); // leaves a chain reset pending

        velk::probe::begin();
        processSome (40); // > 8192 samples, handed to the analysis feed while it runs
        const auto counts = velk::probe::end();
        EXPECT_EQ (counts.allocations, 0) << "oversampling choice " << choice;
        EXPECT_EQ (counts.locks, 0) << "oversampling choice " << choice;
    }
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, NoAllocation, ::testing::Values (1, 2));

TEST (AudioThread, HalfBandOversamplerNeitherAllocatesNorLocksWhileProcessing)
{
    // Every factor and build, stereo-prepared, fed blocks of every size up to the prepared
    // one on one or both channels, with a reset in between.
    using velk::dsp::HalfBandOversampler;
    constexpr int maxBlock = 512;
    const auto noise = TestRig::noise (2, maxBlock, 0.5f);
    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::Random random (8);

    for (int order : { 1, 2, 3 })
        for (auto isa : { HalfBandOversampler::InstructionSet::fastest, HalfBandOversampler::InstructionSet::baseline })
        {
            HalfBandOversampler oversampler (2, order, isa);
            oversampler.initProcessing (maxBlock);

            velk::probe::begin();
            for (int k = 0; k < 60; ++k)
            {
                const int n = k == 0 ? maxBlock : 1 + random.nextInt (maxBlock);
                const int channels = 1 + k % 2;
                for (int c = 0; c < channels; ++c)
                    buffer.copyFrom (c, 0, noise[(size_t) c].data(), n);

                auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) channels).getSubBlock (0, (size_t) n);
                auto up = oversampler.processSamplesUp (block);
                up.multiplyBy (0.5f);
                oversampler.processSamplesDown (block);

                if (k == 30)
                    oversampler.reset();
            }
            const auto counts = velk::probe::end();
            EXPECT_EQ (counts.allocations, 0) << "order " << order;
            EXPECT_EQ (counts.locks, 0) << "order " << order;
        }
}
