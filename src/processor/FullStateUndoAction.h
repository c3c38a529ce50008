#pragma once

#include "PluginProcessor.h"

// One undo step: the whole state before and after a user gesture. Undo and redo apply
// a whole tree, so preset name, modified mark and editor size travel with the values.
// The step only names the tree; the processor applies it once the history lets go of its
// lock.
class VelkExciterAudioProcessor::FullStateUndoAction : public juce::UndoableAction
{
public:
    FullStateUndoAction (VelkExciterAudioProcessor& p, juce::ValueTree before, juce::ValueTree after)
        : processor (p), beforeState (std::move (before)), afterState (std::move (after))
    {
    }

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }

private:
    VelkExciterAudioProcessor& processor;
    juce::ValueTree beforeState;
    juce::ValueTree afterState;
    bool firstPerform = true;
};
