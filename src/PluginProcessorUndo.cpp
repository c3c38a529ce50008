/*
 * Links the processor to an undo history that keeps whole-state snapshots. A transaction is opened
 * with a snapshot factory, and committing takes another snapshot and pairs the two in a
 * FullStateUndoAction. Undo and redo take a step from the history and restore its state, if valid,
 * inside a ScopedStateApplication. The action never restores anything itself: it only hands the
 * before or after tree to the history through setStateToApply.
 */
#include "PluginProcessor.h"

#include "processor/FullStateUndoAction.h"

void VelkExciterAudioProcessor::beginUndoTransaction (const juce::String& transactionName)
{
    // A factory is passed rather than a snapshot, so undoHistory decides whether and when the
    // state is captured.
    undoHistory.begin (transactionName, [this] { return createFullState(); });
}

void VelkExciterAudioProcessor::commitUndoTransactionIfNeeded()
{
    undoHistory.commit ([this] { return createFullState(); },
                        [this] (juce::ValueTree before, juce::ValueTree after)
                        { return new FullStateUndoAction (*this, std::move (before), std::move (after)); });
}

bool VelkExciterAudioProcessor::canUndo() const { return undoHistory.canUndo(); }
bool VelkExciterAudioProcessor::canRedo() const { return undoHistory.canRedo(); }

void VelkExciterAudioProcessor::performUndo() { applyUndoStep (false); }
void VelkExciterAudioProcessor::performRedo() { applyUndoStep (true); }

void VelkExciterAudioProcessor::applyUndoStep (bool redo)
{
    const auto step = redo ? undoHistory.redo() : undoHistory.undo();
    // An invalid tree leaves the processor's state untouched.
    if (step.state().isValid())
        applyState (step.state());
}

void VelkExciterAudioProcessor::applyState (const juce::ValueTree& state)
{
    // The guard lasts until restoreFullState returns, so the whole restore runs inside it.
    const ScopedStateApplication applying (*this);
    restoreFullState (state, true);
}

//==============================================================================
bool VelkExciterAudioProcessor::FullStateUndoAction::perform()
{
    // An invalid after state reports failure and names nothing to apply.
    if (! afterState.isValid())
        return false;

    // The call that records the step changes nothing: the state is the after state, or a
    // host has moved it on since, and a host's restore or automation must stand.
    if (std::exchange (firstPerform, false))
        return true;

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
