// Writes the seed corpora from our own code: state blobs and preset files the processor
// saves, texts the value labels show, and preferences files the editor writes.
// Usage: velk-fuzz-seeds <corpus folder>
#include "FuzzCommon.h"
#include "gui/ValueText.h"
#include "menubar/UserPreferences.h"

#include <cstring>
#include <iostream>

namespace
{
    // Creates the target folder if needed and overwrites any existing seed with that name.
    void write (const juce::File& dir, const juce::String& name, const void* data, size_t size)
    {
        dir.createDirectory();
        dir.getChildFile (name).replaceWithData (data, size);
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velk-fuzz-seeds <corpus folder>\n";
        return 2;
    }
    // The scratch XDG folders keep the presets and preferences saved below out of the real user's
    // folders.
    velk::fuzz::initialiseOnce();
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    VelkExciterAudioProcessor proc;
    int n = 0;
    // The empty name keeps the defaults for the first seed. Each pass also sets oversampling to 0,
    // 1 or 2 and turns the saved-size flag on only in the last pass, so the three blobs differ.
    for (const char* preset : { "", "Vocal Air", "Aggressive Edge" })
    {
        if (*preset != 0)
            proc.applyFactoryPreset (preset);
        proc.setParamValue ("oversampling", (float) n);
        proc.savedWindowSizeSet = n == 2;
        juce::MemoryBlock blob;
        proc.getStateInformation (blob);
        // The state is captured before power changes below, so the blob and preset file of one
        // pass differ in power.
        write (out.getChildFile ("state_blob"), "seed" + juce::String (n), blob.getData(), blob.getSize());

        const auto presetName = "Seed " + juce::String (n);
        proc.setParamValue ("power", (float) (n % 2));
        // The preset file is written by the processor's own save and then read back as raw bytes.
        proc.saveUserPreset (presetName);
        juce::MemoryBlock file;
        proc.presetManager.getPresetFile (presetName).loadFileAsData (file);
        write (out.getChildFile ("user_preset"), "seed" + juce::String (n), file.getData(), file.getSize());
        ++n;
    }

    const char* names[] = { "Frequency", "Width", "Drive", "Output", "Amount", "Character", "Mix" };
    const double values[] = { 5000.0, 1.5, 8.0, -0.4, 38.0, 25.0, 85.0 };
    for (std::uint8_t d = 0; d < 7; ++d)
    {
        const auto text = velk::gui::ValueText::format (names[d], values[d]).toStdString();
        // valueText picks the dial from the leading byte modulo 8 and uses text mode when the
        // quotient is even; here d is below 8, so d=2 means Drive, typed text.
        std::string typed (1, (char) d);
        typed += text;
        write (out.getChildFile ("value_text"), "text" + juce::String (d), typed.data(), typed.size());

        // d + 8 picks the same dial with quotient 1, number mode, and the eight bytes after it
        // hold the double; for example, 10 means Drive formatting 8.0.
        char number[9] = { (char) (d + 8) };
        std::memcpy (number + 1, &values[d], sizeof (double));
        write (out.getChildFile ("value_text"), "number" + juce::String (d), number, sizeof number);
    }

    const AppInfo info;
    // Two preference files that differ in scale key and auto-save flag, each read back from where
    // UserPreferences saved it.
    for (const char* key : { "125", "75" })
    {
        UserPreferences prefs (info);
        prefs.setStorageParameters();
        prefs.saveDefaultGuiScalePreset (key);
        prefs.setGuiScaleAutoSaveEnabled (juce::String (key) == "75");
        juce::MemoryBlock file;
        prefs.getSettingsFile().loadFileAsData (file);
        write (out.getChildFile ("preferences"), "seed" + juce::String (key), file.getData(), file.getSize());
    }
    std::cout << "seeds written under " << out.getFullPathName() << "\n";
    return 0;
}
