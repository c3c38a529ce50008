#include "PluginProcessor.h"

#include "processor/FullStateUndoAction.h"

void VelkExciterAudioProcessor::beginUndoTransaction (const juce::String& transactionName)
{
    undoHistory.begin (transactionName, [this] { return createFullState(); });
}

void VelkExciterAudioProcessor::commitUndoTransactionIfNeeded()
{
    const auto toApply = undoHistory.commit ([this] { return createFullState(); },
                                             [this] (juce::ValueTree before, juce::ValueTree after)
                                             { return new FullStateUndoAction (*this, std::move (before), std::move (after)); });
    if (toApply.isValid())
        applyState (toApply);
}

bool VelkExciterAudioProcessor::canUndo() const { return undoHistory.canUndo(); }
bool VelkExciterAudioProcessor::canRedo() const { return undoHistory.canRedo(); }

void VelkExciterAudioProcessor::performUndo() { applyUndoStep (false); }
void VelkExciterAudioProcessor::performRedo() { applyUndoStep (true); }

void VelkExciterAudioProcessor::applyUndoStep (bool redo)
{
    const auto step = redo ? undoHistory.redo() : undoHistory.undo();
    if (step.state().isValid())
        applyState (step.state());
}

void VelkExciterAudioProcessor::applyState (const juce::ValueTree& state)
{
    const ScopedStateApplication applying (*this);
    restoreFullState (state, true);
}

//==============================================================================
bool VelkExciterAudioProcessor::FullStateUndoAction::perform()
{
    if (firstPerform)
    {
        // The call that records the step: the state is already the after state, unless
        // something moved it on since the commit looked.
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

    processor.undoHistory.setStateToApply (afterState);
    return true;
}

bool VelkExciterAudioProcessor::FullStateUndoAction::undo()
{
    if (! beforeState.isValid())
        return false;

    processor.undoHistory.setStateToApply (beforeState);
    return true;
}
