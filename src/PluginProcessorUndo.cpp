#include "PluginProcessor.h"

#include "processor/FullStateUndoAction.h"

void VelkExciterAudioProcessor::beginUndoTransaction (const juce::String& transactionName)
{
    if (undoRedoInProgress.load() || undoTransactionOpen)
        return;

    undoManager.beginNewTransaction (transactionName);
    pendingUndoState = createFullState().createCopy();
    undoTransactionOpen = true;
}

void VelkExciterAudioProcessor::commitUndoTransactionIfNeeded()
{
    if (! undoTransactionOpen)
        return;

    const auto before = pendingUndoState.createCopy();
    pendingUndoState = {};
    undoTransactionOpen = false;

    if (! before.isValid())
        return;

    const auto after = createFullState().createCopy();
    if (before == after || before.isEquivalentTo (after))
        return;

    undoManager.perform (new FullStateUndoAction (*this, before.createCopy(), after.createCopy()));
}

bool VelkExciterAudioProcessor::canUndo() const { return undoManager.canUndo(); }
bool VelkExciterAudioProcessor::canRedo() const { return undoManager.canRedo(); }

void VelkExciterAudioProcessor::performUndo() { applyUndoStep (false); }
void VelkExciterAudioProcessor::performRedo() { applyUndoStep (true); }

void VelkExciterAudioProcessor::applyUndoStep (bool redo)
{
    if (! (redo ? undoManager.canRedo() : undoManager.canUndo()) || undoRedoInProgress.exchange (true))
        return;

    // Whatever gesture was still open is abandoned, not recorded.
    pendingUndoState = {};
    undoTransactionOpen = false;

    restoringState.store (true);
    if (redo)
        undoManager.redo();
    else
        undoManager.undo();
    restoringState.store (false);

    undoRedoInProgress.store (false);
}

//==============================================================================
bool VelkExciterAudioProcessor::FullStateUndoAction::perform()
{
    if (firstPerform)
    {
        firstPerform = false;
        if (afterState.isValid())
        {
            const auto current = processor.createFullState();
            if (current == afterState || current.isEquivalentTo (afterState))
                return true;
        }
    }

    if (! afterState.isValid())
        return false;

    apply (afterState);
    return true;
}

bool VelkExciterAudioProcessor::FullStateUndoAction::undo()
{
    if (! beforeState.isValid())
        return false;

    apply (beforeState);
    return true;
}

void VelkExciterAudioProcessor::FullStateUndoAction::apply (const juce::ValueTree& state)
{
    const bool wasRestoring = processor.restoringState.exchange (true);
    processor.restoreFullState (state, true);
    processor.restoringState.store (wasRestoring);
}
