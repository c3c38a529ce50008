#pragma once

#include "presets/AppInfo.h"
#include <juce_data_structures/juce_data_structures.h>

// The user preset files: one XML file per preset in a per-user folder. Keeps nothing in
// memory; every call looks at the disk. Message thread only.
class PresetManager
{
public:
    explicit PresetManager (AppInfo info);

    // The per-user folder for this version (not created). On Linux this follows the XDG
    // base-directory rules: $XDG_DATA_HOME, or ~/.local/share when unset or not absolute.
    juce::File getBaseDirectory() const;
    juce::File getPresetDirectory() const;

    // The file a preset of this name lives in (not created, may not exist).
    juce::File getPresetFile (const juce::String& name) const;

    // Writes through a temporary file that then replaces the target, so a failed write
    // leaves an existing preset untouched.
    bool savePreset (const juce::String& name, const juce::ValueTree& state);

    juce::StringArray getUserPresetNames() const;

    // Never replaces an existing preset.
    bool renamePreset (const juce::String& oldName, const juce::String& newName);

    // The file name a typed name is stored under: trimmed, reduced to letters, digits,
    // space, '_' and '-', "Preset" when nothing is left.
    static juce::String cleanPresetName (const juce::String& name);

    // A preset is a few hundred bytes; anything far larger is not one of ours, and reading
    // it whole would stall the message thread and could exhaust memory.
    static constexpr juce::int64 maxPresetFileBytes = 1 << 20;

private:
    AppInfo appInfo;
};
