#pragma once

namespace velk::dsp
{

// A second-order section arranged as juce::dsp::IIR::Filter<float> runs one (transposed
// direct form II, coefficients normalised by a0), with the same operations in the same
// order, so the output is bit-identical; but inline, and without the filter's per-sample
// check of its coefficient object, which costs more than the arithmetic at this order.
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

struct BiquadState
{
    float s0 = 0.0f;
    float s1 = 0.0f;

    void reset() noexcept { s0 = s1 = 0.0f; }

    float process (const BiquadCoefficients& c, float x) noexcept
    {
        const float y = c.b0 * x + s0;
        s0 = c.b1 * x - c.a1 * y + s1;
        s1 = c.b2 * x - c.a2 * y;
        return y;
    }
};

} // namespace velk::dsp
