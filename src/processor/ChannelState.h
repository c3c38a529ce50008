#pragma once

#include "dsp/Biquad.h"
#include "dsp/TptFilter.h"

namespace velk
{

// The filters of one processed channel. Only their memory lives here: the cut-offs are
// the same for every channel (the three state-variable filters follow the smoothed
// Frequency and Width sample by sample), so the chain computes the coefficients once per
// sample for all channels.
class ChannelState
{
public:
    // Clears every filter's memory.
    void reset() noexcept
    {
        bandHighPass.reset();
        bandLowPass.reset();
        harmonicHighPass.reset();
        dcBlocker.reset();
    }

    dsp::TptState bandHighPass;
    dsp::TptState bandLowPass;
    dsp::TptState harmonicHighPass;
    dsp::BiquadState dcBlocker;

    static constexpr float bandResonance = 0.7071f;
    static constexpr float harmonicResonance = 0.5773f;
    static constexpr double dcBlockerHz = 18.0;
};

} // namespace velk
