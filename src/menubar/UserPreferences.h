#pragma once

#include "presets/AppInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The per-user preferences file: the default display size and whether every size chosen
// becomes the default. Reading it never writes anything; it is written only when one of
// the two values changes.
class UserPreferences
{
public:
    explicit UserPreferences (AppInfo info);

    // Opens the file (reading it if it exists). Until then every value reads as its default
    // and nothing is stored.
    void setStorageParameters();
    bool isReady() const noexcept { return preferencesReady; }

    // Null when the preferences are not ready.
    juce::PropertiesFile* getUserSettings() const noexcept;

    // On Linux: ${XDG_CONFIG_HOME:-~/.config}/<maker>/<product>/version_<v>/<product>.settings
    juce::File getSettingsFile() const;
    juce::PropertiesFile::Options getOptions() const;

    juce::String sanitizeGuiScalePreset (const juce::String& text) const;
    void saveDefaultGuiScalePreset (const juce::String& key);

    juce::String getDefaultGuiScalePresetKey() const; // sanitised, "100" when unavailable
    bool isGuiScaleAutoSaveEnabled() const;           // false when unavailable
    void setGuiScaleAutoSaveEnabled (bool enabled);

    static constexpr const char* defaultGuiScaleKey = "defaultGuiScalePreset";
    static constexpr const char* autoSaveKey = "guiScaleAutoSaveEnabled";
    static constexpr juce::int64 maxSettingsFileBytes = 1 << 20;

private:
    AppInfo appInfo;
    std::unique_ptr<juce::PropertiesFile> userSettings;
    bool preferencesReady = false;
};
