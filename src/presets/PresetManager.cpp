#include "presets/PresetManager.h"

#include <atomic>
#include <unistd.h>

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
    // JUCE creates missing parents one by one and gives up when one appears meanwhile, as
    // it does when another instance saves its first preset at the same moment; by the
    // next attempt those parents are there.
    const auto folder = getPresetDirectory();
    for (int attempt = 0; attempt < 3 && ! folder.isDirectory(); ++attempt)
        folder.createDirectory();

    if (! state.isValid())
        return false;

    const auto xml = state.createXml();
    if (xml == nullptr)
        return false;

    // Written beside the preset and renamed over it, so a failed write leaves the old file
    // whole. JUCE's own temporary names come from a shared random generator that is not
    // thread-safe, so two instances saving at once could pick the same file and write into
    // each other's; a per-process counter and the process id cannot collide. The ".tmp"
    // suffix keeps a half-written file out of the preset list.
    static std::atomic<juce::uint32> temporaryCount { 0 };
    const auto target = getPresetFile (name);
    const juce::TemporaryFile temporary (target, target.getSiblingFile (target.getFileNameWithoutExtension() + ".saving-"
                                                                     + juce::String ((int) getpid()) + "-"
                                                                     + juce::String (temporaryCount++) + ".tmp"));
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
            return false;
        xml->writeTo (out, juce::XmlElement::TextFormat());
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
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
