#include "dsp/BandMath.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace velk::dsp;

TEST (BandMath, BandMaximumFollowsTheSampleRate)
{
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
    EXPECT_NEAR (band.lowHz, 5000.0 / std::pow (2.0, 0.75), 0.05);
    EXPECT_NEAR (band.highHz, 5000.0 * std::pow (2.0, 0.75), 0.05);
    EXPECT_NEAR (band.centreHz, 5000.0f, 0.05f);
    EXPECT_NEAR (harmonicHighPassCutoff (band, 20000.0f), 5000.0 * std::pow (2.0, -0.42), 0.1);
}

TEST (BandMath, EdgesAtTheExtremes)
{
    struct Case { float f, w; double sr; float low, high; };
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
