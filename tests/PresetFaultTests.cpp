// The preset store when the disk is not as expected: every failure returns false, nothing
// crashes and no preset that was there before is damaged. (Cleaning of typed names, a
// file where the maker folder should be, and unreadable files are in PresetTests.cpp.)
#include "PresetFixture.h"

#include <linux/capability.h>
#include <optional>
#include <sys/syscall.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
    // Root writes through permission bits by way of CAP_DAC_OVERRIDE. Capabilities belong
    // to a thread, so dropping it from this thread's effective set (and only there) lets
    // the test see a read-only folder as every other user does, and put it back after.
    class WithoutPermissionOverride
    {
    public:
        // Reads this thread's capability sets into saved. If capget fails, the object stays
        // inactive and changes nothing. Otherwise it clears only the CAP_DAC_OVERRIDE bit of the
        // effective set in the first data word, which holds capabilities 0 to 31 under version 3.
        // The permitted set is left alone, so the bit can be raised again. active records whether
        // capset succeeded.
        WithoutPermissionOverride()
        {
            if (syscall (SYS_capget, &header, saved) != 0)
                return;
            __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
            reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            active = syscall (SYS_capset, &header, reduced) == 0;
        }

        // Restores the saved sets only when the drop succeeded, so a failed drop never leads to a
        // second capset.
        ~WithoutPermissionOverride()
        {
            if (active)
                syscall (SYS_capset, &header, saved);
        }

        // Callers check this before trusting the folder's permission bits. False means a root
        // process can still write into the read-only folder.
        bool isActive() const { return active; }

    private:
        // Version 3 with pid 0 addresses the calling thread, and version 3 is what requires the
        // two-element data arrays.
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct saved[2] {};
        bool active = false;
    };
}

// Adds to the preset fixture a way to read a preset file's raw text, so a test can compare bytes
// before and after an operation that must fail.
class PresetFaults : public PresetFixture
{
protected:
    juce::String fileText (const juce::String& name) const
    {
        return presetFolder().getChildFile (name + ".xml").loadFileAsString();
    }
};

// Only the parent is created, so the preset folder's own path can be taken by a plain file. Every
// operation must fail, the list must be empty, and the file's text must survive.
TEST_F (PresetFaults, FileWhereThePresetFolderShouldBe)
{
    presetFolder().getParentDirectory().createDirectory();
    presetFolder().replaceWithText ("not a folder");

    EXPECT_FALSE (proc->saveUserPreset ("Anything"));
    EXPECT_FALSE (proc->loadUserPreset ("Anything"));
    EXPECT_FALSE (proc->renameUserPreset ("Anything", "Else"));
    EXPECT_FALSE (proc->deleteUserPreset ("Anything"));
    EXPECT_TRUE (proc->getUserPresetNames().isEmpty());
    EXPECT_EQ (presetFolder().loadFileAsString(), "not a folder");
}

// One preset exists before the folder becomes read-only. After that, writing, renaming and
// deleting must all be refused while Old stays byte for byte the same.
TEST_F (PresetFaults, ReadOnlyFolderRefusesSavesAndKeepsWhatIsThere)
{
    ASSERT_TRUE (proc->saveUserPreset ("Old"));
    const auto before = fileText ("Old");
    ASSERT_TRUE (presetFolder().setReadOnly (true));
    // Drive changes after saving, so an overwrite of Old that slipped through would change its
    // text, and the comparison at the end would catch it.
    proc->setParamValue ("drive", 19.0f);

    {
        // Engaged only under root, because other users already obey the permission bits. Its scope
        // closes before the folder is made writable again, which puts the capability back first.
        std::optional<WithoutPermissionOverride> asUser;
        if (geteuid() == 0)
        {
            asUser.emplace();
            if (! asUser->isActive())
            {
                // GTEST_SKIP returns from the test, so write permission is given back here rather
                // than at the end.
                presetFolder().setReadOnly (false);
                GTEST_SKIP() << "running as root without the right to drop CAP_DAC_OVERRIDE";
            }
        }
        // Overwriting Old is expected to fail as well, although the folder was made read-only and
        // not the file itself.
        EXPECT_FALSE (proc->saveUserPreset ("Old"));
        EXPECT_FALSE (proc->saveUserPreset ("New"));
        EXPECT_FALSE (proc->renameUserPreset ("Old", "Renamed"));
        EXPECT_FALSE (proc->deleteUserPreset ("Old"));
    }
    presetFolder().setReadOnly (false);
    EXPECT_EQ (fileText ("Old"), before);
    EXPECT_EQ (proc->getUserPresetNames(), juce::StringArray ({ "Old" }));
}

// A directory named exactly as the file for preset Busy would be named. It must not be treated as
// a preset, listed, removed or replaced, including by a rename onto Busy.
TEST_F (PresetFaults, FolderNamedLikeAPresetIsNeitherListedNorReplaced)
{
    const auto folder = presetFolder().getChildFile ("Busy.xml");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("inside.txt").replaceWithText ("keep me"));

    EXPECT_FALSE (proc->saveUserPreset ("Busy"));
    EXPECT_FALSE (proc->loadUserPreset ("Busy"));
    EXPECT_FALSE (proc->deleteUserPreset ("Busy"));
    ASSERT_TRUE (proc->saveUserPreset ("Free"));
    EXPECT_FALSE (proc->renameUserPreset ("Free", "Busy"));

    // The directory's content survives and the directory stays out of the list, while the real
    // preset beside it is unaffected.
    EXPECT_EQ (folder.getChildFile ("inside.txt").loadFileAsString(), "keep me");
    EXPECT_TRUE (presetFolder().getChildFile ("Free.xml").existsAsFile());
    EXPECT_EQ (proc->getUserPresetNames(), juce::StringArray ({ "Free" }));
}

// The file goes away between listing and use. The listed name must then fail for load, delete and
// rename without touching parameters or undo history.
TEST_F (PresetFaults, PresetThatVanishesAfterListingFailsToLoadAndChangesNothing)
{
    proc->setParamValue ("amount", 12.0f);
    ASSERT_TRUE (proc->saveUserPreset ("Fleeting"));
    // The value moves from 12 to 66 after saving, so a failed load that still applied anything
    // would show in the full state.
    proc->setParamValue ("amount", 66.0f);
    const auto names = proc->getUserPresetNames();
    ASSERT_EQ (names, juce::StringArray ({ "Fleeting" }));

    ASSERT_TRUE (presetFolder().getChildFile ("Fleeting.xml").deleteFile()); // another instance deleted it
    const auto before = proc->createFullState();
    EXPECT_FALSE (proc->loadUserPreset (names[0]));
    EXPECT_FALSE (proc->deleteUserPreset (names[0]));
    EXPECT_FALSE (proc->renameUserPreset (names[0], "Other"));
    EXPECT_TRUE (proc->createFullState().isEquivalentTo (before));
    // No undo step may be recorded by a load that failed.
    EXPECT_FALSE (proc->canUndo());
}

// Both oversized files must fail to load without changing state. Real must still load afterwards,
// which shows the refusal is made per file.
TEST_F (PresetFaults, HugeFilesAreRefusedWithoutBeingRead)
{
    ASSERT_TRUE (proc->saveUserPreset ("Real"));
    const auto real = fileText ("Real");

    // A real preset padded past any size a preset can have: well-formed, so only its size
    // can be what refuses it; and the same size of random bytes.
    juce::String padded = real.upToLastOccurrenceOf ("/>", false, false)
                        + " junk=\"" + juce::String::repeatedString ("x", 4 * 1024 * 1024) + "\"/>";
    presetFolder().getChildFile ("Padded.xml").replaceWithText (padded);

    // One byte over 4 MiB of bytes from a fixed seed, so the same noise is written on every run.
    juce::MemoryBlock noise (4 * 1024 * 1024 + 1);
    juce::Random (5).fillBitsRandomly (noise.getData(), noise.getSize());
    presetFolder().getChildFile ("Noise.xml").replaceWithData (noise.getData(), noise.getSize());

    proc->setParamValue ("mix", 33.0f);
    const auto before = proc->createFullState();
    for (auto* name : { "Padded", "Noise" })
    {
        EXPECT_FALSE (proc->loadUserPreset (name)) << name;
        EXPECT_TRUE (proc->createFullState().isEquivalentTo (before)) << name;
    }
    EXPECT_EQ (fileText ("Real"), real);
    EXPECT_TRUE (proc->loadUserPreset ("Real"));
}

TEST_F (PresetFaults, NamesThatPointOutsideTheFolderNeverReachFilesThere)
{
    ASSERT_TRUE (proc->saveUserPreset ("Inside"));
    const auto outside = presetFolder().getParentDirectory().getChildFile ("Outside.xml");
    ASSERT_TRUE (outside.replaceWithText (fileText ("Inside")));

    // Parent-directory, backslash, absolute and dot-prefixed spellings. Outside.xml is a copy of a
    // valid preset, so any path that reached it would let load, delete or rename succeed.
    for (auto* name : { "../Outside", "..\\Outside", "/Outside", "./../Outside" })
    {
        EXPECT_FALSE (proc->loadUserPreset (name)) << name;
        EXPECT_FALSE (proc->deleteUserPreset (name)) << name;
        EXPECT_FALSE (proc->renameUserPreset (name, "Taken")) << name;
    }
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (presetFolder().getChildFile ("Inside.xml").existsAsFile());

    // Names with nothing storable left all land on one file, inside the folder.
    for (auto* name : { "..", ".", "   ", "\xc3\xa9\xc3\xa8", "/" })
        EXPECT_TRUE (proc->saveUserPreset (juce::CharPointer_UTF8 (name))) << name;
    // Only two names remain, so every one of the five saves above wrote to the same Preset file
    // inside the folder.
    EXPECT_EQ (proc->getUserPresetNames(), juce::StringArray ({ "Inside", "Preset" }));
}

// Two processors save the same name 60 times each, at the same time and with different drive
// values. Every save must succeed, and the result must be one complete preset from one writer.
TEST_F (PresetFaults, TwoInstancesSavingOneNameLeaveOneWholePreset)
{
    // Created while SetUp's XDG_DATA_HOME is in force. The checks below expect it to write into
    // the same folder as proc.
    VelkExciterAudioProcessor other;
    proc->setParamValue ("drive", 3.0f);
    other.setParamValue ("drive", 21.0f);

    auto saveMany = [] (VelkExciterAudioProcessor& p, std::atomic<int>& failures)
    {
        for (int i = 0; i < 60; ++i)
            failures += p.saveUserPreset ("Shared") ? 0 : 1;
    };
    std::atomic<int> failuresA { 0 }, failuresB { 0 };
    std::thread a ([&] { saveMany (*proc, failuresA); });
    std::thread b ([&] { saveMany (other, failuresB); });
    a.join();
    b.join();

    EXPECT_EQ (failuresA + failuresB, 0);
    EXPECT_EQ (proc->getUserPresetNames(), juce::StringArray ({ "Shared" }));
    // Exactly one entry means no temporary or partial file survived the race.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1)
        << "temporary files left behind";

    // Drive is moved to 10 first, so a load that applied nothing would fail the check. The loaded
    // value must be one writer's value, never a blend.
    proc->setParamValue ("drive", 10.0f);
    ASSERT_TRUE (proc->loadUserPreset ("Shared"));
    const float drive = value ("drive");
    EXPECT_TRUE (std::abs (drive - 3.0f) < 1.0e-3f || std::abs (drive - 21.0f) < 1.0e-3f) << drive;
}

TEST_F (PresetFaults, AttributesGivenTwiceLoadAsTheFirstAndSaveAsWhatLoaded)
{
    // Hand-edited: one element names two parameters, another gives two values.
    presetFolder().createDirectory();
    ASSERT_TRUE (presetFolder().getChildFile ("Edited.xml").replaceWithText (
        "<PARAMETERS>\n"
        "  <PARAM id=\"character\" value=\"20.0\" id=\"drive\"/>\n"
        "  <PARAM id=\"amount\" value=\"40.0\" value=\"90.0\"/>\n"
        "</PARAMETERS>\n"));

    ASSERT_TRUE (proc->loadUserPreset ("Edited"));
    EXPECT_FLOAT_EQ (value ("character"), 20.0f);
    EXPECT_FLOAT_EQ (value ("amount"), 40.0f);
    // Kept so the round trip can be compared against whatever value the load left for drive.
    const float drive = value ("drive"); // named only by a second id, so as if missing

    ASSERT_TRUE (proc->saveUserPreset ("Again"));
    proc->applyFactoryPreset ("Drum Snap");
    ASSERT_TRUE (proc->loadUserPreset ("Again"));
    EXPECT_FLOAT_EQ (value ("character"), 20.0f);
    EXPECT_FLOAT_EQ (value ("amount"), 40.0f);
    EXPECT_FLOAT_EQ (value ("drive"), drive);
    // The first and last indices are equal only when id="drive" occurs at most once (both are -1
    // when it is absent), so the saved file never repeats the attribute.
    EXPECT_EQ (fileText ("Again").indexOf ("id=\"drive\""), fileText ("Again").lastIndexOf ("id=\"drive\""));
}

TEST_F (PresetFaults, FilesThatWouldStallTheXmlParserAreRefusedAndChangeNothing)
{
    // JUCE's parser loops forever on an instruction followed by text inside an element,
    // and on some bytes that are not UTF-8; a DTD's entities expand without limit.
    const std::pair<const char*, std::string> files[] = {
        { "instruction then text", "<?xml version=\"1.0\"?>\n<PARAMETERS><PARAM id=\"drive\" value=\"1\"/><?x?>t</PARAMETERS>" },
        { "not UTF-8", "<PARAMETERS uiCurrentPresetName=\"\xff\"><PARAM id=\"drive\" value=\"1\"/></PARAMETERS>" },
        { "entity definitions", "<!DOCTYPE P [<!ENTITY e \"<PARAM id='drive' value='1'/>\">]><PARAMETERS>&e;</PARAMETERS>" },
    };
    presetFolder().createDirectory();
    proc->setParamValue ("drive", 9.0f);
    const auto before = proc->createFullState();

    // All three cases are written over the same Hostile.xml. After each failed load, the full
    // state and the empty undo history must match what was taken at drive 9.
    for (const auto& [what, text] : files)
    {
        const auto file = presetFolder().getChildFile ("Hostile.xml");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        EXPECT_FALSE (proc->loadUserPreset ("Hostile")) << what;
        EXPECT_TRUE (proc->createFullState().isEquivalentTo (before)) << what;
        EXPECT_FALSE (proc->canUndo()) << what;
    }

    // What we write ourselves (declaration included) still loads.
    ASSERT_TRUE (proc->saveUserPreset ("Own"));
    // Own starts with an XML declaration, so a declaration by itself is not what gets refused.
    // Reloading it returns drive from 2 to 9.
    EXPECT_TRUE (fileText ("Own").startsWith ("<?xml"));
    proc->setParamValue ("drive", 2.0f);
    ASSERT_TRUE (proc->loadUserPreset ("Own"));
    EXPECT_FLOAT_EQ (value ("drive"), 9.0f);
}
