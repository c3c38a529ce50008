/*
 * Checks the processor's host state blob: a round trip through getStateInformation and
 * setStateInformation gives back parameters, preset info and saved editor size byte for byte, the
 * blob is a four-byte magic, a little-endian length, one line of XML and a trailing zero, and
 * damaged or hostile blobs leave the processor, its undo history and its pending reset untouched.
 * Other tests feed hand-written XML to show that missing, empty or non-finite values fall back to
 * defaults and that a restore does not mark the preset modified.
 */
#include "PresetFixture.h"

namespace
{
    // Tests compare these blocks with whole-block equality, so any change in what is written, even
    // whitespace or property order, shows as a mismatch.
    juce::MemoryBlock blobOf (VelkExciterAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Wraps hand-written XML in JUCE's binary XML layout, so a test can exercise the tree-reading
    // rules without touching the header checks.
    juce::MemoryBlock blobFromXml (const juce::String& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
        return block;
    }
}

using HostState = PresetFixture;

TEST_F (HostState, RoundTripRestoresParametersPresetInfoAndEditorSize)
{
    proc->setParamValue ("frequency", 1234.0f);
    proc->setParamValue ("oversampling", 3.0f);
    proc->setParamValue ("power", 0.0f);
    proc->setParamValue ("output", -3.5f);
    // A factory preset flagged as modified, so the restored display name must carry the " *"
    // suffix.
    proc->setCurrentPresetInfo ("Vocal Air", false, true);
    proc->savedWindowWidth = 900.0f;
    proc->savedWindowHeight = 559.0f;
    proc->savedWindowSizeSet = true;
    const auto blob = blobOf (*proc);

    // A separate processor proves the values come from the blob and not from state left in the
    // original object.
    VelkExciterAudioProcessor fresh;
    fresh.setStateInformation (blob.getData(), (int) blob.getSize());
    for (auto* param : proc->getParameters())
        EXPECT_FLOAT_EQ (fresh.getParameters()[param->getParameterIndex()]->getValue(), param->getValue());
    EXPECT_EQ (fresh.getCurrentPresetName(), "Vocal Air");
    EXPECT_FALSE (fresh.isCurrentPresetUser());
    EXPECT_EQ (fresh.getCurrentPresetDisplayName(), "Vocal Air *");
    EXPECT_TRUE (fresh.savedWindowSizeSet.load());
    EXPECT_EQ (fresh.savedWindowWidth.load(), 900.0f);
    EXPECT_EQ (fresh.savedWindowHeight.load(), 559.0f);
    // Restoring asks for a DSP reset, and no block has run yet to carry it out, so it stays
    // pending.
    EXPECT_TRUE (fresh.isDspResetPending());

    // Written again, the restored state gives the very same bytes.
    EXPECT_EQ (blobOf (fresh), blob);
}

TEST_F (HostState, BlobIsMagicLengthSingleLineXmlAndATrailingZero)
{
    const auto blob = blobOf (*proc);
    const auto* bytes = static_cast<const char*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The length counts only the XML text: total size less 4 magic bytes, 4 length bytes and the
    // trailing zero, so a 100-byte blob holds 91.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // The text starts after the 8-byte header and ends at the trailing zero.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // A fresh processor's defaults: the name "Presets" stands for no preset, the 1220 by 772
    // window is not yet set, and frequency sits at 5000.
    for (auto* prop : { "uiCurrentPresetName=\"Presets\"", "uiCurrentPresetIsUser=\"0\"", "uiCurrentPresetModified=\"0\"",
                        "uiSavedWindowWidth=\"1220.0\"", "uiSavedWindowHeight=\"772.0\"", "uiSavedWindowSizeSet=\"0\"",
                        "<PARAM id=\"frequency\" value=\"5000.0\"/>" })
        EXPECT_TRUE (text.contains (prop)) << prop << "\n" << text;
}

TEST_F (HostState, DamagedBlobsChangeNothingNotEvenTheUndoHistory)
{
    // One undo step must exist first, so a damaged blob that cleared the history would show
    // through canUndo.
    proc->beginUndoTransaction ("Edit Velk");
    proc->setParamValue ("drive", 11.0f);
    proc->commitUndoTransactionIfNeeded();
    ASSERT_TRUE (proc->canUndo());

    const auto good = blobOf (*proc);
    const auto* g = static_cast<const char*> (good.getData());

    auto withBytes = [] (const char* data, size_t size) { return juce::MemoryBlock (data, size); };
    auto rawBlob = [] (const char* text)
    {
        juce::MemoryBlock b;
        b.append ("VC2!", 4);
        const auto n = juce::ByteOrder::swapIfBigEndian ((juce::uint32) std::strlen (text));
        b.append (&n, 4);
        b.append (text, std::strlen (text) + 1);
        return b;
    };
    // Copies of a good blob with one field spoiled, so each case fails on a single check.
    auto zeroLength = good;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    // Each case fails at a different stage: size, magic, length field, truncation, parsing, or a
    // parser hazard caught before it is reached.
    const std::pair<const char*, juce::MemoryBlock> damaged[] = {
        { "empty", {} },
        { "header only", withBytes (g, 8) },
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "truncated", withBytes (g, good.getSize() / 2) },
        { "not xml", rawBlob ("hello world") },
        { "unclosed element", rawBlob ("<PARAMETERS><PARAM id=\"drive\" value=\"1\">") },
        // JUCE's parser loops forever on these two, or expands entities without limit.
        { "instruction then text", rawBlob ("<PARAMETERS><PARAM id=\"drive\" value=\"1\"/><?x?>t</PARAMETERS>") },
        { "bytes that are not UTF-8", rawBlob ("<PARAMETERS uiCurrentPresetName=\"\xff\"/>") },
        { "entity definitions", rawBlob ("<!DOCTYPE P [<!ENTITY e \"<PARAM id='drive' value='1'/>\">]><PARAMETERS>&e;</PARAMETERS>") },
    };

    // Make the processor differ from the blob, so an applied blob would show.
    proc->setParamValue ("drive", 3.0f);
    proc->setCurrentPresetInfo ("Mine", true, true);
    const auto before = blobOf (*proc);

    for (const auto& [what, blob] : damaged)
    {
        proc->setStateInformation (blob.getData(), (int) blob.getSize());
        // Comparing whole blobs covers parameters, preset info and window size at once, and no
        // pending reset shows nothing reached the DSP.
        EXPECT_EQ (blobOf (*proc), before) << what;
        EXPECT_TRUE (proc->canUndo()) << what;
        EXPECT_FALSE (proc->isDspResetPending()) << what;
    }
    // A null pointer with a nonzero size must be ignored as well.
    proc->setStateInformation (nullptr, 100);
    EXPECT_EQ (blobOf (*proc), before);

    // A sound blob is applied and empties the history.
    proc->setStateInformation (good.getData(), (int) good.getSize());
    // The good blob was taken at drive 11, before it was moved to 3.
    EXPECT_FLOAT_EQ (value ("drive"), 11.0f);
    EXPECT_FALSE (proc->canUndo());
    EXPECT_FALSE (proc->canRedo());
}

TEST_F (HostState, MissingOrEmptyPropertiesFallBackToDefaults)
{
    proc->setCurrentPresetInfo ("Old", true, true);
    proc->savedWindowSizeSet = true;

    // An older or foreign tree: no ui properties, one parameter missing, one unknown.
    const auto blob = blobFromXml ("<PARAMETERS><PARAM id=\"drive\" value=\"20\"/><PARAM id=\"bogus\" value=\"1\"/>"
                                   "<PARAM id=\"frequency\" value=\"700\"/></PARAMETERS>");
    proc->setParamValue ("mix", 10.0f);
    proc->setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (value ("drive"), 20.0f);
    EXPECT_FLOAT_EQ (value ("frequency"), 700.0f);
    EXPECT_FLOAT_EQ (value ("mix"), 100.0f); // not in the tree: back to its default
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Presets");
    EXPECT_FALSE (proc->isCurrentPresetUser());
    EXPECT_FALSE (proc->savedWindowSizeSet.load());

    // An empty name reads as no preset, while the user flag beside it is still taken.
    const auto emptyName = blobFromXml ("<PARAMETERS uiCurrentPresetName=\"\" uiCurrentPresetIsUser=\"1\"/>");
    proc->setStateInformation (emptyName.getData(), (int) emptyName.getSize());
    EXPECT_EQ (proc->getCurrentPresetName(), "Presets");
    EXPECT_TRUE (proc->isCurrentPresetUser());
}

TEST_F (HostState, ChangesWhileRestoringDoNotMarkThePresetModified)
{
    struct ChangeDuringRestore : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { ++calls; }
        int calls = 0;
    } spy;
    // The spy shows the restore really pushed values through the parameters, so the unchanged name
    // below is not because nothing was set.
    proc->parameters.addParameterListener ("drive", &spy);

    proc->applyFactoryPreset ("Drum Snap");
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Drum Snap");
    proc->setStateInformation (blobOf (*proc).getData(), (int) blobOf (*proc).getSize());
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Drum Snap");
    EXPECT_GT (spy.calls, 0);

    // Once restoring is over, an ordinary edit does mark the preset modified.
    proc->setParamValue ("drive", 1.0f);
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Drum Snap *");
    proc->parameters.removeParameterListener ("drive", &spy);
}

TEST_F (HostState, EmptyPresetNameMeansNoPreset)
{
    proc->setCurrentPresetInfo ("", true, false);
    EXPECT_EQ (proc->getCurrentPresetName(), "Presets");
    EXPECT_TRUE (proc->isCurrentPresetUser());

    // Even with no preset, an edit adds the modified suffix to the placeholder name.
    proc->setParamValue ("width", 2.0f);
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Presets *");
}

TEST_F (HostState, NonFiniteValuesInABlobNeverReachTheParameters)
{
    const auto blob = blobFromXml ("<PARAMETERS><PARAM id=\"frequency\" value=\"nan\"/><PARAM id=\"drive\" value=\"inf\"/>"
                                   "<PARAM id=\"output\" value=\"-inf\"/><PARAM id=\"width\" value=\"3\"/></PARAMETERS>");
    proc->setStateInformation (blob.getData(), (int) blob.getSize());
    for (auto* id : { "frequency", "drive", "output", "width" })
        EXPECT_TRUE (std::isfinite (value (id))) << id;
    EXPECT_FLOAT_EQ (value ("frequency"), 5000.0f); // damaged values fall back to the default
    // A finite value is applied as written, while the non-finite frequency fell back to its
    // default.
    EXPECT_FLOAT_EQ (value ("width"), 3.0f);
}
