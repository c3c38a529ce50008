#include "processor/ChannelState.h"

namespace velk
{

void ChannelState::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Tunes one channel's DC blocker as an 18 Hz high-pass at the given rate, then clears every
    // filter's memory.
    dcBlocker.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (spec.sampleRate, dcBlockerHz);
    reset();
}

void ChannelState::reset()
{
    bandHighPass.reset();
    bandLowPass.reset();
    harmonicHighPass.reset();
    dcBlocker.reset();
}

} // namespace velk
