#include "processor/ChannelState.h"

namespace velk
{

void ChannelState::prepare (const juce::dsp::ProcessSpec& spec)
{
    reset();

    bandHighPass.prepare (spec);
    bandLowPass.prepare (spec);
    harmonicHighPass.prepare (spec);

    using Type = juce::dsp::StateVariableTPTFilterType;
    bandHighPass.setType (Type::highpass);
    bandLowPass.setType (Type::lowpass);
    harmonicHighPass.setType (Type::highpass);

    bandHighPass.setResonance (bandResonance);
    bandLowPass.setResonance (bandResonance);
    harmonicHighPass.setResonance (harmonicResonance);

    dcBlocker.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (spec.sampleRate, dcBlockerHz);
}

void ChannelState::reset()
{
    bandHighPass.reset();
    bandLowPass.reset();
    harmonicHighPass.reset();
    dcBlocker.reset();
}

} // namespace velk
