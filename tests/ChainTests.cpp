#include "ReferenceChain.h"
#include "TestRig.h"
#include "processor/ExciterChain.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
    using Signal = TestRig::Signal;

    // out[n] == in[n - latency] * gain (zero before the latency), within a relative tolerance.
    void expectDelayedCopy (const Signal& in, const Signal& out, int latency, float gain, float tolerance, int from = 0)
    {
        for (size_t c = 0; c < in.size(); ++c)
            for (int n = from; n < (int) in[c].size(); ++n)
            {
                const float expected = n < latency ? 0.0f : in[c][(size_t) (n - latency)] * gain;
                if (juce::exactlyEqual (tolerance, 0.0f))
                    ASSERT_EQ (out[c][(size_t) n], expected) << "channel " << c << " sample " << n;
                else
                    ASSERT_NEAR (out[c][(size_t) n], expected, tolerance * std::max (1.0f, std::abs (expected)))
                        << "channel " << c << " sample " << n;
            }
    }

    float rmsOf (const std::vector<float>& v, size_t from = 0)
    {
        double sum = 0.0;
        for (size_t i = from; i < v.size(); ++i)
            sum += (double) v[i] * v[i];
        return (float) std::sqrt (sum / (double) std::max<size_t> (1, v.size() - from));
    }
}

//==============================================================================
struct ChoiceAndChannels : ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P (ChoiceAndChannels, PowerOffIsTheDrySignalDelayedByTheLatencyAtUnityGain)
{
    const auto [choice, channels] = GetParam();
    TestRig rig;
    rig.set ("oversampling", (float) choice);
    rig.set ("power", 0.0f);
    rig.set ("output", 12.0f);
    rig.set ("drive", 24.0f);
    rig.prepare (48000.0, 256, channels);

    const int latency = rig.proc.getReportedLatency();
    ASSERT_GT (latency, 0);

    const auto in = TestRig::noise (channels, 4000, 0.8f);
    expectDelayedCopy (in, rig.run (in), latency, 1.0f, 0.0f);
}

TEST_P (ChoiceAndChannels, MixOrAmountAtZeroLeavesTheDelayedDryTimesTheOutputGain)
{
    const auto [choice, channels] = GetParam();
    for (const char* zeroed : { "mix", "amount" })
    {
        TestRig rig;
        rig.set ("oversampling", (float) choice);
        rig.set (zeroed, 0.0f);
        rig.set ("output", 6.0f);
        rig.prepare (44100.0, 512, channels);

        const auto in = TestRig::noise (channels, 3000, 0.5f, 7);
        expectDelayedCopy (in, rig.run (in), rig.proc.getReportedLatency(),
                           juce::Decibels::decibelsToGain (6.0f), 1.0e-5f);
    }
}

TEST_P (ChoiceAndChannels, NonFiniteInputNeverReachesTheOutputAndHarmonicsResume)
{
    const auto [choice, channels] = GetParam();
    TestRig withBadSamples, reference;
    for (auto* rig : { &withBadSamples, &reference })
    {
        rig->set ("oversampling", (float) choice);
        rig->set ("amount", 100.0f);
        rig->prepare (48000.0, 512, channels);
    }

    auto clean = TestRig::sine (channels, 12000, 5000.0, 48000.0, 0.3f);
    auto bad = clean;
    const int badAt[] = { 1000, 1001, 3000, 5123 };
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    for (int i = 0; i < 4; ++i)
        for (auto& ch : bad)
        {
            ch[(size_t) badAt[i]] = badValues[i];
            clean[(size_t) (&ch - &bad[0])][(size_t) badAt[i]] = 0.0f;
        }

    const auto out = withBadSamples.run (bad);
    const auto expected = reference.run (clean);
    ASSERT_TRUE (TestRig::allFinite (out));

    // The bad samples themselves come out as 0 (their dry part is not a number); every
    // other sample is exactly what the same signal with silence in their place gives.
    const int latency = withBadSamples.proc.getReportedLatency();
    for (size_t c = 0; c < out.size(); ++c)
        for (size_t n = 0; n < out[c].size(); ++n)
        {
            const bool isBad = std::find (std::begin (badAt), std::end (badAt), (int) n - latency) != std::end (badAt);
            if (isBad)
                EXPECT_EQ (out[c][n], 0.0f);
            else
                ASSERT_EQ (out[c][n], expected[c][n]) << "channel " << c << " sample " << n;
        }

    // And the harmonics really are there after the bad samples.
    EXPECT_GT (withBadSamples.proc.getBandDisplayState().activity, 0.01f);
}

namespace
{
    velk::ChainSettings chainSettingsFor (const ReferenceChain::Settings& s, int choice)
    {
        using namespace velk::params;
        velk::ChainSettings c;
        c.frequency = toChainValue (info (frequency), s.frequency);
        c.width = toChainValue (info (width), s.width);
        c.drive = toChainValue (info (drive), s.drive);
        c.amount = toChainValue (info (amount), s.amount);
        c.character = toChainValue (info (character), s.character);
        c.mix = toChainValue (info (mix), s.mix);
        c.output = toChainValue (info (output), s.output);
        c.power = s.power ? 1.0f : 0.0f;
        c.oversampling = choice;
        return c;
    }

    // The chain class on its own, block by block, as the processor drives it.
    template <typename SettingsForBlock>
    Signal runChain (velk::ExciterChain& chain, const Signal& input, int blockSize, int choice, SettingsForBlock&& settingsForBlock)
    {
        Signal out = input;
        const int channels = (int) input.size();
        for (int start = 0, k = 0; start < (int) input[0].size(); start += blockSize, ++k)
        {
            const int n = std::min (blockSize, (int) input[0].size() - start);
            float* io[2] {};
            for (int c = 0; c < channels; ++c)
                io[c] = out[(size_t) c].data() + start;
            chain.process (io, channels, n, chainSettingsFor (settingsForBlock (k), choice), true);
        }
        return out;
    }

    // Noise and a tone, with a NaN and an infinity in it.
    Signal referenceInput (int channels, int length, double sr)
    {
        auto in = TestRig::noise (channels, length, 0.3f, 21);
        const auto tone = TestRig::sine (channels, length, 1500.0, sr, 0.4f);
        for (size_t c = 0; c < in.size(); ++c)
            for (size_t n = 0; n < in[c].size(); ++n)
                in[c][n] += tone[c][n];
        in[0][777] = std::numeric_limits<float>::quiet_NaN();
        in[(size_t) channels - 1][4321] = std::numeric_limits<float>::infinity();
        return in;
    }

    // Settings that change from block to block; with moveBand, Frequency and Width change
    // too, so the band filters glide.
    ReferenceChain::Settings plannedSettings (int k, bool moveBand)
    {
        ReferenceChain::Settings s;
        if (k >= 5 && k < 12)
        {
            s.character = 80.0f; s.drive = 18.0f;
            if (moveBand) { s.frequency = 1200.0f; s.width = 3.0f; }
        }
        else if (k >= 12 && k < 20)
        {
            s.character = 10.0f; s.amount = 100.0f; s.mix = 60.0f; s.output = -4.0f;
            if (moveBand) { s.frequency = 15000.0f; s.width = 0.5f; }
        }
        else if (k >= 20)
        {
            s.character = 55.0f; s.power = k >= 26;
            if (moveBand) s.frequency = 300.0f;
        }
        return s;
    }

    constexpr double referenceRate = 44100.0;
    constexpr int referenceBlock = 200, referenceBlocks = 32;
}

TEST_P (ChoiceAndChannels, ChainMatchesThePlainChainBitForBitWhileTheBandRests)
{
    // Shared filter coefficients, whole-block shaping, the stages and their channel loops
    // must not change a single bit against the plain per-sample arrangement while Drive,
    // Amount, Character (across the morph's middle, inside blocks), Mix, Output and Power
    // move, with a non-finite input sample or two.
    const auto [choice, channels] = GetParam();
    const auto plan = [] (int k) { return plannedSettings (k, false); };

    velk::ExciterChain chain;
    chain.prepare (referenceRate, channels, referenceBlock, chainSettingsFor (plan (0), choice));
    ReferenceChain reference (referenceRate, referenceBlock, channels, choice, plan (0));
    ASSERT_EQ (reference.getReportedLatency(), chain.getLatencySamples());

    const auto in = referenceInput (channels, referenceBlock * referenceBlocks, referenceRate);
    const auto out = runChain (chain, in, referenceBlock, choice, plan);
    const auto expected = reference.run (in, referenceBlock, plan);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < referenceBlock * referenceBlocks; ++n)
            ASSERT_EQ (out[(size_t) c][(size_t) n], expected[(size_t) c][(size_t) n]) << "channel " << c << " sample " << n;

    // And the comparison is not between two silences.
    EXPECT_GT (rmsOf (out[0], (size_t) (6 * referenceBlock)), 0.1f);
}

TEST_P (ChoiceAndChannels, ChainStaysWithinThePlainChainsOwnRoundingWhileTheBandGlides)
{
    // While Frequency and Width glide, the filters are retuned every sample by the block
    // tuning instead of a double-precision tangent each. Its coefficients are the exact
    // ones bar a rare rounding, and each retuned filter stays within -120 dB of the exactly
    // tuned one (BandTuningRates). The chain as a whole cannot be held to that: its 18 Hz
    // DC blocker, a float recursion with poles next to z = 1, and the shaper's cancellation
    // carry any one-unit rounding difference into a low-frequency deviation far above
    // -120 dB. Changing every input sample by one unit in the last place moves the plain
    // chain's own output by about -75 to -85 dB. So the gliding chain is held to that: it
    // may differ from the plain chain by no more than the plain chain differs from itself
    // when its input moves by one unit, plus a margin for that being a chance figure.
    // Plain variables rather than a structured binding: clang 14 cannot capture one.
    const int choice = std::get<0> (GetParam()), channels = std::get<1> (GetParam());
    const auto plan = [] (int k) { return plannedSettings (k, true); };
    constexpr int length = referenceBlock * referenceBlocks;
    const auto in = referenceInput (channels, length, referenceRate);

    const auto errorToSignalDb = [channels] (const Signal& a, const Signal& b) {
        double error = 0.0, signal = 0.0;
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < length; ++n)
            {
                const double e = (double) a[(size_t) c][(size_t) n] - (double) b[(size_t) c][(size_t) n];
                error += e * e;
                signal += (double) b[(size_t) c][(size_t) n] * b[(size_t) c][(size_t) n];
            }
        return 10.0 * std::log10 (std::max (error, 1.0e-300) / signal);
    };
    const auto runPlain = [&] (const Signal& input) {
        ReferenceChain reference (referenceRate, referenceBlock, channels, choice, plan (0));
        return reference.run (input, referenceBlock, plan);
    };

    const auto expected = runPlain (in);

    double roundingDb = -1000.0;
    for (const float direction : { 10.0f, -10.0f })
    {
        auto nudged = in;
        for (auto& channel : nudged)
            for (auto& v : channel)
                if (std::isfinite (v))
                    v = std::nextafter (v, direction);
        roundingDb = std::max (roundingDb, errorToSignalDb (runPlain (nudged), expected));
    }

    velk::ExciterChain chain;
    chain.prepare (referenceRate, channels, referenceBlock, chainSettingsFor (plan (0), choice));
    const double tuningDb = errorToSignalDb (runChain (chain, in, referenceBlock, choice, plan), expected);

    RecordProperty ("roundingDb", std::to_string (roundingDb));
    RecordProperty ("tuningDb", std::to_string (tuningDb));
    EXPECT_LT (roundingDb, -60.0);
    EXPECT_LT (tuningDb, roundingDb + 12.0);
    EXPECT_LT (tuningDb, 0.0) << "the gliding band should differ from the plain chain's in some bits";
}

TEST_P (ChoiceAndChannels, ProcessorRunsTheChainOnItsParameterValues)
{
    // The processor's part is only the plumbing: parameters, as the host leaves them
    // (quantised to their steps), into the chain's units. Its output must be the chain's,
    // bit for bit, also while everything moves.
    const auto [choice, channels] = GetParam();

    TestRig rig;
    rig.set ("oversampling", (float) choice);
    const auto apply = [&rig] (const ReferenceChain::Settings& s) {
        rig.set ("frequency", s.frequency); rig.set ("width", s.width); rig.set ("drive", s.drive);
        rig.set ("amount", s.amount); rig.set ("character", s.character); rig.set ("mix", s.mix);
        rig.set ("output", s.output); rig.set ("power", s.power ? 1.0f : 0.0f);
        const auto value = [&rig] (const char* id) { return rig.proc.parameters.getRawParameterValue (id)->load(); };
        ReferenceChain::Settings held;
        held.frequency = value ("frequency"); held.width = value ("width"); held.drive = value ("drive");
        held.amount = value ("amount"); held.character = value ("character"); held.mix = value ("mix");
        held.output = value ("output"); held.power = value ("power") >= 0.5f;
        return held;
    };

    std::vector<ReferenceChain::Settings> held;
    held.push_back (apply (plannedSettings (0, true)));
    rig.prepare (referenceRate, referenceBlock, channels);
    velk::ExciterChain chain;
    chain.prepare (referenceRate, channels, referenceBlock, chainSettingsFor (held[0], choice));
    ASSERT_EQ (rig.proc.getReportedLatency(), chain.getLatencySamples());

    const auto in = referenceInput (channels, referenceBlock * referenceBlocks, referenceRate);
    Signal out ((size_t) channels);
    for (int k = 0; k < referenceBlocks; ++k)
    {
        if (k > 0)
            held.push_back (apply (plannedSettings (k, true)));
        Signal part ((size_t) channels);
        for (int c = 0; c < channels; ++c)
            part[(size_t) c].assign (in[(size_t) c].begin() + k * referenceBlock, in[(size_t) c].begin() + (k + 1) * referenceBlock);
        const auto processed = rig.run (part);
        for (int c = 0; c < channels; ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), processed[(size_t) c].begin(), processed[(size_t) c].end());
    }

    const auto expected = runChain (chain, in, referenceBlock, choice, [&held] (int k) { return held[(size_t) k]; });
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < referenceBlock * referenceBlocks; ++n)
            ASSERT_EQ (out[(size_t) c][(size_t) n], expected[(size_t) c][(size_t) n]) << "channel " << c << " sample " << n;
    EXPECT_GT (rmsOf (out[0], (size_t) (6 * referenceBlock)), 0.1f);
}

INSTANTIATE_TEST_SUITE_P (AllChoices, ChoiceAndChannels,
                          ::testing::Combine (::testing::Values (0, 1, 2, 3), ::testing::Values (1, 2)));

//==============================================================================
struct SampleRates : ::testing::TestWithParam<double> {};

TEST_P (SampleRates, LatencyIsTheLargestOversamplerLatencyForEveryChoiceAndOutputStaysFinite)
{
    const double sr = GetParam();
    int firstLatency = -1;

    for (int choice = 0; choice < 4; ++choice)
    {
        TestRig rig;
        rig.set ("oversampling", (float) choice);
        rig.set ("drive", 24.0f);
        rig.set ("amount", 100.0f);
        rig.set ("frequency", 20000.0f);
        rig.prepare (sr, 333, 2);

        const auto& p = rig.proc;
        const int expected = std::max ({ p.getOversamplerLatency (1), p.getOversamplerLatency (2), p.getOversamplerLatency (3) });
        EXPECT_EQ (p.getOversamplerLatency (0), 0);
        EXPECT_EQ (p.getReportedLatency(), expected);
        EXPECT_EQ (p.getLatencySamples(), expected);
        if (firstLatency < 0)
            firstLatency = expected;
        EXPECT_EQ (expected, firstLatency) << "choice " << choice;

        const auto out = rig.run (TestRig::noise (2, 2000, 1.0f, choice + 3));
        ASSERT_TRUE (TestRig::allFinite (out));
        for (const auto& ch : out)
            for (float v : ch)
                ASSERT_LT (std::abs (v), 20.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (FromOneKilohertzTo384, SampleRates,
                          ::testing::Values (1000.0, 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0));

//==============================================================================
TEST (Chain, SwitchingOversamplingClearsTheDelayLinesButKeepsTheLatency)
{
    TestRig rig;
    rig.set ("amount", 0.0f);
    rig.prepare (48000.0, 512, 2);
    const int latency = rig.proc.getReportedLatency();

    const auto in = TestRig::noise (2, 2048, 0.5f, 11);
    rig.run (in);

    for (int choice : { 0, 3, 1, 2 })
    {
        rig.set ("oversampling", (float) choice);
        const auto out = rig.run (in);
        EXPECT_EQ (rig.proc.getActiveOversamplingIndex(), choice);
        EXPECT_EQ (rig.proc.getLatencySamples(), latency);
        // The dry line restarts empty: `latency` samples of silence, then the signal.
        expectDelayedCopy (in, out, latency, 1.0f, 1.0e-6f);
    }
}

TEST (Chain, BlocksThatCannotBeProcessedPassThroughUnchanged)
{
    TestRig rig;
    rig.prepare (48000.0, 256, 1);
    juce::MidiBuffer midi;

    // Larger than prepared.
    const auto big = TestRig::noise (1, 257, 0.5f);
    juce::AudioBuffer<float> buffer (1, 257);
    buffer.copyFrom (0, 0, big[0].data(), 257);
    rig.proc.processBlock (buffer, midi);
    for (int i = 0; i < 257; ++i)
        ASSERT_EQ (buffer.getSample (0, i), big[0][(size_t) i]);

    // Empty.
    juce::AudioBuffer<float> empty (1, 0);
    rig.proc.processBlock (empty, midi);

    // More input channels than were prepared: the host switched to stereo without
    // preparing again.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (rig.proc.setBusesLayout (stereo));
    const auto two = TestRig::noise (2, 200, 0.5f, 5);
    juce::AudioBuffer<float> wide (2, 200);
    for (int c = 0; c < 2; ++c)
        wide.copyFrom (c, 0, two[(size_t) c].data(), 200);
    rig.proc.processBlock (wide, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ (wide.getSample (c, i), two[(size_t) c][(size_t) i]);
}

TEST (Chain, OneSampleBlocksWork)
{
    TestRig rig;
    rig.set ("power", 0.0f);
    rig.prepare (44100.0, 1, 2);
    const auto in = TestRig::noise (2, 1500, 0.5f, 9);
    expectDelayedCopy (in, rig.run (in), rig.proc.getReportedLatency(), 1.0f, 0.0f);
}

TEST (Chain, UnpreparedProcessorLeavesAudioAlone)
{
    VelkExciterAudioProcessor proc;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.25f);
    juce::MidiBuffer midi;
    proc.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 3), 0.25f);
}

TEST (Chain, FirstBlockAfterPrepareHasNoRamps)
{
    // Output gain and power are already at their values on the very first sample.
    TestRig rig;
    rig.set ("mix", 0.0f);
    rig.set ("output", 12.0f);
    rig.prepare (48000.0, 512, 2);
    const auto in = TestRig::noise (2, 600, 0.25f, 2);
    expectDelayedCopy (in, rig.run (in), rig.proc.getReportedLatency(), juce::Decibels::decibelsToGain (12.0f), 1.0e-5f);
}

TEST (Chain, PendingResetClearsTheChainBeforeTheNextBlock)
{
    // At 1x the wet line supplies the whole latency, so a cleared line gives exact zeros
    // (the oversamplers' linear-phase filters would let a little pre-ringing through).
    TestRig rig;
    rig.set ("amount", 100.0f);
    rig.set ("oversampling", 0.0f);
    rig.prepare (48000.0, 512, 2);
    const auto in = TestRig::sine (2, 4096, 4000.0, 48000.0, 0.5f);
    rig.run (in);
    ASSERT_GT (rig.proc.getBandDisplayState().activity, 0.0f);

    rig.proc.applyFactoryPreset ("Drum Snap");
    EXPECT_TRUE (rig.proc.isDspResetPending());

    const auto out = rig.run (in);
    EXPECT_FALSE (rig.proc.isDspResetPending());
    // Both delay lines start empty again: nothing comes out until the latency has passed.
    for (const auto& ch : out)
        for (int n = 0; n < rig.proc.getReportedLatency(); ++n)
            ASSERT_EQ (ch[(size_t) n], 0.0f) << n;
    EXPECT_GT (rmsOf (out[0], (size_t) rig.proc.getReportedLatency()), 0.1f);
}

TEST (Chain, PowerOffAtResetGivesPureDryFromTheFirstSample)
{
    TestRig rig;
    rig.prepare (48000.0, 512, 2);
    rig.run (TestRig::noise (2, 2048, 0.5f, 4));

    rig.set ("power", 0.0f);
    rig.proc.applyFactoryPreset ("Vocal Air"); // turns power on again...
    rig.set ("power", 0.0f);                    // ...so switch it off before the reset runs
    const auto in = TestRig::noise (2, 1024, 0.5f, 8);
    expectDelayedCopy (in, rig.run (in), rig.proc.getReportedLatency(), 1.0f, 0.0f);
}

//==============================================================================
TEST (Chain, LevellerRaisesAQuietBandToMinusTwelveWithTheSlowTimeConstant)
{
    constexpr double sr = 48000.0;
    constexpr int block = 480; // 10 ms
    TestRig rig;
    rig.prepare (sr, block, 1);

    // A tone at the band centre, -40 dBFS RMS.
    const float amplitude = 0.01f * std::sqrt (2.0f);
    std::vector<float> gains;
    for (int k = 0; k < 200; ++k)
    {
        rig.run (TestRig::sine (1, block, 5000.0, sr, amplitude));
        gains.push_back (rig.proc.getLevelGain());
    }

    // Settles near +28 dB (the band filters pass the centre tone at almost unity).
    const float settled = gains.back();
    EXPECT_NEAR (juce::Decibels::gainToDecibels (settled), 28.0f, 1.5f);

    // Exponential approach: the distance to the target shrinks by exp(-dt / 0.08 s).
    const double d1 = settled - gains[5], d2 = settled - gains[15];
    const double tau = (10 * block / sr) / std::log (d1 / d2);
    EXPECT_NEAR (tau, 0.08, 0.008);

    // A loud band pulls the gain back down with the fast time constant.
    std::vector<float> falling;
    for (int k = 0; k < 10; ++k)
    {
        rig.run (TestRig::sine (1, block, 5000.0, sr, 0.5f * std::sqrt (2.0f))); // -6 dBFS RMS
        falling.push_back (rig.proc.getLevelGain());
    }
    const double f1 = falling[2] - 1.0, f2 = falling[4] - 1.0;
    EXPECT_NEAR ((2 * block / sr) / std::log (f1 / f2), 0.02, 0.003);
}

TEST (Chain, LevellerLeavesALoudBandAloneAndSilenceStaysSilent)
{
    TestRig rig;
    rig.prepare (48000.0, 512, 2);
    rig.run (TestRig::sine (2, 48000, 5000.0, 48000.0, 0.5f * std::sqrt (2.0f))); // -6 dBFS RMS
    EXPECT_EQ (rig.proc.getLevelGain(), 1.0f);

    TestRig quiet;
    quiet.prepare (48000.0, 512, 2);
    const auto out = quiet.run (Signal (2, std::vector<float> (20000, 0.0f)));
    for (const auto& ch : out)
        for (float v : ch)
            ASSERT_NEAR (v, 0.0f, 1.0e-9f); // below -180 dBFS
    EXPECT_EQ (quiet.proc.getLevelGain(), 1.0f);
}

TEST (Chain, ActivityJumpsUpAndFallsBySixteenPercentPerBlock)
{
    TestRig rig;
    rig.set ("amount", 100.0f);
    rig.set ("drive", 24.0f);
    rig.prepare (48000.0, 512, 2);
    rig.run (TestRig::sine (2, 8192, 5000.0, 48000.0, 0.7f));
    const float loud = rig.proc.getBandDisplayState().activity;
    EXPECT_GT (loud, 0.3f);

    std::vector<float> levels;
    for (int k = 0; k < 40; ++k)
    {
        rig.run (Signal (2, std::vector<float> (512, 0.0f)));
        levels.push_back (rig.proc.getBandDisplayState().activity);
    }
    // Once the harmonic filters have rung out, each block keeps 84 % of the meter.
    EXPECT_NEAR (levels[30] / levels[29], 0.84f, 1.0e-3f);
    EXPECT_LT (levels.back(), loud * 0.01f);
}

