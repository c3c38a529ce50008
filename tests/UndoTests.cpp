/*
 * Tests the processor's undo steps. A begin and commit pair around changes forms one step, and
 * undoing it restores every parameter, the preset name with its modified mark, and the saved
 * editor size. The edit helper wraps one setParamValue in such a pair, as a single gesture would.
 * Plain setParamValue calls outside a transaction, like host automation, mark the preset modified
 * but record nothing.
 */
#include "PresetFixture.h"

using Undo = PresetFixture;

namespace
{
    void edit (VelkExciterAudioProcessor& p, const char* id, float v, const char* name = "Edit Velk")
    {
        p.beginUndoTransaction (name);
        p.setParamValue (id, v);
        p.commitUndoTransactionIfNeeded();
    }
}

TEST_F (Undo, OneGestureIsOneStepThatUndoesAndRedoesTheWholeState)
{
    // Loading the preset is itself a step, so two undos are needed further down to reach the
    // starting state.
    proc->applyFactoryPreset ("Piano Detail");
    proc->savedWindowWidth = 1000.0f;
    edit (*proc, "drive", 20.0f);
    ASSERT_TRUE (proc->canUndo());
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Piano Detail *");

    proc->performUndo();
    EXPECT_NEAR (value ("drive"), 8.5f, 1.0e-3f);
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Piano Detail");
    EXPECT_TRUE (proc->canRedo());
    // Restoring a state leaves a DSP reset pending before any block is processed.
    EXPECT_TRUE (proc->isDspResetPending());

    proc->performRedo();
    EXPECT_NEAR (value ("drive"), 20.0f, 1.0e-3f);
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Piano Detail *");

    // Two undos take us back through the preset to where we began.
    proc->performUndo();
    proc->performUndo();
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Presets");
    // 6 dB is the drive the fixture starts from; the "Presets" name shows that no preset is
    // loaded.
    EXPECT_NEAR (value ("drive"), 6.0f, 1.0e-3f);
    EXPECT_FALSE (proc->canUndo());
}

TEST_F (Undo, NothingChangedMeansNoStep)
{
    proc->beginUndoTransaction ("Edit Velk");
    proc->commitUndoTransactionIfNeeded();
    EXPECT_FALSE (proc->canUndo());

    // Back to the start value, but the preset is now marked modified: that is a change.
    proc->beginUndoTransaction ("Edit Velk");
    proc->setParamValue ("drive", 9.0f);
    proc->setParamValue ("drive", 6.0f);
    proc->commitUndoTransactionIfNeeded();
    EXPECT_TRUE (proc->canUndo());

    proc->commitUndoTransactionIfNeeded(); // nothing open: nothing happens
}

TEST_F (Undo, TheFirstBeginWinsAndUndoDropsAnOpenTransaction)
{
    proc->beginUndoTransaction ("Edit Velk");
    proc->setParamValue ("amount", 50.0f);
    proc->beginUndoTransaction ("Edit Velk Band"); // ignored
    proc->setParamValue ("amount", 60.0f);
    proc->applyFactoryPreset ("Vocal Air");        // joins the open transaction
    proc->commitUndoTransactionIfNeeded();         // already closed by the preset

    // The single step holds both amount edits and the preset load, so one undo returns amount to
    // 25 and empties the history.
    proc->performUndo();
    EXPECT_NEAR (value ("amount"), 25.0f, 1.0e-3f);
    EXPECT_FALSE (proc->canUndo());

    proc->beginUndoTransaction ("Edit Velk");
    proc->setParamValue ("amount", 70.0f);
    proc->performRedo();                            // abandons the open transaction
    proc->commitUndoTransactionIfNeeded();
    // Redo reapplied the Vocal Air step, and the abandoned 70 edit was never recorded, so nothing
    // is left to redo.
    EXPECT_EQ (proc->getCurrentPresetName(), "Vocal Air");
    EXPECT_FALSE (proc->canRedo());
    // Only the preset step exists, so one undo leaves nothing to undo.
    proc->performUndo();
    EXPECT_FALSE (proc->canUndo());
}

TEST_F (Undo, ANewStepAfterUndoDropsTheRedo)
{
    edit (*proc, "width", 2.0f);
    edit (*proc, "width", 3.0f);
    proc->performUndo();
    ASSERT_TRUE (proc->canRedo());
    edit (*proc, "width", 4.0f);
    EXPECT_FALSE (proc->canRedo());
}

TEST_F (Undo, HostAutomationNeverRecordsAStep)
{
    // Ten direct changes, none of them inside a transaction.
    for (int i = 0; i < 10; ++i)
        proc->setParamValue ("frequency", 100.0f * (float) (i + 1));
    EXPECT_FALSE (proc->canUndo());
    EXPECT_EQ (proc->getCurrentPresetDisplayName(), "Presets *");
}

TEST_F (Undo, EditorSizeTravelsWithTheStep)
{
    // The window size fields are not parameters, yet the transaction's step records them.
    proc->beginUndoTransaction ("Edit Velk");
    proc->savedWindowWidth = 640.0f;
    proc->savedWindowHeight = 397.0f;
    proc->savedWindowSizeSet = true;
    proc->commitUndoTransactionIfNeeded();
    ASSERT_TRUE (proc->canUndo());
    proc->performUndo();
    // Undo brings back the unset flag from before the transaction.
    EXPECT_FALSE (proc->savedWindowSizeSet.load());
    proc->performRedo();
    EXPECT_TRUE (proc->savedWindowSizeSet.load());
    EXPECT_EQ (proc->savedWindowWidth.load(), 640.0f);
}
