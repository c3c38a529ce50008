/*
 * Serves factory presets from a fixed table and user presets from files held by the preset
 * manager. applyFactoryPreset writes Power and each continuous value inside an undo transaction,
 * with processing suspended and the writes counted as a state application so they do not mark the
 * preset modified. It then records the preset name and asks the audio thread for a DSP reset.
 * Loading a user preset checks the file's size, parses it and restores it through restoreFullState
 * while ignoring the preset info stored in the file. Deleting or renaming a user preset updates
 * the current preset info when it names the affected preset, ignoring case.
 */
#include "PluginProcessor.h"
#include "presets/StoredXml.h"

namespace
{
    // Values of the continuous parameters, Frequency to Output, in the parameter table's
    // order and units. Every factory preset also switches Power on; none touches
    // Oversampling.
    using PresetValues = std::array<float, velk::params::numContinuous>;

    // The values are in the order of the table's continuous parameters, so values[0] is Frequency.
    struct FactoryPreset
    {
        const char* name;
        PresetValues values;
    };

    //                                          Hz       oct    dB     %      %      %       dB
    constexpr FactoryPreset factoryPresets[] = {
        { "Subtle Detail",          { 4800.0f, 1.8f,  7.5f,  34.0f, 15.0f,  80.0f, -0.2f } },
        { "Vocal Air",              { 6200.0f, 1.1f,  10.0f, 48.0f, 20.0f,  95.0f, -0.6f } },
        { "Vocal Presence",         { 3100.0f, 1.4f,  9.5f,  44.0f, 38.0f,  90.0f, -0.5f } },
        { "Smooth Vocal Detail",    { 4600.0f, 1.65f, 7.5f,  38.0f, 8.0f,   82.0f, -0.3f } },
        { "Acoustic Guitar Detail", { 2800.0f, 1.75f, 9.5f,  48.0f, 30.0f,  88.0f, -0.6f } },
        { "Piano Detail",           { 3900.0f, 1.7f,  8.5f,  42.0f, 12.0f,  85.0f, -0.4f } },
        { "Drum Snap",              { 3300.0f, 1.1f,  12.5f, 55.0f, 60.0f,  95.0f, -1.0f } },
        { "Snare Bite",             { 4500.0f, 0.9f,  13.5f, 55.0f, 75.0f,  95.0f, -1.3f } },
        { "Bass Translation",       { 800.0f,  1.5f,  12.5f, 55.0f, 45.0f,  95.0f, -0.8f } },
        { "Mix Bus Polish",         { 4500.0f, 2.0f,  7.0f,  30.0f, 12.0f,  70.0f, -0.2f } },
        { "Dark Mix Opener",        { 3200.0f, 2.4f,  10.5f, 52.0f, 42.0f,  90.0f, -0.7f } },
        { "Mastering Air",          { 6800.0f, 0.9f,  7.0f,  28.0f, 8.0f,   65.0f, -0.1f } },
        { "Aggressive Edge",        { 4200.0f, 1.2f,  15.5f, 65.0f, 88.0f, 100.0f, -1.8f } },
    };

    // What an unknown name gets: a moderate all-round setting.
    constexpr FactoryPreset fallbackPreset { "", { 5000.0f, 1.5f, 8.0f, 38.0f, 25.0f, 85.0f, -0.4f } };

    // Needs an exact, case-sensitive match; any other name, the empty one included, gets the
    // fallback values.
    const FactoryPreset& findFactoryPreset (const juce::String& name)
    {
        for (const auto& preset : factoryPresets)
            if (name == preset.name)
                return preset;
        return fallbackPreset;
    }
}

juce::StringArray VelkExciterAudioProcessor::getFactoryPresetNames() const
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets)
        names.add (preset.name);
    return names;
}

void VelkExciterAudioProcessor::applyFactoryPreset (const juce::String& name)
{
    // The transaction opens before processing is suspended and commits while it still is, so the
    // undo step records the whole change.
    beginUndoTransaction ("Factory Preset");

    {
        const ScopedProcessingSuspend suspend (*this);
        {
            const ScopedStateApplication applying (*this);
            const auto& preset = findFactoryPreset (name);
            // Power is forced on; Oversampling is never written, so it keeps its current choice.
            writeParameter (paramPower, 1.0f);
            // Index i maps to parameter firstContinuous + i, so i = 0 writes Frequency from
            // values[0] and the last index writes Output.
            for (int i = 0; i < velk::params::numContinuous; ++i)
                writeParameter (velk::params::info ((velk::params::Index) (velk::params::firstContinuous + i)).id,
                                preset.values[(size_t) i]);
        }

        // The name is recorded as given even when the fallback values were applied, and an empty
        // name shows as the default label.
        setCurrentPresetInfo (name, false, false);
        // The chain is reset at the start of the next processed block, on the audio thread.
        dspResetPending.store (true);
        commitUndoTransactionIfNeeded();
    }
}

//==============================================================================
juce::StringArray VelkExciterAudioProcessor::getUserPresetNames() const
{
    return presetManager.getUserPresetNames();
}

bool VelkExciterAudioProcessor::saveUserPreset (const juce::String& name)
{
    // The saved tree is the full state, including the current preset info and the remembered
    // window size.
    const auto tree = createFullState();
    if (! presetManager.savePreset (name, tree))
        return false;

    // The saved preset becomes current and unmodified only when the manager reports success.
    setCurrentPresetInfo (name, true, false);
    return true;
}

bool VelkExciterAudioProcessor::loadUserPreset (const juce::String& name)
{
    const auto file = presetManager.getPresetFile (name);
    // A missing file or one above the size cap is rejected before any bytes are read.
    if (! file.existsAsFile() || file.getSize() > PresetManager::maxPresetFileBytes)
        return false;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;

    auto xml = velk::parseStoredXml (bytes.getData(), bytes.getSize());
    if (xml == nullptr)
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    beginUndoTransaction ("Load User Preset");
    // false: the preset info stored in the file is ignored, and the name it was loaded under is
    // recorded instead.
    restoreFullState (tree, false);
    setCurrentPresetInfo (name, true, false);
    commitUndoTransactionIfNeeded();
    return true;
}

bool VelkExciterAudioProcessor::deleteUserPreset (const juce::String& name)
{
    const auto file = presetManager.getPresetFile (name);
    if (! file.existsAsFile() || ! file.deleteFile())
        return false;

    // The current preset info is cleared only if the deleted file was the current user preset,
    // compared ignoring case.
    if (isCurrentPresetUser() && getCurrentPresetName().equalsIgnoreCase (name))
        setCurrentPresetInfo (noPresetName, false, false);

    return true;
}

bool VelkExciterAudioProcessor::renameUserPreset (const juce::String& oldName, const juce::String& newName)
{
    if (! presetManager.renamePreset (oldName, newName))
        return false;

    // After a successful rename, a current user preset under the old name takes the new name and
    // counts as unmodified.
    if (isCurrentPresetUser() && getCurrentPresetName().equalsIgnoreCase (oldName))
        setCurrentPresetInfo (newName, true, false);

    return true;
}
