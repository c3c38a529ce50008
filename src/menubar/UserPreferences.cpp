/*
 * Keeps two per-user settings, the default display size key and the auto-save flag, in an XML
 * PropertiesFile inside a folder for each version. setStorageParameters must run first: until then
 * getUserSettings returns null, the getters return defaults and the setters do nothing. Before
 * JUCE reads the file, its size and bytes are checked; a file that fails is replaced by an empty
 * File, so values set later live only in memory. Each setter stores its value and saves at once.
 * Display size keys pass through sanitizeGuiScalePreset both when stored and when read back.
 */
#include "menubar/UserPreferences.h"
#include "menubar/GuiScales.h"
#include "presets/StoredXml.h"

UserPreferences::UserPreferences (AppInfo info) : appInfo (std::move (info)) {}

juce::PropertiesFile::Options UserPreferences::getOptions() const
{
    juce::PropertiesFile::Options options;
    options.applicationName = appInfo.productName;
    options.filenameSuffix = ".settings";
    // The version is part of the path, so each version keeps its own settings.
    options.folderName = appInfo.makerFolderName + "/" + appInfo.productName + "/version_" + appInfo.version;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // The setters call saveIfNeeded themselves, so changes are written without waiting for this
    // delay.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File UserPreferences::getSettingsFile() const
{
    const auto options = getOptions();
   #if JUCE_LINUX || JUCE_BSD
    // Settings are configuration: the XDG config folder, which JUCE's own default ignores.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An unset, empty or relative XDG_CONFIG_HOME falls back to ~/.config.
    const auto root = juce::File::isAbsolutePath (xdg) ? juce::File (xdg)
                                                       : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    return root.getChildFile (options.folderName).getChildFile (options.applicationName + options.filenameSuffix);
   #else
    return options.getDefaultFile();
   #endif
}

void UserPreferences::setStorageParameters()
{
    // A damaged file is left alone and read as defaults: JUCE's XML parser can hang on it,
    // and reading never writes. The values chosen this session then stay in memory only.
    const auto file = getSettingsFile();
    juce::MemoryBlock bytes;
    // A missing file counts as readable: the PropertiesFile starts empty and creates the file on
    // its first save.
    const bool readable = ! file.existsAsFile()
                          || (file.getSize() <= maxSettingsFileBytes && file.loadFileAsData (bytes)
                              && velk::isSafeForXmlParser (bytes.getData(), bytes.getSize()));
    // Given an empty File, the PropertiesFile keeps values in memory and writes nothing.
    userSettings = std::make_unique<juce::PropertiesFile> (readable ? file : juce::File(), getOptions());
    preferencesReady = true;
}

juce::PropertiesFile* UserPreferences::getUserSettings() const noexcept
{
    return preferencesReady ? userSettings.get() : nullptr;
}

juce::String UserPreferences::sanitizeGuiScalePreset (const juce::String& text) const
{
    // Returns the key of the table entry that indexOrDefault picks for the text, not the text
    // itself.
    return velk::gui_scale::at (velk::gui_scale::indexOrDefault (text)).key;
}

void UserPreferences::saveDefaultGuiScalePreset (const juce::String& key)
{
    if (auto* settings = getUserSettings())
    {
        settings->setValue (defaultGuiScaleKey, sanitizeGuiScalePreset (key));
        settings->saveIfNeeded();
    }
}

juce::String UserPreferences::getDefaultGuiScalePresetKey() const
{
    if (auto* settings = getUserSettings())
        return sanitizeGuiScalePreset (settings->getValue (defaultGuiScaleKey, velk::gui_scale::at (velk::gui_scale::defaultIndex).key));
    return velk::gui_scale::at (velk::gui_scale::defaultIndex).key;
}

bool UserPreferences::isGuiScaleAutoSaveEnabled() const
{
    if (auto* settings = getUserSettings())
        return settings->getBoolValue (autoSaveKey, false);
    return false;
}

void UserPreferences::setGuiScaleAutoSaveEnabled (bool enabled)
{
    if (auto* settings = getUserSettings())
    {
        settings->setValue (autoSaveKey, enabled);
        settings->saveIfNeeded();
    }
}
