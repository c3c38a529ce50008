#include "TestRig.h"
#include "dsp/Decibels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

TEST (DisplaySpectra, PrepareOrResetPublishesTheFloorWithTheNewRate)
{
    TestRig rig;
    rig.prepare (96000.0, 512, 2);
    const auto& snap = rig.proc.takeLatestSnapshot();
    EXPECT_EQ (snap.sampleRate, 96000.0);
    for (float v : snap.processedDb)
        ASSERT_EQ (v, -96.0f);
}

TEST (DisplaySpectra, ADisplayThatLooksLateStillGetsEveryFrameUpToTheNewest)
{
    // Rig A takes the spectra after every block, rig B only at the end: the analysers run
    // where the spectra are taken, over everything measured since, so B ends with exactly
    // A's spectra, and both have seen the frames change.
    TestRig a, b;
    a.prepare (48000.0, 2048, 2);
    b.prepare (48000.0, 2048, 2);

    std::vector<SpectrumSnapshot> seen;
    seen.push_back (a.proc.takeLatestSnapshot());
    const auto serialBefore = a.proc.getSnapshotSerial();
    runTone (a, 8, [&] (int) {
        const auto& s = a.proc.takeLatestSnapshot();
        if (s.processedDb != seen.back().processedDb)
            seen.push_back (s);
    });
    ASSERT_GE (seen.size(), 5u); // floor + frames after 8192, 10240, 12288, 14336 samples
    EXPECT_EQ (a.proc.getSnapshotSerial() - serialBefore, seen.size() - 1);

    runTone (b, 8, [] (int) {});
    const auto late = b.proc.takeLatestSnapshot();
    EXPECT_EQ (late.processedDb, seen.back().processedDb);
    EXPECT_EQ (late.harmonicsDb, seen.back().harmonicsDb);
    EXPECT_EQ (late.sampleRate, 48000.0);

    // Nothing new: the spectra and the count stay.
    const auto serial = b.proc.getSnapshotSerial();
    EXPECT_EQ (b.proc.takeLatestSnapshot().processedDb, seen.back().processedDb);
    EXPECT_EQ (b.proc.getSnapshotSerial(), serial);
}

TEST (DisplaySpectra, NothingIsMeasuredWhileNothingShowsIt)
{
    TestRig rig;
    rig.showAnalysis (false);
    rig.set ("amount", 100.0f);
    rig.prepare (48000.0, 2048, 2);
    const auto run = [&rig] (int blocks) { runTone (rig, blocks, [] (int) {}); };
    auto& proc = rig.proc;

    run (8);
    EXPECT_EQ (proc.getBandDisplayState().activity, 0.0f);
    EXPECT_EQ (proc.getSnapshotSerial(), 0u);
    for (float v : proc.takeLatestSnapshot().processedDb)
        ASSERT_EQ (v, -96.0f);

    // An editor opens: the display starts from the floor at the current rate, then fills
    // in, and the meter moves.
    rig.showAnalysis (true);
    run (1);
    EXPECT_EQ (proc.takeLatestSnapshot().sampleRate, 48000.0);
    EXPECT_GT (proc.getBandDisplayState().activity, 0.0f);
    run (5);
    const auto& filled = proc.takeLatestSnapshot().processedDb;
    EXPECT_GT (*std::max_element (filled.begin(), filled.end()), -80.0f); // three frames up from the floor

    // Closed again: the meter drops at the next block and the spectra stop changing.
    rig.showAnalysis (false);
    run (1);
    EXPECT_EQ (proc.getBandDisplayState().activity, 0.0f);
    const auto serial = proc.getSnapshotSerial();
    run (4);
    proc.takeLatestSnapshot();
    EXPECT_EQ (proc.getSnapshotSerial(), serial);
}

//==============================================================================
TEST (AnalysisFeed, HandsOverSamplesAndMarkersInTheOrderTheyCame)
{
    velk::AnalysisFeed feed;
    std::vector<float> p (300), h (300);
    for (int i = 0; i < 300; ++i)
    {
        p[(size_t) i] = (float) i;
        h[(size_t) i] = (float) -i;
    }

    std::vector<std::string> log;
    const auto drain = [&] {
        feed.drain ([&] (const float* a, const float* b, int n) {
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (a[i], -b[i]);
                        log.push_back ("samples " + std::to_string ((int) a[0]) + "+" + std::to_string (n));
                    },
                    [&] (velk::AnalysisFeed::Event e, double rate) {
                        log.push_back (e == velk::AnalysisFeed::Event::reset ? "reset " + std::to_string ((int) rate) : "gap");
                    });
    };

    feed.markReset (44100.0);
    feed.push (p.data(), h.data(), 100);
    feed.markReset (96000.0);
    feed.push (p.data() + 100, h.data() + 100, 200);
    drain();
    EXPECT_EQ (log, (std::vector<std::string> { "reset 44100", "samples 0+100", "reset 96000", "samples 100+200" }));

    // The ring fills when nobody drains: what fits goes in, the rest is dropped, and one
    // gap marks the place, however many blocks went missing.
    log.clear();
    std::vector<float> ramp ((size_t) velk::AnalysisFeed::capacity + 5000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;
    int pushed = 0;
    while (pushed < velk::AnalysisFeed::capacity + 8000)
    {
        feed.push (ramp.data() + pushed % 4096, ramp.data() + pushed % 4096, 4096);
        pushed += 4096;
    }
    std::vector<float> received;
    const auto drainAll = [&] {
        feed.drain ([&] (const float* a, const float*, int n) { received.insert (received.end(), a, a + n); },
                    [&] (velk::AnalysisFeed::Event e, double) {
                        log.push_back ((e == velk::AnalysisFeed::Event::gap ? "gap after " : "reset after ")
                                       + std::to_string (received.size()));
                    });
    };
    drainAll();
    const auto full = (size_t) velk::AnalysisFeed::capacity - 1; // what the ring holds at once
    EXPECT_EQ (received.size(), full);
    EXPECT_EQ (log, (std::vector<std::string> { "gap after " + std::to_string (full) }));

    // A block longer than the whole ring: its start goes in, then a gap.
    received.clear();
    log.clear();
    feed.push (ramp.data(), ramp.data(), (int) ramp.size());
    drainAll();
    ASSERT_EQ (received.size(), full);
    EXPECT_EQ (received.back(), ramp[full - 1]);
    EXPECT_EQ (log, (std::vector<std::string> { "gap after " + std::to_string (full) }));

    // Afterwards the feed carries on as before.
    log.clear();
    feed.push (p.data(), h.data(), 10);
    drain();
    EXPECT_EQ (log, (std::vector<std::string> { "samples 0+10" }));
}

TEST (AnalysisFeed, NoSamplesGoInAheadOfAMarkerStillWaiting)
{
    // Resets with nobody draining fill the marker queue; the one that finds it full waits,
    // and what is pushed meanwhile must not reach the consumer as if it came before it.
    velk::AnalysisFeed feed;
    std::vector<float> block (64);
    int resets = 0;
    for (; resets < 100; ++resets)
        feed.markReset (1000.0 + resets);
    feed.push (block.data(), block.data(), 64); // the last reset still waits: dropped

    std::vector<std::string> log;
    const auto drain = [&] {
        feed.drain ([&] (const float*, const float*, int n) { log.push_back ("samples " + std::to_string (n)); },
                    [&] (velk::AnalysisFeed::Event, double rate) { log.push_back ("reset " + std::to_string ((int) rate)); });
    };
    drain();
    ASSERT_FALSE (log.empty());
    EXPECT_EQ (std::count (log.begin(), log.end(), "samples 64"), 0) << "samples went in before the waiting reset";

    // With room again the waiting reset goes in first, then the samples after it.
    log.clear();
    feed.push (block.data(), block.data(), 64);
    drain();
    EXPECT_EQ (log, (std::vector<std::string> { "reset " + std::to_string (1000 + resets - 1), "samples 64" }));
}

TEST (DisplaySpectra, HarmonicsSpectrumShowsEnergyAboveTheBand)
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
