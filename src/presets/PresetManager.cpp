#include "presets/PresetManager.h"

namespace
{
    const juce::String allowedNameCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-");

    // Where per-user data lives. Linux users expect the XDG data folder; JUCE's own
    // lookup ignores the environment, so resolve it here.
    juce::File userDataRoot()
    {
       #if JUCE_LINUX || JUCE_BSD
        const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        if (juce::File::isAbsolutePath (xdg))
            return juce::File (xdg);
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
       #elif JUCE_MAC
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library/Application Support");
       #else
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
       #endif
    }
}

PresetManager::PresetManager (AppInfo info) : appInfo (std::move (info)) {}

juce::File PresetManager::getBaseDirectory() const
{
    return userDataRoot()
        .getChildFile (appInfo.makerFolderName)
        .getChildFile (appInfo.productName)
        .getChildFile ("version_" + appInfo.version);
}

juce::File PresetManager::getPresetDirectory() const
{
    return getBaseDirectory().getChildFile ("Presets");
}

juce::String PresetManager::cleanPresetName (const juce::String& name)
{
    const auto cleaned = name.trim().retainCharacters (allowedNameCharacters);
    return cleaned.isEmpty() ? juce::String ("Preset") : cleaned;
}

juce::File PresetManager::getPresetFile (const juce::String& name) const
{
    return getPresetDirectory().getChildFile (cleanPresetName (name) + ".xml");
}

bool PresetManager::savePreset (const juce::String& name, const juce::ValueTree& state)
{
    const auto folder = getPresetDirectory();
    if (! folder.isDirectory())
        folder.createDirectory();

    if (! state.isValid())
        return false;

    const auto xml = state.createXml();
    if (xml == nullptr)
        return false;

    return xml->writeTo (getPresetFile (name), juce::XmlElement::TextFormat());
}

juce::StringArray PresetManager::getUserPresetNames() const
{
    juce::StringArray names;
    const auto folder = getPresetDirectory();
    if (! folder.isDirectory())
        return names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
        names.add (file.getFileNameWithoutExtension());

    names.sort (true);
    return names;
}

bool PresetManager::renamePreset (const juce::String& oldName, const juce::String& newName)
{
    const auto oldFile = getPresetFile (oldName);
    const auto newFile = getPresetFile (newName);

    if (! oldFile.existsAsFile() || newName.trim().isEmpty() || newFile.existsAsFile())
        return false;

    return oldFile.moveFileTo (newFile);
}
