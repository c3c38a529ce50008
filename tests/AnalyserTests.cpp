#include "TestRig.h"
#include "dsp/Decibels.h"

#include <gtest/gtest.h>

using velk::SpectrumAnalyser;
using velk::SpectrumSnapshot;

namespace
{
    // Bin 0 of a Hann-windowed constant 1.0: the window's sum over 8192 points is
    // 4096 - 0.5 (the cosine sums to zero over 0..8190, plus cos(2 pi) = 1 at 8191).
    const float dcLevelDb = 20.0f * std::log10 (4095.5f / 8192.0f);
}

TEST (SpectrumAnalyser, FirstFrameAfter8192SamplesThenEvery2048)
{
    SpectrumSnapshot snapshot;
    SpectrumAnalyser analyser (snapshot.processedDb.data());

    std::vector<int> frames;
    for (int i = 1; i <= 8192 + 3 * 2048; ++i)
        if (analyser.pushSample (0.1f))
            frames.push_back (i);

    EXPECT_EQ (frames, (std::vector<int> { 8192, 8192 + 2048, 8192 + 4096, 8192 + 6144 }));

    analyser.reset();
    EXPECT_EQ (analyser.getFifoIndex(), 0);
    for (int i = 1; i < 8192; ++i)
        ASSERT_FALSE (analyser.pushSample (0.1f));
    EXPECT_TRUE (analyser.pushSample (0.1f));
}

TEST (SpectrumAnalyser, LevelsRiseByEighteenAndFallBySevenPercentPerFrame)
{
    SpectrumSnapshot snapshot;
    SpectrumAnalyser analyser (snapshot.processedDb.data());

    for (int i = 0; i < 8192; ++i)
        analyser.pushSample (1.0f);

    float expected = -96.0f + (dcLevelDb + 96.0f) * 0.18f;
    EXPECT_NEAR (snapshot.processedDb[0], expected, 1.0e-3f);

    for (int frame = 0; frame < 3; ++frame)
    {
        for (int i = 0; i < 2048; ++i)
            analyser.pushSample (1.0f);
        expected += (dcLevelDb - expected) * 0.18f;
        EXPECT_NEAR (snapshot.processedDb[0], expected, 2.0e-3f);
    }

    // Silence: the target is the floor, approached 7 % per frame once the constant has
    // left the buffer (four hops).
    for (int i = 0; i < 4 * 2048; ++i)
        analyser.pushSample (0.0f);
    const float before = snapshot.processedDb[0];
    for (int i = 0; i < 2048; ++i)
        analyser.pushSample (0.0f);
    EXPECT_NEAR (snapshot.processedDb[0], before + (-96.0f - before) * 0.07f, 1.0e-3f);

    for (float level : snapshot.processedDb)
    {
        EXPECT_GE (level, -96.0f);
        EXPECT_LE (level, 12.0f);
    }
}

TEST (SpectrumAnalyser, NonFiniteFrameReadsAsTheFloorNotAsNaN)
{
    SpectrumSnapshot snapshot;
    SpectrumAnalyser analyser (snapshot.processedDb.data());
    for (int i = 0; i < 8192; ++i)
        analyser.pushSample (i == 100 ? std::numeric_limits<float>::quiet_NaN() : 0.5f);
    for (float level : snapshot.processedDb)
        ASSERT_TRUE (std::isfinite (level));
}

TEST (SpectrumAnalyser, PiecesRunTheSameFramesAsSingleSamples)
{
    SpectrumSnapshot one, pieces;
    SpectrumAnalyser bySample (one.processedDb.data()), byPiece (pieces.processedDb.data());
    const auto signal = TestRig::noise (1, 20000, 0.5f, 3)[0];

    std::vector<int> framesBySample, framesByPiece;
    for (int i = 0; i < (int) signal.size(); ++i)
        if (bySample.pushSample (signal[(size_t) i]))
            framesBySample.push_back (i);

    juce::Random random (8);
    for (int i = 0; i < (int) signal.size();)
    {
        const int count = std::min ({ 1 + random.nextInt (3000), byPiece.samplesUntilFrame(), (int) signal.size() - i });
        i += count;
        if (byPiece.pushSamples (signal.data() + i - count, count))
            framesByPiece.push_back (i - 1);
    }

    EXPECT_EQ (framesByPiece, framesBySample);
    EXPECT_EQ (pieces.processedDb, one.processedDb);
}

TEST (SpectrumAnalyser, PowerToDecibelsIsLog10UpToRounding)
{
    // Over every power the analyser converts (its floor and ceiling clamp first).
    double worst = 0.0;
    for (double p = 1.0e-18; p <= 1.0e6; p *= 1.00007)
    {
        const float x = (float) p;
        worst = std::max (worst, std::abs ((double) velk::dsp::powerToDecibels (x) - 10.0 * std::log10 ((double) x)));
    }
    EXPECT_LT (worst, 4.0e-5);
    EXPECT_EQ (velk::dsp::powerToDecibels (1.0f), 0.0f);
}

TEST (SpectrumAnalyser, FrameLevelsAgreeWithADoublePrecisionTransform)
{
    // Whatever engine runs the transform, every bin's level must be what an exact
    // transform of the Hann-windowed frame gives, up to float rounding. The first frame
    // moves each level from the floor by 18 % of the way to its target, so the targets
    // can be read back from the spectrum.
    constexpr int n = SpectrumAnalyser::fftSize;
    std::vector<double> frame (n);
    juce::Random random (11);
    for (int i = 0; i < n; ++i)
        frame[(size_t) i] = 0.5 * std::sin (0.2113 * i) + 0.01 * std::sin (1.7339 * i + 0.4)
                            + 0.05 * (2.0 * random.nextDouble() - 1.0);

    SpectrumSnapshot snapshot;
    SpectrumAnalyser analyser (snapshot.processedDb.data());
    for (double x : frame)
        analyser.pushSample ((float) x);

    std::vector<double> cosTable (n), sinTable (n), windowed (n);
    for (int i = 0; i < n; ++i)
    {
        cosTable[(size_t) i] = std::cos (2.0 * juce::MathConstants<double>::pi * i / n);
        sinTable[(size_t) i] = std::sin (2.0 * juce::MathConstants<double>::pi * i / n);
        windowed[(size_t) i] = (double) (float) frame[(size_t) i]
                               * (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (n - 1)));
    }

    int compared = 0;
    for (int k = 0; k < SpectrumSnapshot::numBins; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const auto t = (size_t) ((k * i) % n);
            re += windowed[(size_t) i] * cosTable[t];
            im -= windowed[(size_t) i] * sinTable[t];
        }
        const double exactDb = 20.0 * std::log10 (std::hypot (re, im) / n);
        if (exactDb < -90.0)
            continue; // near the floor the clamp decides, not the transform

        const double measuredDb = -96.0 + (snapshot.processedDb[(size_t) k] + 96.0) / SpectrumAnalyser::riseRate;
        ASSERT_NEAR (measuredDb, std::min (exactDb, 12.0), 1.0e-3) << "bin " << k;
        ++compared;
    }
    EXPECT_GT (compared, SpectrumSnapshot::numBins / 2);
}

//==============================================================================
namespace
{
    // Runs the processor over `blocks` blocks of a tone; after each block that published
    // something, `onBlock` may look at the queue.
    template <typename Fn>
    void runTone (TestRig& rig, int blocks, Fn&& onBlock)
    {
        for (int k = 0; k < blocks; ++k)
        {
            rig.run (TestRig::sine (2, 2048, 3000.0, 48000.0, 0.5f));
            onBlock (k);
        }
    }
}

TEST (SnapshotQueue, PrepareOrResetPublishesTheFloorWithTheNewRate)
{
    TestRig rig;
    rig.prepare (96000.0, 512, 2);
    const auto& snap = rig.proc.takeLatestSnapshot();
    EXPECT_EQ (snap.sampleRate, 96000.0);
    for (float v : snap.processedDb)
        ASSERT_EQ (v, -96.0f);
}

TEST (SnapshotQueue, KeepsAtMostThreeAndTheDisplayTakesTheNewestOfThem)
{
    // Rig A drains the queue after every block and records each snapshot; rig B never
    // drains until the end. Preparing publishes the floor twice (once for the new rate,
    // once for the chain reset), so B's queue fills up with the floor, the floor and the
    // first frame; later frames are dropped and the display must get that first frame.
    TestRig a, b;
    a.prepare (48000.0, 2048, 2);
    b.prepare (48000.0, 2048, 2);

    std::vector<SpectrumSnapshot> seen;
    seen.push_back (a.proc.takeLatestSnapshot());
    runTone (a, 8, [&] (int) {
        const auto& s = a.proc.takeLatestSnapshot();
        if (s.processedDb != seen.back().processedDb)
            seen.push_back (s);
    });
    ASSERT_GE (seen.size(), 5u); // floor + frames after 8192, 10240, 12288, 14336 samples

    runTone (b, 8, [] (int) {});
    const auto newestQueued = b.proc.takeLatestSnapshot();
    EXPECT_EQ (newestQueued.processedDb, seen[1].processedDb);
    EXPECT_EQ (newestQueued.harmonicsDb, seen[1].harmonicsDb);
    EXPECT_EQ (newestQueued.sampleRate, 48000.0);

    // Nothing new: the display keeps what it has.
    EXPECT_EQ (b.proc.takeLatestSnapshot().processedDb, seen[1].processedDb);

    // The queue has room again, so the next frame gets through.
    runTone (b, 1, [] (int) {});
    EXPECT_NE (b.proc.takeLatestSnapshot().processedDb, seen[1].processedDb);
}

TEST (SnapshotQueue, HarmonicsSpectrumShowsEnergyAboveTheBand)
{
    TestRig rig;
    rig.set ("amount", 100.0f);
    rig.set ("frequency", 2000.0f);
    rig.set ("width", 1.0f);
    rig.set ("character", 100.0f);
    rig.prepare (48000.0, 2048, 2);
    for (int k = 0; k < 20; ++k)
    {
        rig.run (TestRig::sine (2, 2048, 2000.0, 48000.0, 0.5f));
        rig.proc.takeLatestSnapshot();
    }
    const auto& snap = rig.proc.takeLatestSnapshot();
    // Bin of 6 kHz (third harmonic of a hard, odd curve) against a bin far from any harmonic.
    const int third = (int) std::lround (6000.0 * 8192 / 48000.0);
    const int between = (int) std::lround (5000.0 * 8192 / 48000.0);
    EXPECT_GT (snap.harmonicsDb[(size_t) third], -60.0f);
    EXPECT_GT (snap.harmonicsDb[(size_t) third], snap.harmonicsDb[(size_t) between] + 20.0f);
}
