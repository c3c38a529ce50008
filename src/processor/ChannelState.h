#pragma once

#include "dsp/TptFilter.h"

#include <juce_dsp/juce_dsp.h>

namespace velk
{

// The filters of one processed channel. The three state-variable filters keep only their
// memory here: their cut-offs follow the smoothed Frequency and Width sample by sample,
// and the processor computes those coefficients once per sample for all channels.
class ChannelState
{
public:
    ChannelState() = default;

    // Allocates (the DC blocker's state is sized by the reset at the end); message or
    // audio thread inside prepareToPlay only.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Clears every filter's memory but keeps the DC blocker's coefficients. Never
    // allocates once prepare() has run and the following reset has sized the IIR state.
    void reset();

    dsp::TptState bandHighPass;
    dsp::TptState bandLowPass;
    dsp::TptState harmonicHighPass;
    juce::dsp::IIR::Filter<float> dcBlocker;

    static constexpr float bandResonance = 0.7071f;
    static constexpr float harmonicResonance = 0.5773f;
    static constexpr double dcBlockerHz = 18.0;
};

} // namespace velk
