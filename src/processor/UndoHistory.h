#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <utility>

namespace velk
{

// Owns the undo transaction: the snapshot taken when a gesture begins, whether one is
// open, and the step being undone or redone. Every call may come from any thread (the
// editor's on the message thread, a host restoring its state or a preset on another);
// one lock keeps the history and the transaction consistent.
//
// The lock is never held while a state is applied: applying notifies the host, and a
// host that holds a lock of its own while it calls into the plug-in could otherwise
// deadlock against it. undo and redo therefore hand the state back as a Step, which the
// caller applies; while a Step lives, no transaction can open.
class UndoHistory
{
public:
    explicit UndoHistory (juce::UndoManager& managerToUse) : manager (managerToUse) {}

    // Opens a transaction called `name` with the state makeState() returns; does nothing
    // while one is open or a step is being applied, so the first opener's snapshot and name
    // win and the first commit closes it.
    template <typename MakeState>
    void begin (const juce::String& name, MakeState&& makeState)
    {
        const juce::ScopedLock lock (mutex);
        if (applyingStep || open)
            return;

        manager.beginNewTransaction (name);
        pending = makeState().createCopy();
        open = true;
    }

    // Closes the open transaction. When makeState() now differs from the snapshot, records
    // one step, makeAction (before, after), under the transaction's name. Recording applies
    // nothing: the state is already the after state, and if a host has restored another one
    // or moved a parameter since makeState() looked, that stands.
    template <typename MakeState, typename MakeAction>
    void commit (MakeState&& makeState, MakeAction&& makeAction)
    {
        const juce::ScopedLock lock (mutex);
        if (! open)
            return;

        const auto before = std::exchange (pending, {});
        open = false;
        if (! before.isValid())
            return;

        const auto after = makeState().createCopy();
        if (before == after || before.isEquivalentTo (after))
            return;

        manager.perform (makeAction (before, after));
    }

    // Drops the open transaction and every recorded step.
    void clear();

    bool canUndo() const;
    bool canRedo() const;

    // A step back or forward through the history: the state to apply, if there is one.
    // Transactions stay closed until it is destroyed.
    class Step
    {
    public:
        Step (Step&& other) noexcept;
        ~Step();

        const juce::ValueTree& state() const noexcept { return tree; }

    private:
        friend class UndoHistory;
        Step (UndoHistory* owner, juce::ValueTree stepState) : history (owner), tree (std::move (stepState)) {}

        UndoHistory* history;
        juce::ValueTree tree;
    };

    Step undo();
    Step redo();

    // Called by a recorded step while undo or redo moves through the history: the state
    // the caller is to apply.
    void setStateToApply (const juce::ValueTree& state) { stateToApply = state; }

private:
    Step move (bool forward);

    juce::UndoManager& manager;
    juce::CriticalSection mutex;
    juce::ValueTree pending;
    bool open = false;
    bool applyingStep = false;
    juce::ValueTree stateToApply;
};

} // namespace velk
