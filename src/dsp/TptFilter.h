#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace velk::dsp
{

// Topology-preserving-transform state-variable filter (12 dB/octave), split into its
// coefficients and its per-channel state, so that channels sharing a cut-off compute
// the coefficients once per sample instead of once each.
//
// The arithmetic is juce::dsp::StateVariableTPTFilter<float>'s, operation for operation
// and in the same precision (the tangent in double, everything per sample in float), so
// the output is bit-identical to calling its setCutoffFrequency and processSample.
struct TptCoefficients
{
    float g = 0.0f;  // tan (pi * cutoff / sampleRate)
    float r2 = 0.0f; // 1 / resonance
    float h = 0.0f;  // 1 / (1 + r2 g + g^2)

    static TptCoefficients make (float cutoffHz, double sampleRate, float r2) noexcept
    {
        TptCoefficients c;
        c.g = static_cast<float> (std::tan (std::numbers::pi * cutoffHz / sampleRate));
        c.r2 = r2;
        c.h = static_cast<float> (1.0 / (1.0 + c.r2 * c.g + c.g * c.g));
        return c;
    }

    static float dampingFor (float resonance) noexcept { return static_cast<float> (1.0 / resonance); }
};

// Coefficients for a cut-off that moves only while a parameter ramps: the tangent is
// recomputed only when the cut-off differs from the last one, and the same cut-off
// always gives the same coefficients, so skipping it changes nothing.
class TptCoefficientCache
{
public:
    void prepare (double newSampleRate, float resonance) noexcept
    {
        sampleRate = newSampleRate;
        r2 = TptCoefficients::dampingFor (resonance);
        lastCutoff = -1.0f;
    }

    const TptCoefficients& forCutoff (float cutoffHz) noexcept
    {
        // A cache keyed on the exact value: the same bits give the same coefficients.
        if (std::bit_cast<std::uint32_t> (cutoffHz) != std::bit_cast<std::uint32_t> (lastCutoff))
        {
            coefficients = TptCoefficients::make (cutoffHz, sampleRate, r2);
            lastCutoff = cutoffHz;
        }
        return coefficients;
    }

private:
    TptCoefficients coefficients;
    double sampleRate = 44100.0;
    float r2 = 1.0f;
    float lastCutoff = -1.0f;
};

// One channel's memory of one filter.
struct TptState
{
    float s1 = 0.0f;
    float s2 = 0.0f;

    void reset() noexcept { s1 = s2 = 0.0f; }

    float highPass (const TptCoefficients& c, float x) noexcept
    {
        float hp, lp;
        step (c, x, hp, lp);
        return hp;
    }

    float lowPass (const TptCoefficients& c, float x) noexcept
    {
        float hp, lp;
        step (c, x, hp, lp);
        return lp;
    }

private:
    void step (const TptCoefficients& c, float x, float& yHP, float& yLP) noexcept
    {
        yHP = c.h * (x - s1 * (c.g + c.r2) - s2);

        const float yBP = yHP * c.g + s1;
        s1 = yHP * c.g + yBP;

        yLP = yBP * c.g + s2;
        s2 = yBP * c.g + yLP;
    }
};

} // namespace velk::dsp
