#include "dsp/HarmonicGenerator.h"

#include <gtest/gtest.h>
#include <cmath>

using velk::dsp::generateHarmonics;
using velk::dsp::hardCurve;
using velk::dsp::middleCurve;
using velk::dsp::softCurve;

namespace
{
    struct Reference
    {
        float x, character, expected;
    };

    // Published reference points of the waveshaper, to four decimals.
    const Reference references[] = {
        { 0.5f, 0.0f, -0.1561f },  { -0.5f, 0.0f, -0.1097f }, { 0.5f, 0.25f, -0.1705f },
        { 0.5f, 0.5f, -0.1850f },  { 0.5f, 0.75f, -0.2504f }, { 0.5f, 1.0f, -0.3158f },
        { -0.5f, 1.0f, 0.3158f },  { 1.0f, 1.0f, -0.8121f },
    };

    const float characters[] = { -0.5f, 0.0f, 0.1f, 0.25f, 0.49f, 0.5f, 0.51f, 0.75f, 1.0f, 1.7f };
}

TEST (HarmonicGenerator, MatchesReferenceValues)
{
    for (const auto& r : references)
        EXPECT_NEAR (generateHarmonics (r.x, r.character), r.expected, 6.0e-5f) << "x=" << r.x << " c=" << r.character;
}

TEST (HarmonicGenerator, AddsNothingAtZeroAndOnlyHigherOrderForSmallSignals)
{
    // The published constants make every curve pass through 0 only to float precision.
    for (float c : characters)
    {
        EXPECT_NEAR (generateHarmonics (0.0f, c), 0.0f, 1.0e-6f) << c;
        EXPECT_LT (std::abs (generateHarmonics (0.001f, c)), 1.0e-4f) << c;
        EXPECT_LT (std::abs (generateHarmonics (-0.001f, c)), 1.0e-4f) << c;
    }
}

TEST (HarmonicGenerator, EndpointsAndMidpointAreThePureCurves)
{
    for (float x : { -3.0f, -0.7f, -0.1f, 0.2f, 0.5f, 1.3f, 4.0f })
    {
        EXPECT_FLOAT_EQ (generateHarmonics (x, 0.0f), softCurve (x) - x);
        EXPECT_FLOAT_EQ (generateHarmonics (x, 0.5f), middleCurve (x) - x);
        EXPECT_FLOAT_EQ (generateHarmonics (x, 1.0f), hardCurve (x) - x);
        EXPECT_FLOAT_EQ (generateHarmonics (x, -2.0f), generateHarmonics (x, 0.0f));
        EXPECT_FLOAT_EQ (generateHarmonics (x, 3.0f), generateHarmonics (x, 1.0f));
    }
}

TEST (HarmonicGenerator, SoftIsAsymmetricHardIsOdd)
{
    EXPECT_GT (std::abs (softCurve (0.5f) + softCurve (-0.5f)), 0.01f);
    EXPECT_NEAR (hardCurve (0.5f) + hardCurve (-0.5f), 0.0f, 1.0e-7f);
    EXPECT_NEAR (hardCurve (2.0f) + hardCurve (-2.0f), 0.0f, 1.0e-7f);
}

TEST (HarmonicGenerator, MorphIsContinuousAcrossTheMiddle)
{
    for (float x : { -1.0f, 0.3f, 0.9f })
        EXPECT_NEAR (generateHarmonics (x, 0.4999f), generateHarmonics (x, 0.5f), 1.0e-4f);
}

TEST (HarmonicGenerator, SaturatesForLargeInputs)
{
    for (float c : characters)
        for (float x : { -1.0e30f, -1.0e6f, -50.0f, 50.0f, 1.0e6f, 1.0e30f })
        {
            const float y = generateHarmonics (x, c);
            ASSERT_TRUE (std::isfinite (y));
            // The curves are bounded, so what is left is -x plus a bounded amount.
            EXPECT_LT (std::abs (y + x), 2.0f) << "x=" << x << " c=" << c;
        }
}
