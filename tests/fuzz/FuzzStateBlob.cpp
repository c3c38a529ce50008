// Whatever a host hands back as our state: the processor must survive it, keep every
// parameter finite and in range, and what it then writes must restore into a fresh
// processor as exactly the same state.
#include "FuzzCommon.h"

#include <cstdio>

namespace velk::fuzz
{
int stateBlob (const std::uint8_t* data, std::size_t size)
{
    VelkExciterAudioProcessor restored;
    restored.setStateInformation (data, (int) std::min<std::size_t> (size, (std::size_t) std::numeric_limits<int>::max()));
    VELK_FUZZ_CHECK (allWithinRange (restored));
    VELK_FUZZ_CHECK (std::isfinite (restored.savedWindowWidth.load()) && std::isfinite (restored.savedWindowHeight.load()));

    juce::MemoryBlock written;
    restored.getStateInformation (written);

    VelkExciterAudioProcessor fresh;
    fresh.setStateInformation (written.getData(), (int) written.getSize());
    juce::MemoryBlock rewritten;
    fresh.getStateInformation (rewritten);

    if (parameterValues (fresh) != parameterValues (restored))
        for (const auto& id : VelkExciterAudioProcessor::parameterIds())
            std::fprintf (stderr, "%s: restored %g, fresh %g\n", id.toRawUTF8(),
                          (double) restored.parameters.getRawParameterValue (id)->load(),
                          (double) fresh.parameters.getRawParameterValue (id)->load());
    VELK_FUZZ_CHECK (parameterValues (fresh) == parameterValues (restored));
    VELK_FUZZ_CHECK (fresh.getCurrentPresetDisplayName() == restored.getCurrentPresetDisplayName());
    VELK_FUZZ_CHECK (fresh.isCurrentPresetUser() == restored.isCurrentPresetUser());
    VELK_FUZZ_CHECK (rewritten == written);
    return 0;
}
} // namespace velk::fuzz

VELK_FUZZ_ENTRY (stateBlob)
