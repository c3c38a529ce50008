#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::gui
{

// The four oversampling buttons: a segmented row whose lit segment is the active choice.
class SegmentButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};

} // namespace velk::gui
