#include "dsp/BandMath.h"
#include "dsp/BandTuning.h"
#include "dsp/CpuFeatures.h"
#include "dsp/TptFilter.h"
#include "processor/ChannelState.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace velk::dsp;

namespace
{
    // Frequency and Width gliding the way the smoothers glide them (multiplicatively), from
    // one end of their ranges to the other and back, with the band pushed against the top
    // of the rate's range on the way.
    void glide (std::vector<float>& frequency, std::vector<float>& width, double sampleRate)
    {
        const int steps = (int) (0.04 * sampleRate);
        const float targets[][2] = { { 20.0f, 0.25f }, { 20000.0f, 5.0f }, { 20000.0f, 0.25f }, { 700.0f, 2.0f }, { 20.0f, 5.0f } };
        float f = 5000.0f, w = 1.5f;
        for (const auto& t : targets)
        {
            const double fStep = std::exp (std::log (t[0] / f) / (float) steps), wStep = std::exp (std::log (t[1] / w) / (float) steps);
            for (int i = 0; i < steps; ++i)
            {
                f *= (float) fStep;
                w *= (float) wStep;
                frequency.push_back (f);
                width.push_back (w);
            }
        }
    }

    double errorToSignalDb (double error, double signal) { return 10.0 * std::log10 (std::max (error, 1.0e-300) / signal); }
}

struct BandTuningRates : ::testing::TestWithParam<double> {};

TEST_P (BandTuningRates, RetunedFiltersStayWithin120DecibelsOfExactlyTunedOnes)
{
    // The three filters that follow the band, each run twice over the same noise while the
    // band glides through its whole range: once with coefficients from the exact
    // arithmetic (double-precision tangents), once with the block tuning. Their outputs
    // must agree to within -120 dB, and no coefficient may be off by more than a few float
    // roundings of the steep tangent near Nyquist.
    const double sampleRate = GetParam();
    std::vector<float> frequency, width;
    glide (frequency, width, sampleRate);
    const int n = (int) frequency.size();
    frequency.resize ((size_t) paddedTuningLength (n));
    width.resize ((size_t) paddedTuningLength (n));

    const BandTuningSetup setup { sampleRate, bandMaxForSampleRate (sampleRate),
                                  TptCoefficients::dampingFor (velk::ChannelState::bandResonance),
                                  TptCoefficients::dampingFor (velk::ChannelState::harmonicResonance) };
    std::vector<float> lanes[6];
    for (auto& lane : lanes)
        lane.resize ((size_t) paddedTuningLength (n));
    tuneMovingBand (setup, frequency.data(), width.data(), n,
                    { lanes[0].data(), lanes[1].data(), lanes[2].data(), lanes[3].data(), lanes[4].data(), lanes[5].data() });

    juce::Random random (7);
    TptState exact[3], tuned[3];
    double error[3] {}, signal[3] {}, worstG = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const auto band = computeBandEdges (frequency[(size_t) i], width[(size_t) i], setup.bandMax);
        const TptCoefficients exactCoefficients[3] = {
            TptCoefficients::make (band.lowHz, sampleRate, setup.bandDamping),
            TptCoefficients::make (band.highHz, sampleRate, setup.bandDamping),
            TptCoefficients::make (harmonicHighPassCutoff (band, setup.bandMax), sampleRate, setup.postDamping)
        };

        const float x = 2.0f * random.nextFloat() - 1.0f;
        for (int f = 0; f < 3; ++f)
        {
            const TptCoefficients fast { lanes[2 * f][(size_t) i], exactCoefficients[f].r2, lanes[2 * f + 1][(size_t) i] };
            worstG = std::max (worstG, std::abs ((double) fast.g / exactCoefficients[f].g - 1.0));

            const float a = f == 1 ? exact[f].lowPass (exactCoefficients[f], x) : exact[f].highPass (exactCoefficients[f], x);
            const float b = f == 1 ? tuned[f].lowPass (fast, x) : tuned[f].highPass (fast, x);
            error[f] += ((double) a - b) * ((double) a - b);
            signal[f] += (double) a * a;
        }
    }

    const char* names[] = { "band high-pass", "band low-pass", "harmonic high-pass" };
    for (int f = 0; f < 3; ++f)
        EXPECT_LT (errorToSignalDb (error[f], signal[f]), -120.0) << names[f];
    EXPECT_LT (worstG, 2.0e-5);
}

// The low rates put the top of the band's range at 0.49 of the rate, where the filters are
// steepest in their coefficients.
INSTANTIATE_TEST_SUITE_P (FromTwoKilohertzTo384, BandTuningRates,
                          ::testing::Values (2000.0, 8000.0, 12000.0, 17400.0, 22050.0, 34000.0, 43600.0, 44100.0,
                                             48000.0, 96000.0, 192000.0, 384000.0));

TEST (BandTuning, TheAvx2BuildGivesTheBaselineBuildsBits)
{
    if (! cpuHasAvx2())
        GTEST_SKIP() << "this CPU runs the baseline build only";

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 384000.0 })
    {
        std::vector<float> frequency, width;
        glide (frequency, width, sampleRate);
        const int n = (int) frequency.size();
        const auto padded = (size_t) paddedTuningLength (n);
        frequency.resize (padded);
        width.resize (padded);
        const BandTuningSetup setup { sampleRate, bandMaxForSampleRate (sampleRate),
                                      TptCoefficients::dampingFor (velk::ChannelState::bandResonance),
                                      TptCoefficients::dampingFor (velk::ChannelState::harmonicResonance) };

        std::vector<float> lanes[2][6];
        for (int build = 0; build < 2; ++build)
        {
            for (auto& lane : lanes[build])
                lane.assign (padded, 0.0f);
            auto f = frequency, w = width;
            auto& l = lanes[build];
            tuneMovingBand (setup, f.data(), w.data(), n, { l[0].data(), l[1].data(), l[2].data(), l[3].data(), l[4].data(), l[5].data() },
                            build == 0 ? BandTuningBuild::fastest : BandTuningBuild::baseline);
        }
        for (int lane = 0; lane < 6; ++lane)
            EXPECT_EQ (std::memcmp (lanes[0][(size_t) lane].data(), lanes[1][(size_t) lane].data(), (size_t) n * sizeof (float)), 0)
                << sampleRate << " Hz, lane " << lane;
    }
}
