/*
 * Exercises the processor's user and factory preset calls on a fresh temporary folder per test. It
 * covers where the folder lies, how typed names become file names, the saved file's format,
 * loading as one undo step, the rules for rename and delete, and the fixed factory list with its
 * fallback for unknown names.
 */
#include "PresetFixture.h"

using UserPresets = PresetFixture;
using FactoryPresets = PresetFixture;

// The second check uses the same processor after changing the variable, so the base directory must
// be looked up on each call rather than fixed at construction.
TEST_F (UserPresets, FolderFollowsXdgDataHome)
{
    EXPECT_EQ (proc->presetManager.getBaseDirectory(),
               root.getChildFile ("OdrinAudio").getChildFile ("Velk Vevudov").getChildFile ("version_1.1.0"));

    // A relative XDG_DATA_HOME is invalid and ignored.
    setenv ("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ (proc->presetManager.getBaseDirectory(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                   .getChildFile (".local/share/OdrinAudio/Velk Vevudov/version_1.1.0"));
}

TEST_F (UserPresets, SaveCreatesTheFolderAndFileAndMakesItCurrent)
{
    // The folder does not exist before the first save, so saving must create it.
    ASSERT_FALSE (presetFolder().exists());
    proc->setParamValue ("drive", 13.0f); // marks "Presets" modified
    ASSERT_TRUE (proc->saveUserPreset ("My Preset"));

    const auto file = presetFolder().getChildFile ("My Preset.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (proc->getUserPresetNames(), juce::StringArray ({ "My Preset" }));
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "My Preset");
    EXPECT_TRUE (proc->isCurrentPresetUser());
    EXPECT_FALSE (proc->canUndo()); // saving is not an edit

    // The file records the moment of saving: the preset that was current before.
    const auto text = file.loadFileAsString();
    // The expected prefix pins the declaration, CRLF line ends and a blank line before the
    // PARAMETERS root.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS"));
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // The file holds "Presets" with the modified flag set: these values are captured before the
    // save makes My Preset current, even though the display name afterwards is My Preset.
    EXPECT_EQ (xml->getStringAttribute ("uiCurrentPresetName"), "Presets");
    EXPECT_EQ (xml->getIntAttribute ("uiCurrentPresetModified"), 1);
}

// Each pair is a typed name and the name it must be stored under. For example, "A/b:c*d" loses the
// slash, colon and star to become "Abcd", and "../../escape" loses every dot and slash.
TEST_F (UserPresets, NamesAreCleanedForTheirFiles)
{
    const std::pair<const char*, const char*> cases[] = {
        { "   ", "Preset" },
        { "  Lead  ", "Lead" },
        { "A/b:c*d", "Abcd" },
        { "../../escape", "escape" },
        { "Caf\xc3\xa9 Noir", "Caf Noir" },
        { "under_score-dash 9", "under_score-dash 9" },
    };
    for (const auto& [typed, stored] : cases)
    {
        EXPECT_EQ (PresetManager::cleanPresetName (juce::CharPointer_UTF8 (typed)), stored);
        ASSERT_TRUE (proc->saveUserPreset (juce::CharPointer_UTF8 (typed))) << typed;
        EXPECT_TRUE (presetFolder().getChildFile (juce::String (stored) + ".xml").existsAsFile()) << typed;
    }
    // Nothing was written outside the preset folder.
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, true, "*.xml").size(), (int) std::size (cases));
}

// The expected order ignores case: byte order would put Beta before alpha. Only .xml files
// directly in the folder count, so the folder.xml directory and sub/deep.xml are left out.
TEST_F (UserPresets, ListIsSortedWithoutRegardToCaseAndIgnoresOtherFiles)
{
    for (auto* name : { "gamma", "Beta", "alpha" })
        ASSERT_TRUE (proc->saveUserPreset (name));
    presetFolder().getChildFile ("notes.txt").replaceWithText ("x");
    presetFolder().getChildFile ("folder.xml").createDirectory();
    presetFolder().getChildFile ("sub").getChildFile ("deep.xml").create();

    EXPECT_EQ (proc->getUserPresetNames(), juce::StringArray ({ "alpha", "Beta", "gamma" }));
}

TEST_F (UserPresets, LoadAppliesParametersAsOneUndoStep)
{
    proc->setParamValue ("frequency", 777.0f);
    proc->savedWindowWidth = 800.0f;
    proc->savedWindowHeight = 497.0f;
    proc->savedWindowSizeSet = true;
    proc->setCurrentPresetInfo ("Vocal Air", false, true);
    ASSERT_TRUE (proc->saveUserPreset ("Low"));

    proc->setParamValue ("frequency", 9000.0f);
    proc->savedWindowSizeSet = false;
    ASSERT_TRUE (proc->loadUserPreset ("Low"));

    EXPECT_NEAR (value ("frequency"), 777.0f, 0.01f);
    // The current name comes from the loaded file's name, even though the file recorded Vocal Air
    // as current.
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Low"); // not what the file says
    EXPECT_TRUE (proc->isCurrentPresetUser());
    // The window size saved with the preset comes back: the set flag is true again and the width
    // is 800.
    EXPECT_TRUE (proc->savedWindowSizeSet.load());
    EXPECT_EQ (proc->savedWindowWidth.load(), 800.0f);
    EXPECT_TRUE (proc->canUndo());

    // Loading it again changes nothing and records nothing.
    proc->performUndo();
    EXPECT_NEAR (value ("frequency"), 9000.0f, 0.01f);
    // The first of these loads makes one step. The identical second load must make none, so a
    // single undo reaches 9000 and leaves nothing more to undo.
    ASSERT_TRUE (proc->loadUserPreset ("Low"));
    ASSERT_TRUE (proc->loadUserPreset ("Low"));
    proc->performUndo();
    EXPECT_NEAR (value ("frequency"), 9000.0f, 0.01f);
    EXPECT_FALSE (proc->canUndo());
}

// A file saved with the size flag cleared clears the flag on load but leaves the stored width at
// 1500.
TEST_F (UserPresets, SizeIsRestoredOnlyWhenTheFileSaysItWasSet)
{
    proc->savedWindowSizeSet = false;
    ASSERT_TRUE (proc->saveUserPreset ("NoSize"));
    proc->savedWindowWidth = 1500.0f;
    proc->savedWindowSizeSet = true;
    ASSERT_TRUE (proc->loadUserPreset ("NoSize"));
    EXPECT_FALSE (proc->savedWindowSizeSet.load());
    EXPECT_EQ (proc->savedWindowWidth.load(), 1500.0f);
}

// A real undo step (mix 42 to 43) exists first. Each failing load must leave both the state and
// that history alone, so the final undo still returns to 42.
TEST_F (UserPresets, UnreadableFilesFailAndChangeNothing)
{
    ASSERT_TRUE (proc->saveUserPreset ("Good"));
    proc->setParamValue ("mix", 42.0f);
    proc->beginUndoTransaction ("Edit Velk");
    proc->setParamValue ("mix", 43.0f);
    proc->commitUndoTransactionIfNeeded();

    presetFolder().getChildFile ("Empty.xml").create();
    presetFolder().getChildFile ("Text.xml").replaceWithText ("just some words");
    // The data holds a zero byte, so its length is given explicitly rather than taken as a C
    // string.
    presetFolder().getChildFile ("Binary.xml").replaceWithData ("\x00\xff\x10<PAR", 7);
    presetFolder().getChildFile ("Dir.xml").createDirectory();

    const auto before = proc->createFullState();
    // Missing has no file at all, unlike the four broken files.
    for (auto* name : { "Empty", "Text", "Binary", "Dir", "Missing" })
    {
        EXPECT_FALSE (proc->loadUserPreset (name)) << name;
        EXPECT_TRUE (proc->createFullState().isEquivalentTo (before)) << name;
    }
    proc->performUndo();
    EXPECT_NEAR (value ("mix"), 42.0f, 0.01f); // the history still holds the real edit
}

// A root element other than PARAMETERS still loads. Character was moved to 90 and must return to
// its default of 35, because the file does not name it.
TEST_F (UserPresets, ForeignXmlLoadsWithDefaultsForWhatIsMissing)
{
    presetFolder().createDirectory();
    presetFolder().getChildFile ("Foreign.xml").replaceWithText ("<Something><PARAM id=\"amount\" value=\"77\"/></Something>");
    proc->setParamValue ("character", 90.0f);
    ASSERT_TRUE (proc->loadUserPreset ("Foreign"));
    EXPECT_NEAR (value ("amount"), 77.0f, 0.01f);
    EXPECT_NEAR (value ("character"), 35.0f, 0.01f);
}

// Deleting another preset keeps the current name. Deleting the current one resets the name to
// Presets and marks it as not a user preset, yet parameters keep their values. A second delete
// fails because the file is gone.
TEST_F (UserPresets, DeleteForgetsTheCurrentPresetOnlyWhenItWasTheOneDeleted)
{
    ASSERT_TRUE (proc->saveUserPreset ("Other"));
    ASSERT_TRUE (proc->saveUserPreset ("Mine"));
    proc->setParamValue ("drive", 17.0f);

    ASSERT_TRUE (proc->deleteUserPreset ("Other"));
    EXPECT_EQ (proc->getCurrentPresetName(), "Mine");

    ASSERT_TRUE (proc->deleteUserPreset ("Mine"));
    EXPECT_EQ (proc->getCurrentPresetName(), "Presets");
    EXPECT_FALSE (proc->isCurrentPresetUser());
    EXPECT_NEAR (value ("drive"), 17.0f, 0.01f);
    EXPECT_FALSE (proc->deleteUserPreset ("Mine"));
}

TEST_F (UserPresets, RenameNeverReplacesAnotherPreset)
{
    ASSERT_TRUE (proc->saveUserPreset ("Keep"));
    const auto keepText = presetFolder().getChildFile ("Keep.xml").loadFileAsString();
    proc->setParamValue ("drive", 2.0f);
    ASSERT_TRUE (proc->saveUserPreset ("Move"));
    proc->setParamValue ("drive", 3.0f);

    // Refused renames: onto an existing preset, onto a blank name, and from a name with no file.
    // Keep's text must be unchanged afterwards.
    EXPECT_FALSE (proc->renameUserPreset ("Move", "Keep"));
    EXPECT_FALSE (proc->renameUserPreset ("Move", "   "));
    EXPECT_FALSE (proc->renameUserPreset ("Nope", "Fresh"));
    EXPECT_EQ (presetFolder().getChildFile ("Keep.xml").loadFileAsString(), keepText);
    // The current preset is still Move, marked modified by the drive change made after it was
    // saved.
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Move *");

    ASSERT_TRUE (proc->renameUserPreset ("Move", "Moved"));
    // A successful rename moves the current name with the file, and the display shows no modified
    // mark.
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Moved");
    EXPECT_EQ (proc->getUserPresetNames(), juce::StringArray ({ "Keep", "Moved" }));
}

TEST_F (UserPresets, SaveFailsCleanlyWhenTheFolderCannotBeMade)
{
    // A plain file stands where the maker folder should be.
    root.getChildFile ("OdrinAudio").replaceWithText ("in the way");
    EXPECT_FALSE (proc->saveUserPreset ("Anything"));
    // A failed save must not make the typed name current.
    EXPECT_EQ (proc->getCurrentPresetName(), "Presets");
    EXPECT_EQ (root.getChildFile ("OdrinAudio").loadFileAsString(), "in the way");
    EXPECT_TRUE (proc->getUserPresetNames().isEmpty());
}

TEST_F (UserPresets, OverwritingKeepsOneFileWithTheNewContent)
{
    proc->setParamValue ("width", 1.0f);
    ASSERT_TRUE (proc->saveUserPreset ("Same"));
    proc->setParamValue ("width", 4.0f);
    ASSERT_TRUE (proc->saveUserPreset ("Same"));
    proc->setParamValue ("width", 2.0f);
    ASSERT_TRUE (proc->loadUserPreset ("Same"));
    EXPECT_NEAR (value ("width"), 4.0f, 1.0e-4f);
    // Exactly one entry means overwriting leaves no backup or temporary file beside the preset.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
}

//==============================================================================
TEST_F (FactoryPresets, ThirteenInMenuOrder)
{
    // Indices 0, 6 and 12 pin the start, middle and end of the menu order.
    const auto names = proc->getFactoryPresetNames();
    ASSERT_EQ (names.size(), 13);
    EXPECT_EQ (names[0], "Subtle Detail");
    EXPECT_EQ (names[6], "Drum Snap");
    EXPECT_EQ (names[12], "Aggressive Edge");
}

TEST_F (FactoryPresets, ApplyingWritesTheValuesKeepsOversamplingAndIsOneStep)
{
    // Both are zeroed first, so the preset visibly switches power on while oversampling must stay
    // at 0.
    proc->setParamValue ("oversampling", 0.0f);
    proc->setParamValue ("power", 0.0f);
    proc->applyFactoryPreset ("Drum Snap");

    const std::pair<const char*, float> expected[] = { { "power", 1.0f }, { "frequency", 3300.0f }, { "width", 1.1f },
                                                       { "drive", 12.5f }, { "amount", 55.0f }, { "character", 60.0f },
                                                       { "mix", 95.0f }, { "output", -1.0f }, { "oversampling", 0.0f } };
    for (const auto& [id, v] : expected)
        EXPECT_NEAR (value (id), v, 1.0e-3f) << id;
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Drum Snap");
    EXPECT_FALSE (proc->isCurrentPresetUser());

    // Applying the same preset again records no step. A single undo then returns to the state
    // before the first apply, shown as the prior name with a modified mark, and nothing is left to
    // undo.
    proc->applyFactoryPreset ("Drum Snap");
    proc->performUndo();
    EXPECT_NEAR (value ("power"), 0.0f, 1.0e-6f);
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Presets *");
    EXPECT_FALSE (proc->canUndo());

    // Redo re-applies Drum Snap, and any later edit marks it modified.
    proc->performRedo();
    proc->setParamValue ("mix", 50.0f);
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Drum Snap *");
}

// Lookup is case-sensitive, so "drum snap" is unknown. It still becomes the current name, and the
// fallback values are applied. The fallback is not the parameter defaults: drive is 8 against a
// default of 6, and mix is 85 against 100.
TEST_F (FactoryPresets, UnknownNamesGetTheFallbackUnderTheirOwnName)
{
    proc->applyFactoryPreset ("drum snap");
    EXPECT_EQ (proc->getCurrentPresetName(), "drum snap");
    EXPECT_NEAR (value ("frequency"), 5000.0f, 0.01f);
    EXPECT_NEAR (value ("drive"), 8.0f, 1.0e-3f);
    EXPECT_NEAR (value ("amount"), 38.0f, 1.0e-3f);
    EXPECT_NEAR (value ("character"), 25.0f, 1.0e-3f);
    EXPECT_NEAR (value ("mix"), 85.0f, 1.0e-3f);
    EXPECT_NEAR (value ("output"), -0.4f, 1.0e-3f);
}
