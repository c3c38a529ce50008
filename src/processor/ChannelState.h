#pragma once

#include <juce_dsp/juce_dsp.h>

namespace velk
{

// The filters of one processed channel. The processor keeps one per channel and sets the
// three state-variable cut-offs itself every sample, so the band follows the smoothed
// Frequency and Width without zipper noise.
class ChannelState
{
public:
    ChannelState() = default;

    // Allocates (the DC blocker's state is sized by the reset at the end); message or
    // audio thread inside prepareToPlay only.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Clears every filter's memory but keeps types, cut-offs and coefficients. Never
    // allocates once prepare() has run and the following reset has sized the IIR state.
    void reset();

    juce::dsp::StateVariableTPTFilter<float> bandHighPass;
    juce::dsp::StateVariableTPTFilter<float> bandLowPass;
    juce::dsp::StateVariableTPTFilter<float> harmonicHighPass;
    juce::dsp::IIR::Filter<float> dcBlocker;

    static constexpr float bandResonance = 0.7071f;
    static constexpr float harmonicResonance = 0.5773f;
    static constexpr double dcBlockerHz = 18.0;
};

} // namespace velk
