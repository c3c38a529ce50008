/*
 * Implements the locked parts of the undo history: clearing, the queries, and the move that hands
 * a state out as a Step. Destroying that Step reopens transactions.
 */
#include "processor/UndoHistory.h"

namespace velk
{

void UndoHistory::clear()
{
    const juce::ScopedLock lock (mutex);
    pending = {};
    open = false;
    manager.clearUndoHistory();
}

bool UndoHistory::canUndo() const
{
    const juce::ScopedLock lock (mutex);
    return manager.canUndo();
}

bool UndoHistory::canRedo() const
{
    const juce::ScopedLock lock (mutex);
    return manager.canRedo();
}

UndoHistory::Step UndoHistory::undo() { return move (false); }
UndoHistory::Step UndoHistory::redo() { return move (true); }

UndoHistory::Step UndoHistory::move (bool forward)
{
    const juce::ScopedLock lock (mutex);
    // While an earlier Step lives, this returns an ownerless Step whose destructor does nothing.
    if (applyingStep || ! (forward ? manager.canRedo() : manager.canUndo()))
        return { nullptr, {} };

    // Whatever gesture was still open is abandoned, not recorded.
    pending = {};
    open = false;

    // Emptied first, so it holds only what the performed action sets through setStateToApply.
    stateToApply = {};
    if (forward)
        manager.redo();
    else
        manager.undo();

    applyingStep = true;
    return { this, std::exchange (stateToApply, {}) };
}

UndoHistory::Step::Step (Step&& other) noexcept
    : history (std::exchange (other.history, nullptr)), tree (std::move (other.tree))
{
}

UndoHistory::Step::~Step()
{
    if (history != nullptr)
    {
        const juce::ScopedLock lock (history->mutex);
        history->applyingStep = false;
    }
}

} // namespace velk
