/*
 * Builds the menu bar's buttons, lays them out as fractions of the bar's height and width, and
 * sends clicks to the processor interface or to async popup menus. The constructor wires each
 * button's onClick, and a 125 ms timer keeps the preset button text and the undo/redo enabled
 * state in step with the processor. Menu results come back through SafePointer-guarded callbacks
 * to handlePresetMenuResult or handleSettingsMenuResult, which decode each item ID by range into
 * an action and an index. Choosing a display size reports it through the callback and, while
 * auto-save is on, stores its key in the user preferences.
 */
#include "menubar/MenuBar.h"

#include "gui/Rounding.h"
#include "menubar/GuiScales.h"

namespace
{
    // A six-toothed gear with a round hole, 24 x 24 units.
    const char* const settingsIconSvg =
        R"(<svg focusable="false" fill="#D1D1D1" aria-hidden="true" viewBox="0 0 24 24">)"
        R"(<path fill-rule="evenodd" d="M10.4 2.5h3.2l.5 2.4a7.6 7.6 0 0 1 2 1.15l2.3-.8 1.6 2.77-1.8 1.63a7.6 7.6 0 0 1 0 2.3l1.8 1.63-1.6 2.77-2.3-.8a7.6 7.6 0 0 1-2 1.15l-.5 2.4h-3.2l-.5-2.4a7.6 7.6 0 0 1-2-1.15l-2.3.8-1.6-2.77 1.8-1.63a7.6 7.6 0 0 1 0-2.3L4.01 8.02l1.6-2.77 2.3.8a7.6 7.6 0 0 1 2-1.15zM12 8.4a3.6 3.6 0 1 0 0 7.2 3.6 3.6 0 0 0 0-7.2z"/>)"
        R"(</svg>)";
}

using velk::roundHalfAway;

juce::String MenuBar::menuArrow()
{
    return juce::String ("  ") + juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbe"));
}

// The header's enum and count must agree with the shared preset table, or the same index would
// name different sizes; the build fails if they differ.
static_assert (MenuBar::numGuiScalePresets == (int) velk::gui_scale::presets.size()
               && MenuBar::scale100 == velk::gui_scale::defaultIndex);

juce::String MenuBar::guiScaleKey (int index)
{
    return velk::gui_scale::at (index).key;
}

float MenuBar::guiScaleFactor (int index)
{
    return velk::gui_scale::at (index).factor;
}

// The key is trimmed and lower-cased before matching, so " 125 " gives 3, while an unknown or
// empty key gives the default, 2.
int MenuBar::guiScaleIndexForKey (const juce::String& key)
{
    return velk::gui_scale::indexOrDefault (key);
}

MenuBar::MenuBar (AppInfo info, PresettableProcessor* processor, std::function<void (GuiScalePreset)> guiScaleCallback)
    : presettable (processor), onGuiScalePresetChanged (std::move (guiScaleCallback)), userPreferences (std::move (info))
{
    // Undo and redo turn off the shared highlight because the arrow drawing paints its own hover
    // plate.
    undoButton.showsHighlight = false;
    undoButton.iconKind = IconButton::IconKind::undoArrow;
    redoButton.showsHighlight = false;
    redoButton.iconKind = IconButton::IconKind::redoArrow;
    presetButton.labelText = "Presets" + menuArrow();
    saveButton.labelText = "Save";

    // If the SVG fails to parse or convert, the button falls back to the built-in gear.
    if (auto svg = juce::parseXML (settingsIconSvg))
        settingsButton.iconDrawable = juce::Drawable::createFromSVG (*svg);
    if (settingsButton.iconDrawable == nullptr)
        settingsButton.iconKind = IconButton::IconKind::gear;

    for (auto* button : { &undoButton, &redoButton, &presetButton, &saveButton })
        addAndMakeVisible (*button);
    // The settings button is added hidden and shown only when a scale callback exists.
    addChildComponent (settingsButton);

    // Without a processor a click does nothing, and the timer also keeps both buttons disabled in
    // that case.
    undoButton.onClick = [this] { if (presettable != nullptr) presettable->performUndo(); };
    redoButton.onClick = [this] { if (presettable != nullptr) presettable->performRedo(); };
    presetButton.onClick = [this] { showPresetMenu(); };
    saveButton.onClick = [this] { showSavePresetDialog(); };
    settingsButton.onClick = [this] { showSettingsMenu(); };

    // With somewhere to send a chosen display size, the menu bar offers the sizes and
    // keeps the default one in the preferences file.
    if (onGuiScalePresetChanged)
    {
        // Storage is set up before the saved preset key is read on the next line.
        userPreferences.setStorageParameters();
        currentGuiScalePreset = getSavedDefaultGuiScalePreset();
        settingsButton.setVisible (true);
    }

    // Both are run once here so the first paint shows the processor's state without waiting for
    // the first timer tick.
    refreshPresetButtonText();
    updateUndoRedoButtonState();
    startTimer (125);
}

MenuBar::~MenuBar()
{
    // The timer is stopped first so no poll runs while the members are being destroyed.
    stopTimer();

    // Their callbacks find the menu bar gone and only clean up.
    for (auto& dialog : openDialogs)
        if (dialog != nullptr)
        {
            // The look-and-feel is cleared before exitModalState, so no dialog still refers to
            // dialogLookAndFeel once it is destroyed along with the menu bar.
            dialog->setLookAndFeel (nullptr);
            dialog->exitModalState (0);
        }
}

void MenuBar::timerCallback()
{
    refreshPresetButtonText();
    updateUndoRedoButtonState();
}

void MenuBar::refreshPresetButtonText()
{
    juce::String text ("Presets");
    if (presettable != nullptr)
    {
        // The processor's name is trimmed, and an empty name falls back to "Presets", just as
        // having no processor does.
        text = presettable->getCurrentPresetDisplayName().trim();
        if (text.isEmpty())
            text = "Presets";
    }
    // A user preset stored under the fallback file name reads as "no preset".
    if (text == "Preset")
        text = "Presets";

    // Polled eight times a second: repaint only when the text changes.
    if (text + menuArrow() != presetButton.labelText)
    {
        presetButton.labelText = text + menuArrow();
        presetButton.repaint();
    }
}

void MenuBar::updateUndoRedoButtonState()
{
    // A null processor disables both buttons.
    undoButton.setEnabled (presettable != nullptr && presettable->canUndo());
    redoButton.setEnabled (presettable != nullptr && presettable->canRedo());
}

void MenuBar::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

// Menu fonts and item height follow the bar height; for H = 50 the item font is 14, the header
// font 16, and the item height 17 (16.5 rounded half away from zero).
void MenuBar::setMenuMetrics()
{
    const float H = (float) getHeight();
    menuLookAndFeel.menuItemFontHeight = 0.28f * H;
    menuLookAndFeel.menuHeaderFontHeight = 0.32f * H;
    menuLookAndFeel.menuItemHeight = roundHalfAway (0.33f * H);
}

void MenuBar::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    setMenuMetrics();

    // For H = 50: pad = 6, S = max(18, 45 - 12) = 33, gap = 5, and y = 8.5 rounded to 9, so the
    // square undo and redo buttons are centred vertically.
    const float pad = std::max (0.12f * H, 6.0f);
    const int S = roundHalfAway (std::max (18.0f, 0.9f * H - 2.0f * pad));
    const int gap = std::max (4, roundHalfAway (0.1f * H));
    const int y = roundHalfAway (((float) (H - (float) S)) * 0.5f);

    undoButton.setBounds (roundHalfAway (pad), y, S, S);
    redoButton.setBounds (roundHalfAway (pad) + gap + S, y, S, S);

    // The preset button is 24 % of the width and begins 0.8 P left of centre; save follows after a
    // 1 % gap and is 1.8 H wide. For W = 800: P = 192, preset x = 246 and save x = 446.
    const int P = roundHalfAway (0.24f * W);
    presetButton.setBounds (roundHalfAway (0.5f * W - 0.8f * (float) P), roundHalfAway (pad), P, S);
    saveButton.setBounds (roundHalfAway (0.5f * W - 0.8f * (float) P + (float) P + 0.01f * W), roundHalfAway (pad),
                          roundHalfAway (1.8f * H), S);

    // The settings button is a square with side 0.8 H at 90 % of the width, centred vertically;
    // the casts truncate, so H = 50 gives z = 40 and y = 5.
    const auto z = (float) (0.8 * (double) H);
    settingsButton.setBounds (roundHalfAway (0.9f * W), (int) ((H - z) * 0.5f), (int) z, (int) z);

    // The fixed icon sizes depend on z, so they are set on every resize: 56 % of z for the arrows
    // and 50 % for the settings icon. repaint makes the new sizes show.
    for (auto* button : { &undoButton, &redoButton })
    {
        button->useFixedIconSize = true;
        button->fixedIconWidth = button->fixedIconHeight = 0.56f * z;
        button->repaint();
    }
    settingsButton.useFixedIconSize = true;
    settingsButton.fixedIconWidth = settingsButton.fixedIconHeight = 0.5f * z;
    settingsButton.repaint();
}

//==============================================================================
juce::PopupMenu MenuBar::buildPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    // Without a processor the menu is returned empty but still styled.
    if (presettable == nullptr)
        return menu;

    const auto current = presettable->getCurrentPresetName();
    const bool currentIsUser = presettable->isCurrentPresetUser();

    menu.addSectionHeader ("Factory Presets");
    const auto factory = presettable->getFactoryPresetNames();
    for (int i = 0; i < factory.size(); ++i)
        menu.addItem (factoryPresetBaseId + i, factory[i], true, ! currentIsUser && factory[i] == current);

    const auto user = presettable->getUserPresetNames();
    if (! user.isEmpty())
    {
        menu.addSeparator();
        menu.addSectionHeader ("User Presets");
        for (int j = 0; j < user.size(); ++j)
        {
            juce::PopupMenu sub;
            sub.setLookAndFeel (&menuLookAndFeel);
            // Each user preset gets three IDs from separate ranges at the same offset j, so the
            // result handler reads the action from the range and the preset from j: user preset 3
            // gives 2003, 5003 and 8003.
            sub.addItem (loadPresetBaseId + j, "Load");
            sub.addItem (renamePresetBaseId + j, "Rename");
            sub.addItem (deletePresetBaseId + j, "Delete");
            menu.addSubMenu (user[j], sub, true, nullptr, false);
        }
    }
    return menu;
}

void MenuBar::showPresetMenu()
{
    if (presettable == nullptr)
        return;

    setMenuMetrics();
    const float H = (float) getHeight();
    auto menu = buildPresetMenu();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&presetButton)
                             .withMinimumWidth (roundHalfAway (std::max (4.0f * H, 180.0f)))
                             .withStandardItemHeight (roundHalfAway (0.33f * H));

    // The SafePointer lets the callback drop the result if the menu bar was deleted while the menu
    // was open.
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<MenuBar> (this)] (int result) {
        if (safeThis != nullptr)
            safeThis->handlePresetMenuResult (result);
    });
}

void MenuBar::handlePresetMenuResult (int r)
{
    // A dismissed menu (0), or any ID below the factory range, does nothing.
    if (r < factoryPresetBaseId || presettable == nullptr)
        return;

    // The lists are read again: an index refers to what is stored now.
    if (r < loadPresetBaseId)
    {
        const auto names = presettable->getFactoryPresetNames();
        if (juce::isPositiveAndBelow (r - factoryPresetBaseId, names.size()))
        {
            presettable->applyFactoryPreset (names[r - factoryPresetBaseId]);
            refreshPresetButtonText();
        }
        return;
    }

    const auto names = presettable->getUserPresetNames();
    if (r < renamePresetBaseId)
    {
        // ID 2003, for example, loads user preset 3; the button text is refreshed only if the load
        // returns true.
        if (juce::isPositiveAndBelow (r - loadPresetBaseId, names.size())
            && presettable->loadUserPreset (names[r - loadPresetBaseId]))
            refreshPresetButtonText();
    }
    else if (r < deletePresetBaseId)
    {
        // Renaming and deleting open dialogs that act later, after the user answers.
        if (juce::isPositiveAndBelow (r - renamePresetBaseId, names.size()))
            showRenamePresetDialog (names[r - renamePresetBaseId]);
    }
    else if (juce::isPositiveAndBelow (r - deletePresetBaseId, names.size()))
    {
        confirmDeletePreset (names[r - deletePresetBaseId]);
    }
}

//==============================================================================
int MenuBar::getSavedDefaultGuiScalePreset() const
{
    return guiScaleIndexForKey (userPreferences.getDefaultGuiScalePresetKey());
}

juce::PopupMenu MenuBar::buildSettingsMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addSectionHeader ("Display Size");
    for (int i = 0; i < numGuiScalePresets; ++i)
        menu.addItem (guiScaleBaseId + i, velk::gui_scale::at (i).menuText, true, i == currentGuiScalePreset);
    menu.addSeparator();
    // The tick on Make Default shows whether auto-save is on.
    menu.addItem (makeDefaultId, "Make Default", true, userPreferences.isGuiScaleAutoSaveEnabled());
    return menu;
}

void MenuBar::showSettingsMenu()
{
    if (! onGuiScalePresetChanged)
        return;

    setMenuMetrics();
    const float h = (float) getHeight();
    auto menu = buildSettingsMenu();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&settingsButton)
                             .withMinimumWidth (roundHalfAway (std::max (h * 2.8f, 130.0f)))
                             .withStandardItemHeight (roundHalfAway (h * 0.33f));

    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<MenuBar> (this)] (int result) {
        // A dismissed menu returns 0 and is ignored here.
        if (safeThis != nullptr && result != 0)
            safeThis->handleSettingsMenuResult (result);
    });
}

void MenuBar::handleSettingsMenuResult (int result)
{
    // Only IDs 920001 to 920005 are size choices; any other ID except makeDefaultId is ignored.
    if (result >= guiScaleBaseId && result < guiScaleBaseId + numGuiScalePresets)
    {
        const int index = result - guiScaleBaseId;
        currentGuiScalePreset = index;
        // The choice becomes the stored default only while auto-save is on.
        if (userPreferences.isGuiScaleAutoSaveEnabled())
            userPreferences.saveDefaultGuiScalePreset (guiScaleKey (index));
        if (onGuiScalePresetChanged)
            onGuiScalePresetChanged ((GuiScalePreset) index);
    }
    else if (result == makeDefaultId)
    {
        // Make Default toggles auto-save. Turning it on stores the current size at once, while
        // turning it off leaves the stored key as it was.
        const bool wasEnabled = userPreferences.isGuiScaleAutoSaveEnabled();
        userPreferences.setGuiScaleAutoSaveEnabled (! wasEnabled);
        if (! wasEnabled)
            userPreferences.saveDefaultGuiScalePreset (guiScaleKey (currentGuiScalePreset));

        // Show the menu again so the user sees the tick change.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MenuBar> (this)] {
            if (safeThis != nullptr)
                safeThis->showSettingsMenu();
        });
    }
}
