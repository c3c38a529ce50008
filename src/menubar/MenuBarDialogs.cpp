/*
 * Builds and runs the menu bar's preset dialogs: the save and rename prompts, the overwrite and
 * delete confirmations, and a short success notice. Every dialog comes from openDialog, which
 * styles it and records it in openDialogs. It is then centred over the enclosing editor and run
 * asynchronously. Each callback holds a SafePointer to the menu bar and checks it and presettable
 * before acting, since either may be gone by the time the user answers. The prompts pass the typed
 * name to a ...WithOverwritePrompt method, which acts at once when no stored file collides and
 * otherwise goes through askToOverwrite first; every success refreshes the preset button text and
 * shows a notice.
 */
#include "menubar/MenuBar.h"

#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    // Used to set preset names apart inside message text.
    juce::String quoted (const juce::String& s) { return "\"" + s + "\""; }

    juce::String textOf (juce::AlertWindow& dialog)
    {
        // Returns the trimmed text of the "presetName" editor, or an empty string for a dialog
        // without one.
        if (auto* editor = dialog.getTextEditor ("presetName"))
            return editor->getText().trim();
        return {};
    }

    // The name prompts take the keyboard at once, with the proposed name selected, so that
    // typing replaces it and Return confirms. JUCE puts an alert's buttons first in its
    // focus order, which would hand the focus to the confirm button instead, whether the
    // window gets the keyboard now or later from the window manager.
    void focusNameField (juce::AlertWindow& dialog)
    {
        auto* field = dialog.getTextEditor ("presetName");
        if (field == nullptr)
            return;
        for (auto* child : dialog.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr)
                child->setExplicitFocusOrder (2);
        // The field gets a lower explicit order (1) than every button (2), so it comes first in
        // the traversal.
        field->setExplicitFocusOrder (1);
        field->grabKeyboardFocus();
    }

    // The save and rename prompts are owned by their own callbacks, which delete them.
    void deleteLater (juce::AlertWindow* dialog)
    {
        // The window is destroyed as soon as this returns, so callers must read the text field
        // before calling it.
        std::unique_ptr<juce::AlertWindow> owned (dialog);
    }
}

// Returns false when no presets are attached. The match ignores case.
bool MenuBar::userPresetExists (const juce::String& name) const
{
    if (presettable == nullptr)
        return false;

    // Compare the file names the presets are stored under, so that any name that would
    // replace an existing file is recognised, whatever characters were typed.
    juce::StringArray files;
    // Example: with "MyPreset" stored, typing "My:Preset" cleans to "MyPreset" and counts as
    // existing; a name with no allowed characters maps to "Preset".
    for (const auto& existing : presettable->getUserPresetNames())
        files.add (PresetManager::cleanPresetName (existing));
    return files.contains (PresetManager::cleanPresetName (name), true);
}

// When the current preset is a user preset with a non-blank name, that name is offered, so saving
// updates it in place.
juce::String MenuBar::getDefaultSaveName() const
{
    if (presettable == nullptr)
        return "MyPreset";

    if (presettable->isCurrentPresetUser())
    {
        const auto current = presettable->getCurrentPresetName().trim();
        if (current.isNotEmpty())
            return current;
    }

    const auto names = presettable->getUserPresetNames();
    const juce::String base ("MyPreset");
    if (! names.contains (base, true))
        return base;
    // Tries MyPreset1, MyPreset2, and so on, comparing raw names without case: with {MyPreset,
    // MyPreset1} stored it returns "MyPreset2". After 9999 it falls back to "MyPreset_New" without
    // checking.
    for (int i = 1; i <= 9999; ++i)
        if (! names.contains (base + juce::String (i), true))
            return base + juce::String (i);
    return base + "_New";
}

void MenuBar::centerDialogInWindow (juce::AlertWindow& dialog)
{
    // Climbs to the nearest AudioProcessorEditor ancestor. Without one, the topmost ancestor is
    // used, or the menu bar itself when it has no parent.
    juce::Component* target = this;
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        target = c;
        if (dynamic_cast<juce::AudioProcessorEditor*> (c) != nullptr)
            break;
    }

    const auto bounds = target->getScreenBounds();
    // The width is capped at the target's width, and the height is held between 175 and the
    // target's height. Example: a 400x120 dialog over an 800x500 editor becomes 400x175.
    const int width = std::min (dialog.getWidth(), bounds.getWidth());
    const int height = std::min (std::max (dialog.getHeight(), 175), bounds.getHeight());
    dialog.setSize (width, height);
    dialog.centreAroundComponent (target, width, height);
}

juce::AlertWindow* MenuBar::openDialog (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
{
    auto* dialog = new juce::AlertWindow (title, message, icon);
    dialog->setLookAndFeel (&dialogLookAndFeel);

    // Entries that compare equal to null are pruned before the new dialog is recorded.
    openDialogs.erase (std::remove_if (openDialogs.begin(), openDialogs.end(), [] (const auto& d) { return d == nullptr; }),
                       openDialogs.end());
    openDialogs.emplace_back (dialog);
    return dialog;
}

//==============================================================================
void MenuBar::showSavePresetDialog()
{
    if (presettable == nullptr)
        return;

    auto* dialog = openDialog ("Save Preset", "Enter a name:", juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor ("presetName", getDefaultSaveName(), "Preset Name:");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    centerDialogInWindow (*dialog);

    // The last argument is false, so JUCE does not delete the window on dismissal; the callback
    // still reads the field and then deletes the window itself.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<MenuBar> (this), dialog] (int result) {
            const auto name = textOf (*dialog);
            deleteLater (dialog);
            // Result 0 comes from Cancel or Escape. A name that is empty after trimming is
            // ignored.
            if (safeThis == nullptr || safeThis->presettable == nullptr || result != 1 || name.isEmpty())
                return;
            safeThis->saveUserPresetWithOverwritePrompt (name);
        }), false);
    // Runs after enterModalState, which gives the keyboard to the window, so the focus ends on the
    // field.
    focusNameField (*dialog);
}

void MenuBar::saveAndReport (const juce::String& name)
{
    // A failed save shows nothing and leaves the button text unchanged.
    if (presettable == nullptr || ! presettable->saveUserPreset (name))
        return;
    refreshPresetButtonText();
    showSuccessMessage ("Success", "Preset " + quoted (name) + " has been saved.");
}

void MenuBar::saveUserPresetWithOverwritePrompt (const juce::String& name)
{
    if (! userPresetExists (name))
    {
        saveAndReport (name);
        return;
    }

    // The name is captured by value so the callback stays valid after this call returns.
    askToOverwrite (name, [name] (MenuBar& bar) { bar.saveAndReport (name); });
}

//==============================================================================
void MenuBar::showRenamePresetDialog (const juce::String& oldName)
{
    if (presettable == nullptr)
        return;

    auto* dialog = openDialog ("Rename Preset", "Enter a new name:", juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor ("presetName", oldName, "Preset Name:");
    dialog->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    centerDialogInWindow (*dialog);

    dialog->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<MenuBar> (this), dialog, oldName] (int result) {
            const auto newName = textOf (*dialog);
            deleteLater (dialog);
            const auto from = oldName.trim();
            // A new name that differs from the old one only in letter case is treated as no
            // change.
            if (safeThis == nullptr || safeThis->presettable == nullptr || result != 1
                || newName.isEmpty() || from.isEmpty() || newName.equalsIgnoreCase (from))
                return;
            safeThis->renamePresetWithOverwritePrompt (from, newName);
        }), false);
    focusNameField (*dialog);
}

void MenuBar::renamePresetWithOverwritePrompt (const juce::String& oldName, const juce::String& newName)
{
    // The collision check uses cleaned file names, like the save path.
    if (! userPresetExists (newName))
    {
        if (presettable != nullptr && presettable->renameUserPreset (oldName, newName))
        {
            refreshPresetButtonText();
            showSuccessMessage ("Success", "Preset " + quoted (oldName) + " was renamed to " + quoted (newName) + ".");
        }
        return;
    }

    askToOverwrite (newName, [oldName, newName] (MenuBar& bar) { bar.overwriteByRename (oldName, newName); });
}

void MenuBar::askToOverwrite (const juce::String& name, std::function<void (MenuBar&)> overwrite)
{
    auto* dialog = openDialog ("Overwrite Preset?",
                               "A preset named " + quoted (name) + " already exists.\nDo you want to overwrite it?",
                               juce::MessageBoxIconType::WarningIcon);
    dialog->addButton ("Overwrite", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    centerDialogInWindow (*dialog);

    // The menu bar may be gone, or detached from its presets, by the time the answer comes.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<MenuBar> (this), overwrite = std::move (overwrite)] (int result) {
            if (safeThis != nullptr && safeThis->presettable != nullptr && result == 1)
                overwrite (*safeThis);
        }), true);
}

// Dereferences presettable unchecked. It is reached only from the askToOverwrite callback, which
// has just checked it.
void MenuBar::overwriteByRename (const juce::String& oldName, const juce::String& newName)
{
    auto& p = *presettable;

    // Move the preset being replaced out of the way first, so that a failed rename can
    // put it back and nothing is lost.
    auto backup = newName + "__backup";
    // Example: replacing "Drums" tries "Drums__backup", then "Drums__backup1", and so on, until a
    // name is free.
    for (int i = 1; p.getUserPresetNames().contains (backup, true); ++i)
        backup = newName + "__backup" + juce::String (i);

    // If the existing preset cannot be moved aside, nothing has changed and the rename is dropped.
    if (! p.renameUserPreset (newName, backup))
        return;

    if (p.renameUserPreset (oldName, newName))
    {
        p.deleteUserPreset (backup);
        refreshPresetButtonText();
        showSuccessMessage ("Success", "Preset " + quoted (oldName) + " was renamed to " + quoted (newName) + ".");
    }
    else
    {
        // The backup takes back its name. The result of this rename is not checked.
        p.renameUserPreset (backup, newName);
    }
}

//==============================================================================
void MenuBar::confirmDeletePreset (const juce::String& name)
{
    if (presettable == nullptr)
        return;

    auto* dialog = openDialog ("Delete Preset?", "Are you sure you want to delete " + quoted (name) + "?",
                               juce::MessageBoxIconType::WarningIcon);
    dialog->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    centerDialogInWindow (*dialog);

    dialog->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<MenuBar> (this), name] (int result) {
            if (safeThis == nullptr || safeThis->presettable == nullptr || result != 1)
                return;
            // The notice and the refresh happen only when the deletion reports success.
            if (safeThis->presettable->deleteUserPreset (name))
            {
                safeThis->refreshPresetButtonText();
                safeThis->showSuccessMessage ("Success", "Preset " + quoted (name) + " has been deleted.");
            }
        }), true);
}

// Shows a notice with a single OK button that closes on its own after three seconds.
void MenuBar::showSuccessMessage (const juce::String& title, const juce::String& message)
{
    auto* dialog = openDialog (title, message, juce::MessageBoxIconType::NoIcon);
    dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    centerDialogInWindow (*dialog);

    juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeDialog] (int) {
        // The SafePointer and the modal check keep this from touching a window that is already
        // gone or already closed.
        if (safeDialog != nullptr && safeDialog->isCurrentlyModal())
            safeDialog->exitModalState (0);
    }), true);

    // Once the user has dismissed the notice and the window has been deleted, the SafePointer is
    // null and this does nothing.
    juce::Timer::callAfterDelay (3000, [safeDialog] {
        if (safeDialog != nullptr)
            safeDialog->exitModalState (0);
    });
}
