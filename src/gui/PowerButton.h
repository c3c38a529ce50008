#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::gui
{

// The on/off switch. A press and its release are one undo transaction, so toggling
// power is one undo step.
class PowerButton : public juce::Button
{
public:
    explicit PowerButton (VelkExciterAudioProcessor& processor);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    VelkExciterAudioProcessor& processor;
    bool transactionOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerButton)
};

} // namespace velk::gui
