// A preset file with any content: loading it either fails and changes nothing, or gives
// finite, in-range parameters; the neighbouring preset file is never touched.
#include "FuzzCommon.h"

#include <cstdio>

namespace velk::fuzz
{
int userPreset (const std::uint8_t* data, std::size_t size)
{
    VelkExciterAudioProcessor proc;
    proc.applyFactoryPreset ("Vocal Air");
    // The neighbour is saved only on the first input; later inputs in the same process compare
    // against that same file.
    if (! proc.presetManager.getPresetFile ("Neighbour").existsAsFile())
        VELK_FUZZ_CHECK (proc.saveUserPreset ("Neighbour"));
    const auto neighbour = proc.presetManager.getPresetFile ("Neighbour");
    juce::MemoryBlock neighbourBefore;
    neighbour.loadFileAsData (neighbourBefore);

    const auto file = proc.presetManager.getPresetFile ("Fuzzed");
    // The fuzzed bytes go straight into the preset folder, bypassing the save path.
    VELK_FUZZ_CHECK (file.replaceWithData (data, size));

    juce::MemoryBlock before;
    proc.getStateInformation (before);
    // Captured so that a failed load can be shown to leave the state and undo history unchanged.
    const bool undoBefore = proc.canUndo();

    if (proc.loadUserPreset ("Fuzzed"))
    {
        VELK_FUZZ_CHECK (allWithinRange (proc));
        VELK_FUZZ_CHECK (proc.getCurrentPresetName() == "Fuzzed" && proc.isCurrentPresetUser());

        // What was loaded saves and loads again as the same parameters.
        const auto loaded = parameterValues (proc);
        VELK_FUZZ_CHECK (proc.saveUserPreset ("Fuzzed Again"));
        // Switching to another preset first means the comparison below reflects the reload, not
        // values left in place.
        proc.applyFactoryPreset ("Drum Snap");
        VELK_FUZZ_CHECK (proc.loadUserPreset ("Fuzzed Again"));
        // Prints every parameter pair before the check fails, to show which value changed.
        if (parameterValues (proc) != loaded)
            for (std::size_t i = 0; i < loaded.size(); ++i)
                std::fprintf (stderr, "%s: loaded %g, again %g\n", VelkExciterAudioProcessor::parameterIds()[(int) i].toRawUTF8(),
                              (double) loaded[i], (double) parameterValues (proc)[i]);
        VELK_FUZZ_CHECK (parameterValues (proc) == loaded);
    }
    else
    {
        juce::MemoryBlock after;
        proc.getStateInformation (after);
        // A rejected file must not alter even the serialised state.
        VELK_FUZZ_CHECK (after == before);
        VELK_FUZZ_CHECK (proc.canUndo() == undoBefore);
    }

    juce::MemoryBlock neighbourAfter;
    neighbour.loadFileAsData (neighbourAfter);
    // The neighbour must be byte-for-byte unchanged whether or not the load succeeded.
    VELK_FUZZ_CHECK (neighbourAfter == neighbourBefore);
    return 0;
}
} // namespace velk::fuzz

VELK_FUZZ_ENTRY (userPreset)
