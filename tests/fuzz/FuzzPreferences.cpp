// The preferences file with any content: reading it gives one of the known display sizes,
// never crashes and never rewrites the file.
#include "FuzzCommon.h"
#include "menubar/UserPreferences.h"

#include <cstring>

namespace velk::fuzz
{
int preferences (const std::uint8_t* data, std::size_t size)
{
    const AppInfo info;
    const auto file = UserPreferences (info).getSettingsFile();
    VELK_FUZZ_CHECK (file.getParentDirectory().createDirectory().wasOk());
    VELK_FUZZ_CHECK (file.replaceWithData (data, size));

    {
        UserPreferences prefs (info);
        prefs.setStorageParameters();
        const auto key = prefs.getDefaultGuiScalePresetKey();
        VELK_FUZZ_CHECK (juce::StringArray ({ "50", "75", "100", "125", "150" }).contains (key));
        juce::ignoreUnused (prefs.isGuiScaleAutoSaveEnabled());
    }

    juce::MemoryBlock after;
    file.loadFileAsData (after);
    VELK_FUZZ_CHECK (after.getSize() == size && (size == 0 || std::memcmp (after.getData(), data, size) == 0));
    return 0;
}
} // namespace velk::fuzz

VELK_FUZZ_ENTRY (preferences)
