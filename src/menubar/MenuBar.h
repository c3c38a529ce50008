#pragma once

#include "menubar/DialogLookAndFeel.h"
#include "menubar/IconButton.h"
#include "menubar/MenuBarLookAndFeel.h"
#include "menubar/UserPreferences.h"
#include "presets/AppInfo.h"
#include "presets/PresettableProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The strip across the top of the editor: undo, redo, the preset menu, save and the
// display-size menu. It reaches the processor only through PresettableProcessor and
// follows it by polling eight times a second.
class MenuBar : public juce::Component, private juce::Timer
{
public:
    enum GuiScalePreset : int
    {
        scale50 = 0,
        scale75,
        scale100,
        scale125,
        scale150
    };

    static constexpr int numGuiScalePresets = 5;
    static juce::String guiScaleKey (int index);        // "50" ... "150"; "100" outside 0..4
    static float guiScaleFactor (int index);            // 0.5 ... 1.5; 1.0 outside 0..4
    static int guiScaleIndexForKey (const juce::String& key);

    // Menu item IDs.
    static constexpr int factoryPresetBaseId = 1000;
    static constexpr int loadPresetBaseId = 2000;
    static constexpr int renamePresetBaseId = 5000;
    static constexpr int deletePresetBaseId = 8000;
    static constexpr int guiScaleBaseId = 920001;
    static constexpr int makeDefaultId = 920007;

    // The processor's presets and undo history, and where a chosen display size goes;
    // without the second the settings button stays hidden and the preferences closed.
    explicit MenuBar (AppInfo info = {}, PresettableProcessor* presettable = nullptr,
                      std::function<void (GuiScalePreset)> onGuiScalePresetChanged = {});
    ~MenuBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void refreshPresetButtonText();
    void updateUndoRedoButtonState();
    void showPresetMenu();
    void showSettingsMenu();
    int getSavedDefaultGuiScalePreset() const;

    // What the menus hold; the tests and the snapshot tool look at them.
    juce::PopupMenu buildPresetMenu();
    juce::PopupMenu buildSettingsMenu();
    void handlePresetMenuResult (int result);
    void handleSettingsMenuResult (int result);

    // The dialogs; each opens asynchronously.
    void showSavePresetDialog();
    void showRenamePresetDialog (const juce::String& oldName);
    void confirmDeletePreset (const juce::String& name);
    void showSuccessMessage (const juce::String& title, const juce::String& message);
    juce::String getDefaultSaveName() const;
    bool userPresetExists (const juce::String& name) const;

    PresettableProcessor* presettable = nullptr;
    int currentGuiScalePreset = scale100;
    std::function<void (GuiScalePreset)> onGuiScalePresetChanged;
    UserPreferences userPreferences;

    IconButton undoButton { "Undo" };
    IconButton redoButton { "Redo" };
    IconButton presetButton { "Preset" };
    IconButton saveButton { "Save" };
    IconButton settingsButton { "Settings" };
    MenuBarLookAndFeel menuLookAndFeel;
    DialogLookAndFeel dialogLookAndFeel;
    juce::Colour backgroundColour { 0xFF0A0B0C };

    static juce::String menuArrow(); // two spaces and a small down-pointing triangle

private:
    void timerCallback() override;
    void setMenuMetrics();

    void saveUserPresetWithOverwritePrompt (const juce::String& name);
    void renamePresetWithOverwritePrompt (const juce::String& oldName, const juce::String& newName);
    void overwriteByRename (const juce::String& oldName, const juce::String& newName);
    void saveAndReport (const juce::String& name);
    void askToOverwrite (const juce::String& name, std::function<void (MenuBar&)> overwrite);
    void centerDialogInWindow (juce::AlertWindow& dialog);
    juce::AlertWindow* openDialog (const juce::String& title, const juce::String& message,
                                   juce::MessageBoxIconType icon);

    // Dialogs still open; closed when the menu bar goes, because they draw with its
    // look-and-feel.
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> openDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBar)
};
