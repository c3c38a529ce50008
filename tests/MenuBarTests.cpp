/*
 * Drives a MenuBar against the processor that GuiFixture provides, as `proc`, and checks its
 * behaviour end to end. The areas covered are the preset button label, undo/redo enablement, the
 * button layout, the preset and settings popup menus and their item ids, how menu results are
 * resolved, the save, rename and delete dialogs, and the stored GUI-scale default. SetUp gives
 * each test a fresh bar wired to `proc` as its presettable. TearDown closes dialogs while the bar
 * still exists, then destroys the bar before the fixture. The rowsOf and subRowsOf helpers flatten
 * popup menus into plain rows so tests can index them. One test swaps in the in-memory FakePresets
 * so that a rename can be made to fail partway through.
 */
#include "GuiFixture.h"
#include "menubar/MenuBar.h"

#include <cstring>

namespace
{

    // An alert window describes itself as its title, ". " and its message.
    juce::String messageOf (juce::AlertWindow* dialog)
    {
        // A null dialog yields a placeholder, so a failed expectation prints a message instead of
        // crashing. If the description does not contain the title followed by ". ",
        // fromFirstOccurrenceOf returns an empty string.
        return dialog == nullptr ? juce::String ("(no dialog)")
                                 : dialog->getDescription().fromFirstOccurrenceOf (dialog->getName() + ". ", false, false);
    }

    // A copy of one popup item's fields, so the rows stay valid after the iterator is gone.
    struct MenuRow
    {
        int id;
        juce::String text;
        bool ticked, header, separator, hasSubMenu;
    };

    // MenuItemIterator is built without recursion, so only top-level items are listed; submenu
    // contents show up only as the hasSubMenu flag.
    std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuRow> rows;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            rows.push_back ({ i.itemID, i.text, i.isTicked, i.isSectionHeader, i.isSeparator, i.subMenu != nullptr });
        }
        return rows;
    }

    // Finds the first item whose text matches exactly and that has a submenu. It returns an empty
    // vector if there is none, so a missing submenu shows up as a size mismatch.
    std::vector<MenuRow> subRowsOf (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name && it.getItem().subMenu != nullptr)
                return rowsOf (*it.getItem().subMenu);
        return {};
    }
}

class MenuBarTest : public GuiFixture
{
protected:
    // setStorageParameters must run before the preferences are read. StoredDefaultsAreSanitised
    // shows that an unprepared bar reports the built-in default, 2.
    void SetUp() override
    {
        GuiFixture::SetUp();
        bar = std::make_unique<MenuBar> (proc->appInfo);
        bar->userPreferences.setStorageParameters();
        bar->presettable = proc.get();
        bar->setSize (1121, 70);
    }

    // Dialogs are closed while the bar still exists, and the bar is destroyed before the fixture
    // that owns `proc`, which the bar points to.
    void TearDown() override
    {
        closeAllDialogs();
        bar.reset();
        GuiFixture::TearDown();
    }

    // Refreshing first makes the label reflect changes made straight on `proc`, which the bar
    // would otherwise pick up only later.
    juce::String buttonText() { bar->refreshPresetButtonText(); return bar->presetButton.labelText; }
    // User presets are stored as one name.xml file each in the preset folder.
    juce::File presetFile (const juce::String& name) const { return presetFolder().getChildFile (name + ".xml"); }

    std::unique_ptr<MenuBar> bar;
};

// Covers each label state: no preset, an edited state (" *"), a factory preset's name, and a
// just-saved user preset.
TEST_F (MenuBarTest, PresetButtonShowsTheCurrentPreset)
{
    EXPECT_EQ (buttonText(), "Presets" + MenuBar::menuArrow());
    proc->setParamValue ("drive", 9.0f);
    EXPECT_EQ (buttonText(), "Presets *" + MenuBar::menuArrow());
    proc->applyFactoryPreset ("Vocal Air");
    EXPECT_EQ (buttonText(), "Vocal Air" + MenuBar::menuArrow());
    ASSERT_TRUE (proc->saveUserPreset ("Preset"));
    EXPECT_EQ (buttonText(), "Presets" + MenuBar::menuArrow());

    // With no presettable, the label falls back to "Presets" and both history buttons are
    // disabled.
    bar->presettable = nullptr;
    EXPECT_EQ (buttonText(), "Presets" + MenuBar::menuArrow());
    bar->updateUndoRedoButtonState();
    EXPECT_FALSE (bar->undoButton.isEnabled());
    EXPECT_FALSE (bar->redoButton.isEnabled());
}

// Two preset changes create one undoable step back. Button::triggerClick posts its click
// asynchronously, so pump() is needed before the result can be checked.
TEST_F (MenuBarTest, UndoFollowsTheHistoryAndUndoesOneStep)
{
    bar->updateUndoRedoButtonState();
    EXPECT_FALSE (bar->undoButton.isEnabled());

    proc->applyFactoryPreset ("Drum Snap");
    proc->applyFactoryPreset ("Snare Bite");
    bar->updateUndoRedoButtonState();
    ASSERT_TRUE (bar->undoButton.isEnabled());
    EXPECT_FALSE (bar->redoButton.isEnabled());

    bar->undoButton.triggerClick();
    pump();
    EXPECT_EQ (proc->getCurrentPresetName(), "Drum Snap");
    bar->updateUndoRedoButtonState();
    EXPECT_TRUE (bar->redoButton.isEnabled());
}

// In a 60 px tall bar, the 40 px history buttons sit at y = (60 - 40) / 2 = 10, 6 px apart (7 + 40
// + 6 = 53). The popup item height is also taken from the bar, giving 20 here.
TEST_F (MenuBarTest, ButtonLayoutAtSixtyPixels)
{
    bar->setSize (600, 60);
    EXPECT_EQ (bar->undoButton.getBounds(), juce::Rectangle<int> (7, 10, 40, 40));
    EXPECT_EQ (bar->redoButton.getBounds(), juce::Rectangle<int> (53, 10, 40, 40));
    EXPECT_EQ (bar->presetButton.getY(), 7);
    EXPECT_EQ (bar->saveButton.getY(), 7);
    EXPECT_EQ (bar->presetButton.getWidth(), 144);
    EXPECT_EQ (bar->menuLookAndFeel.menuItemHeight, 20);
}

// Factory items take ids 1000 + index: 13 presets give 1000..1012, and the header makes 14 rows.
// "Vocal Air" is index 1, so it is rows[2].
TEST_F (MenuBarTest, PresetMenuSectionsIdsAndTicks)
{
    auto rows = rowsOf (bar->buildPresetMenu());
    ASSERT_EQ (rows.size(), 14u); // header + 13 factory presets, nothing after them
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[0].text, "Factory Presets");
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (rows[(size_t) i + 1].id, 1000 + i);
        EXPECT_FALSE (rows[(size_t) i + 1].ticked);
    }

    proc->applyFactoryPreset ("Vocal Air");
    ASSERT_TRUE (proc->saveUserPreset ("beta"));
    ASSERT_TRUE (proc->saveUserPreset ("Alpha"));
    // Saving makes the user preset current, so the factory preset is applied again to bring back a
    // factory tick.
    proc->applyFactoryPreset ("Vocal Air");
    const auto menu = bar->buildPresetMenu();
    rows = rowsOf (menu);
    // 14 factory rows, a separator, the "User Presets" header and 2 user presets make 18 rows.
    // "Alpha" comes before "beta" even though it was saved after it.
    ASSERT_EQ (rows.size(), 18u);
    EXPECT_TRUE (rows[2].ticked); // Vocal Air
    EXPECT_TRUE (rows[14].separator);
    EXPECT_TRUE (rows[15].header);
    EXPECT_EQ (rows[15].text, "User Presets");
    EXPECT_EQ (rows[16].text, "Alpha");
    EXPECT_TRUE (rows[16].hasSubMenu);
    const auto sub = subRowsOf (menu, "beta");
    ASSERT_EQ (sub.size(), 3u);
    // "beta" is user index 1, so its submenu ids are 2000 + 1, 5000 + 1 and 8000 + 1. The last of
    // these is Delete.
    EXPECT_EQ (sub[0].id, 2001);
    EXPECT_EQ (sub[1].id, 5001);
    EXPECT_EQ (sub[2].id, 8001);
    EXPECT_EQ (sub[2].text, "Delete");

    // A user preset current: no factory tick, even with a factory name.
    proc->setCurrentPresetInfo ("Vocal Air", true, false);
    for (const auto& row : rowsOf (bar->buildPresetMenu()))
        EXPECT_FALSE (row.ticked) << row.text;
}

// Ids are resolved against the preset lists as they are when handlePresetMenuResult runs. 1006 is
// factory index 6, which is "Drum Snap".
TEST_F (MenuBarTest, MenuResultsApplyToTheListAsItIsWhenTheyArrive)
{
    bar->handlePresetMenuResult (1006);
    EXPECT_EQ (proc->getCurrentPresetName(), "Drum Snap");
    EXPECT_EQ (bar->presetButton.labelText, "Drum Snap" + MenuBar::menuArrow());

    proc->setParamValue ("drive", 1.0f);
    ASSERT_TRUE (proc->saveUserPreset ("A"));
    proc->setParamValue ("drive", 2.0f);
    ASSERT_TRUE (proc->saveUserPreset ("B"));
    proc->setParamValue ("drive", 20.0f);

    // The menu showed A, B; A was deleted meanwhile, so "Load" of entry 1 now means
    // nothing, and entry 0 is B.
    presetFile ("A").deleteFile();
    // Once A's file is gone, only B is left, at user index 0. So 2001 refers to index 1, which no
    // longer exists, and changes nothing, while 2000 loads B (drive 2).
    bar->handlePresetMenuResult (2001);
    EXPECT_NEAR (value ("drive"), 20.0f, 1.0e-4f);
    bar->handlePresetMenuResult (2000);
    EXPECT_NEAR (value ("drive"), 2.0f, 1.0e-4f);
    EXPECT_EQ (proc->getCurrentPresetName(), "B");

    // 0, 999 (below the factory range), 1013 (past the 13 factory presets), 5001 and 8005 (indices
    // past the one user preset) must neither open a dialog nor change a parameter.
    for (int stale : { 0, 999, 1013, 5001, 8005 })
        bar->handlePresetMenuResult (stale);
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_NEAR (value ("drive"), 2.0f, 1.0e-4f);
}

// With "MyPreset" and "mypreset1" already taken, the proposal is "MyPreset2", so existing names
// are compared without regard to case. When a user preset is current, its trimmed name is proposed
// instead.
TEST_F (MenuBarTest, DefaultSaveNames)
{
    EXPECT_EQ (bar->getDefaultSaveName(), "MyPreset");
    ASSERT_TRUE (proc->saveUserPreset ("MyPreset"));
    ASSERT_TRUE (proc->saveUserPreset ("mypreset1"));
    proc->setCurrentPresetInfo ("Vocal Air", false, false);
    EXPECT_EQ (bar->getDefaultSaveName(), "MyPreset2");
    proc->setCurrentPresetInfo ("  Mine  ", true, false);
    EXPECT_EQ (bar->getDefaultSaveName(), "Mine");
}

// A typed name counts as existing if it maps to the same stored file. Surrounding spaces, letter
// case and the characters "?/" all make no difference here.
TEST_F (MenuBarTest, ExistenceComparesTheFileNamesPresetsAreStoredUnder)
{
    ASSERT_TRUE (proc->saveUserPreset ("My Drums"));
    EXPECT_TRUE (bar->userPresetExists ("My Drums"));
    EXPECT_TRUE (bar->userPresetExists ("  my drums "));
    EXPECT_TRUE (bar->userPresetExists ("My Drums?/")); // stored as My Drums.xml too
    EXPECT_FALSE (bar->userPresetExists ("My Drum"));
}

//============================================================================== dialogs
TEST_F (MenuBarTest, SavingANewNameSavesAndShowsANoticeThatClosesByItself)
{
    // answer(1, text) fills in the name and confirms. The save then produces a "Success" notice
    // that closes on its own within 3.3 s.
    bar->showSavePresetDialog();
    auto* dialog = topDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset");
    EXPECT_EQ (dialog->getTextEditor ("presetName")->getText(), "MyPreset");

    answer (1, "  Fresh One ");
    EXPECT_TRUE (presetFile ("Fresh One").existsAsFile());
    EXPECT_EQ (bar->presetButton.labelText, "Fresh One" + MenuBar::menuArrow());

    auto* notice = topDialog();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Success");
    EXPECT_EQ (messageOf (notice), "Preset \"Fresh One\" has been saved.");
    pump (3300);
    EXPECT_EQ (topDialog(), nullptr);
}

// Runs the same focus and keyboard checks for both the save prompt and the rename prompt.
TEST_F (MenuBarTest, NamePromptsTakeTheKeyboardWithTheNameSelected)
{
    ASSERT_TRUE (proc->saveUserPreset ("Old"));
    const std::function<void()> openers[] { [this] { bar->showSavePresetDialog(); },
                                             [this] { bar->showRenamePresetDialog ("Old"); } };
    for (const auto& open : openers)
    {
        open();
        auto* dialog = topDialog();
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor ("presetName");
        ASSERT_NE (field, nullptr);
        SCOPED_TRACE (dialog->getName().toStdString());

        EXPECT_TRUE (field->hasKeyboardFocus (false));
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars()));
        // Where the window manager hands the keyboard over later, it goes to the default.
        EXPECT_EQ (dialog->createKeyboardFocusTraverser()->getDefaultComponent (dialog), field);

        // Typing replaces the proposed name; Return, which the field passes on, confirms.
        field->insertTextAtCaret ("Typed");
        // The text field does not consume Return, so the key reaches the dialog, which handles it
        // as confirmation. The result still arrives asynchronously, hence the pump().
        EXPECT_FALSE (field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_TRUE (static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        pump();
        auto* notice = topDialog();
        ASSERT_NE (notice, nullptr);
        EXPECT_EQ (notice->getName(), "Success");
        closeAllDialogs();
        EXPECT_TRUE (presetFile ("Typed").existsAsFile());
        // Resets state for the next opener: the rename turned "Old" into "Typed", so "Typed" is
        // deleted and "Old" is saved again.
        proc->deleteUserPreset ("Typed");
        ASSERT_TRUE (proc->saveUserPreset ("Old"));
    }
}

TEST_F (MenuBarTest, SavingOverAnExistingPresetAsksFirst)
{
    proc->setParamValue ("width", 1.0f);
    ASSERT_TRUE (proc->saveUserPreset ("Keep"));
    const auto before = presetFile ("Keep").loadFileAsString();
    proc->setParamValue ("width", 4.0f);

    // "K/eep" maps to the same file as "Keep", so it also triggers the overwrite question.
    // Cancelling must leave the file byte-for-byte unchanged.
    for (const auto& typed : { juce::String ("Keep"), juce::String ("K/eep") })
    {
        bar->showSavePresetDialog();
        answer (1, typed);
        auto* question = topDialog();
        ASSERT_NE (question, nullptr) << typed;
        EXPECT_EQ (question->getName(), "Overwrite Preset?");
        answer (0); // Cancel
        EXPECT_EQ (topDialog(), nullptr);
        EXPECT_EQ (presetFile ("Keep").loadFileAsString(), before) << typed;
    }

    bar->showSavePresetDialog();
    answer (1, "Keep");
    EXPECT_EQ (messageOf (topDialog()), "A preset named \"Keep\" already exists.\nDo you want to overwrite it?");
    answer (1); // Overwrite
    EXPECT_NE (presetFile ("Keep").loadFileAsString(), before);
    ASSERT_NE (topDialog(), nullptr);
    EXPECT_EQ (topDialog()->getName(), "Success");
}

// A blank name, a cancelled prompt, a rename that changes only letter case, and a blank rename
// must each leave the list as it was and no dialog open.
TEST_F (MenuBarTest, EmptyCancelledAndCaseOnlyNamesChangeNothing)
{
    ASSERT_TRUE (proc->saveUserPreset ("Name"));
    bar->showSavePresetDialog();
    answer (1, "   ");
    bar->showSavePresetDialog();
    answer (0, "Other");
    bar->showRenamePresetDialog ("Name");
    answer (1, "NAME");
    bar->showRenamePresetDialog ("Name");
    answer (1, "  ");
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_EQ (proc->getUserPresetNames(), juce::StringArray ({ "Name" }));
}

// Confirming the overwrite leaves only "Target", holding Old's former contents. No file matching
// *__backup* may remain in the folder.
TEST_F (MenuBarTest, RenamingOntoAnExistingPresetReplacesItAndLeavesNoBackup)
{
    proc->setParamValue ("drive", 1.0f);
    ASSERT_TRUE (proc->saveUserPreset ("Old"));
    proc->setParamValue ("drive", 2.0f);
    ASSERT_TRUE (proc->saveUserPreset ("Target"));
    const auto oldText = presetFile ("Old").loadFileAsString();

    bar->showRenamePresetDialog ("Old");
    EXPECT_EQ (topDialog()->getTextEditor ("presetName")->getText(), "Old");
    answer (1, "Target");
    ASSERT_EQ (topDialog()->getName(), "Overwrite Preset?");
    answer (1);

    EXPECT_EQ (proc->getUserPresetNames(), juce::StringArray ({ "Target" }));
    EXPECT_EQ (presetFile ("Target").loadFileAsString(), oldText);
    EXPECT_TRUE (presetFolder().findChildFiles (juce::File::findFiles, false, "*__backup*").isEmpty());
    ASSERT_NE (topDialog(), nullptr);
    EXPECT_EQ (messageOf (topDialog()), "Preset \"Old\" was renamed to \"Target\".");
}

// Cancelling keeps the file. Confirming deletes it and resets the label, because the deleted
// preset was the current one.
TEST_F (MenuBarTest, DeletingTheCurrentPresetFallsBackToPresets)
{
    ASSERT_TRUE (proc->saveUserPreset ("Gone"));
    bar->confirmDeletePreset ("Gone");
    EXPECT_EQ (messageOf (topDialog()), "Are you sure you want to delete \"Gone\"?");
    answer (0);
    EXPECT_TRUE (presetFile ("Gone").existsAsFile());

    bar->confirmDeletePreset ("Gone");
    answer (1);
    EXPECT_FALSE (presetFile ("Gone").existsAsFile());
    EXPECT_EQ (bar->presetButton.labelText, "Presets" + MenuBar::menuArrow());
    EXPECT_EQ (messageOf (topDialog()), "Preset \"Gone\" has been deleted.");
}

// The bar is destroyed while its dialog is still open. After pumping, the dialog must be gone and
// nothing saved under the typed name.
TEST_F (MenuBarTest, DialogsDoNothingOnceTheMenuBarIsGone)
{
    bar->showSavePresetDialog();
    auto* dialog = topDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("presetName")->setText ("Orphan");
    bar.reset(); // the editor closed with the dialog open
    pump (100);
    EXPECT_EQ (topDialog(), nullptr);
    EXPECT_FALSE (presetFile ("Orphan").existsAsFile());
}

//============================================================================== rename rollback
namespace
{
    // Presets kept in memory; the final rename of an overwrite can be made to fail.
    struct FakePresets : PresettableProcessor
    {
        juce::StringArray getFactoryPresetNames() const override { return {}; }
        juce::StringArray getUserPresetNames() const override { return names; }
        void applyFactoryPreset (const juce::String&) override {}
        // Adds the name only if absent and always reports success.
        bool saveUserPreset (const juce::String& n) override { names.addIfNotAlreadyThere (n); return true; }
        bool loadUserPreset (const juce::String&) override { return true; }
        // The comma operator discards removeString's result, so this always returns true.
        bool deleteUserPreset (const juce::String& n) override { return names.removeString (n), true; }
        // Every attempt is logged as "from>to", failed ones included. A rename fails when the
        // source is `failRenameFrom`, the source is missing, or the target already exists.
        bool renameUserPreset (const juce::String& from, const juce::String& to) override
        {
            log.add (from + ">" + to);
            if (failRenameFrom == from || ! names.contains (from) || names.contains (to))
                return false;
            names.set (names.indexOf (from), to);
            return true;
        }
        juce::String getCurrentPresetName() const override { return "Presets"; }
        juce::String getCurrentPresetDisplayName() const override { return "Presets"; }
        bool isCurrentPresetUser() const override { return false; }
        bool canUndo() const override { return false; }
        bool canRedo() const override { return false; }
        void performUndo() override {}
        void performRedo() override {}

        juce::StringArray names, log;
        juce::String failRenameFrom;
    };
}

// "Target__backup" is already taken, so the existing Target is moved aside as "Target__backup1".
// The real rename Old>Target is then made to fail.
TEST_F (MenuBarTest, AFailedOverwritingRenamePutsTheReplacedPresetBack)
{
    FakePresets fake;
    fake.names = { "Old", "Target", "Target__backup" };
    fake.failRenameFrom = "Old";
    bar->presettable = &fake;
    // The menu bar's timer reads its presets until the fixture tears down, after `fake`
    // is gone: hand it the real ones back first.
    const juce::ScopeGuard restore { [this] { bar->presettable = proc.get(); } };

    bar->showRenamePresetDialog ("Old");
    answer (1, "Target");
    answer (1); // Overwrite

    // The log records the steps in order: move the target aside, attempt the rename, and move the
    // backup back.
    EXPECT_EQ (fake.log, juce::StringArray ({ "Target>Target__backup1", "Old>Target", "Target__backup1>Target" }));
    EXPECT_EQ (fake.names, juce::StringArray ({ "Old", "Target", "Target__backup" }));
    EXPECT_EQ (topDialog(), nullptr); // no success notice
}

//============================================================================== display size
TEST_F (MenuBarTest, SettingsMenuAndMakeDefault)
{
    // A no-op callback, so choosing a size triggers nothing outside the bar.
    bar->onGuiScalePresetChanged = [] (MenuBar::GuiScalePreset) {};
    bar->currentGuiScalePreset = MenuBar::scale125;
    auto rows = rowsOf (bar->buildSettingsMenu());
    ASSERT_EQ (rows.size(), 8u);
    EXPECT_EQ (rows[0].text, "Display Size");
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (rows[(size_t) i + 1].id, 920001 + i);
        EXPECT_EQ (rows[(size_t) i + 1].ticked, i == 3);
    }
    EXPECT_EQ (rows[7].id, 920007);
    EXPECT_FALSE (rows[7].ticked);

    // Without "Make Default", choosing a size stores nothing.
    bar->handleSettingsMenuResult (920005);
    EXPECT_EQ (bar->currentGuiScalePreset, MenuBar::scale150);
    EXPECT_EQ (bar->getSavedDefaultGuiScalePreset(), MenuBar::scale100);
    EXPECT_FALSE (settingsFile().exists());

    // Ticking it stores the current size at once; later choices are stored too.
    bar->handleSettingsMenuResult (920007);
    // Clears whatever windows or menus the toggle left open, so that later steps start clean.
    closeAllDialogs();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_EQ (bar->getSavedDefaultGuiScalePreset(), MenuBar::scale150);
    EXPECT_TRUE (settingsFile().existsAsFile());
    // 920002 is index 1, scale75, and is stored at once while Make Default is ticked.
    bar->handleSettingsMenuResult (920002);
    EXPECT_EQ (bar->getSavedDefaultGuiScalePreset(), MenuBar::scale75);

    // Unticking leaves the stored default alone.
    bar->handleSettingsMenuResult (920007);
    juce::PopupMenu::dismissAllActiveMenus();
    bar->handleSettingsMenuResult (920001);
    EXPECT_EQ (bar->getSavedDefaultGuiScalePreset(), MenuBar::scale75);

    // Another instance reads what was stored.
    MenuBar other (proc->appInfo);
    other.userPreferences.setStorageParameters();
    EXPECT_EQ (other.getSavedDefaultGuiScalePreset(), MenuBar::scale75);
    EXPECT_FALSE (other.userPreferences.isGuiScaleAutoSaveEnabled());
}

TEST_F (MenuBarTest, StoredDefaultsAreSanitised)
{
    // Each pair is a stored text and the preset index expected back. Stored values are trimmed,
    // and an empty value, a value outside the list, or one with a "%" all fall back to index 2
    // ("100").
    const std::pair<const char*, int> cases[] = { { " 125 ", 3 }, { "50", 0 }, { "150", 4 }, { "", 2 }, { "200", 2 }, { "75%", 2 } };
    for (const auto& [stored, index] : cases)
    {
        settingsFile().getParentDirectory().createDirectory();
        juce::PropertiesFile file (settingsFile(), bar->userPreferences.getOptions());
        file.setValue ("defaultGuiScalePreset", stored);
        ASSERT_TRUE (file.save());

        MenuBar fresh (proc->appInfo);
        // Until setStorageParameters runs, the bar reports index 2 whatever the file holds.
        EXPECT_EQ (fresh.getSavedDefaultGuiScalePreset(), 2) << "not ready yet: " << stored;
        fresh.userPreferences.setStorageParameters();
        EXPECT_EQ (fresh.getSavedDefaultGuiScalePreset(), index) << "'" << stored << "'";
    }
    EXPECT_EQ (bar->userPreferences.sanitizeGuiScalePreset (" 75 "), "75");
    EXPECT_EQ (bar->userPreferences.sanitizeGuiScalePreset ("abc"), "100");
}

// Both malformed files must read back as the default index 2 and be left byte-for-byte unchanged
// on disk. A well-formed file holding the same value (150) reads back as index 4.
TEST_F (MenuBarTest, SettingsFilesThatWouldStallTheXmlParserReadAsDefaultsAndStayUntouched)
{
    const char* files[] = {
        "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"defaultGuiScalePreset\" val=\"150\"/><?x?>t</PROPERTIES>",
        "<PROPERTIES><VALUE name=\"defaultGuiScalePreset\" val=\"150\"/>\xff</PROPERTIES>",
    };
    settingsFile().getParentDirectory().createDirectory();
    for (const auto* text : files)
    {
        ASSERT_TRUE (settingsFile().replaceWithData (text, std::strlen (text)));
        MenuBar fresh (proc->appInfo);
        fresh.userPreferences.setStorageParameters();
        EXPECT_EQ (fresh.getSavedDefaultGuiScalePreset(), 2) << text;
        juce::MemoryBlock after;
        settingsFile().loadFileAsData (after);
        EXPECT_EQ (after, juce::MemoryBlock (text, std::strlen (text))) << text;
    }

    // The same setting in a sound file is read.
    ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"defaultGuiScalePreset\" val=\"150\"/></PROPERTIES>"));
    MenuBar fresh (proc->appInfo);
    fresh.userPreferences.setStorageParameters();
    EXPECT_EQ (fresh.getSavedDefaultGuiScalePreset(), 4);
}
