#include "dsp/HarmonicGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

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

//==============================================================================
using velk::dsp::fastTanh;
using velk::dsp::generateHarmonicsBlock;

TEST (FastTanh, StaysWithinAMillionthOfTanhFromMinusTwentyToTwenty)
{
    // Dense sweep over the whole range (4 Mi points) plus the small values where only
    // the relative error tells anything.
    double worst = 0.0;
    constexpr int points = 1 << 22;
    for (int i = 0; i <= points; ++i)
    {
        const float x = -20.0f + 40.0f * (float) i / (float) points;
        worst = std::max (worst, std::abs ((double) fastTanh (x) - std::tanh ((double) x)));
    }
    RecordProperty ("maxAbsError", std::to_string (worst));
    EXPECT_LT (worst, 1.0e-6);

    for (float x = 1.0e-30f; x < 1.0e-2f; x *= 1.7f)
        ASSERT_NEAR (fastTanh (x) / std::tanh ((double) x), 1.0, 1.0e-6) << x;
}

TEST (FastTanh, IsOddSaturatesAndKeepsNaN)
{
    for (float x : { 0.0f, 1.0e-20f, 0.3f, 1.0f, 4.5f, 8.999f, 9.0f, 9.001f, 15.0f })
        ASSERT_EQ (fastTanh (-x), -fastTanh (x)) << x;

    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : { 9.5f, 50.0f, 1.0e20f, std::numeric_limits<float>::max(), inf })
    {
        EXPECT_EQ (fastTanh (x), 1.0f) << x;
        EXPECT_EQ (fastTanh (-x), -1.0f) << x;
    }
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));
}

namespace
{
    // What generateHarmonicsBlock must give for value k: the scalar formula with the
    // character of base sample min (numBase - 1, k / factor).
    void expectBlockMatchesScalar (const std::vector<float>& xs, const std::vector<float>& character, int factor)
    {
        const int numBase = (int) character.size();
        ASSERT_EQ ((int) xs.size(), numBase * factor);

        auto block = xs;
        generateHarmonicsBlock (block.data(), numBase, factor, character.data());

        for (size_t k = 0; k < xs.size(); ++k)
        {
            const float x = xs[k];
            const float c = character[(size_t) std::min (numBase - 1, (int) k / factor)];
            const float expected = generateHarmonics (x, c);
            // fastTanh's error (3.9e-7) through the curves' weights (at most 1.1 together)
            // and a rounding or two, plus one step of the float grid for the final y - x.
            const float tolerance = 6.0e-7f + 1.2e-7f * (std::abs (x) + 1.0f);
            ASSERT_NEAR (block[k], expected, tolerance) << "x=" << x << " c=" << c << " factor " << factor << " k " << k;
        }
    }
}

TEST (BlockGenerator, MatchesTheScalarFormulaOverADenseSweepForEveryCharacter)
{
    std::vector<float> xs;
    for (int i = 0; i <= 32000; ++i)
        xs.push_back (-20.0f + 40.0f * (float) i / 32000.0f);

    std::vector<float> chars (std::begin (characters), std::end (characters));
    for (int i = 0; i <= 100; ++i)
        chars.push_back ((float) i / 100.0f);
    chars.push_back (std::nextafter (0.5f, 0.0f));

    for (float c : chars)
        expectBlockMatchesScalar (xs, std::vector<float> (xs.size(), c), 1);
}

TEST (BlockGenerator, FollowsAMovingCharacterAtEveryOversamplingFactor)
{
    // Character ramps across the middle of the morph and back within the block and jumps
    // between the halves, so the block is split into runs of either half, of every length.
    for (int factor : { 1, 2, 4, 8 })
        for (int numBase : { 1, 7, 32, 33, 500 })
        {
            std::vector<float> character ((size_t) numBase);
            for (int n = 0; n < numBase; ++n)
                character[(size_t) n] = (n % 37 == 5) ? 0.95f : 0.5f + 0.6f * std::sin (0.05f * (float) n);

            std::vector<float> xs ((size_t) (numBase * factor));
            for (size_t k = 0; k < xs.size(); ++k)
                xs[k] = 3.0f * std::sin (0.013f * (float) k) + 0.4f * std::cos (0.31f * (float) k);

            expectBlockMatchesScalar (xs, character, factor);
        }
}

TEST (BlockGenerator, NonFiniteAndHugeValuesComeOutAsWithTheScalarFormula)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float c : characters)
        for (float x : { inf, -inf, nan, 1.0e30f, -1.0e30f })
        {
            float y = x;
            generateHarmonicsBlock (&y, 1, 1, &c);
            const float expected = generateHarmonics (x, c);
            if (std::isnan (expected))
                EXPECT_TRUE (std::isnan (y)) << "x=" << x << " c=" << c;
            else
                EXPECT_EQ (y, expected) << "x=" << x << " c=" << c;
        }
}

TEST (BlockGenerator, WideBuildGivesTheBaselineBits)
{
    // Which build shapes depends on the CPU; what comes out must not.
    const auto wide = velk::dsp::generator_detail::wideSpanShaper();
    if (wide == nullptr)
        GTEST_SKIP() << "no wider build of the shaping loop on this CPU";

    std::vector<float> xs, weights;
    for (int i = 0; i < 20011; ++i) // not a multiple of any vector width
    {
        xs.push_back (-25.0f + 50.0f * (float) i / 20011.0f);
        weights.push_back (0.5f + 0.5f * std::sin (0.01f * (float) i));
    }

    for (bool upperHalf : { false, true })
    {
        auto baseline = xs, widened = xs;
        velk::dsp::generator_detail::shapeSpanBaseline (upperHalf, baseline.data(), weights.data(), (int) xs.size());
        wide (upperHalf, widened.data(), weights.data(), (int) xs.size());
        for (size_t k = 0; k < xs.size(); ++k)
            ASSERT_EQ (std::bit_cast<std::uint32_t> (widened[k]), std::bit_cast<std::uint32_t> (baseline[k])) << "x=" << xs[k];
    }
}
