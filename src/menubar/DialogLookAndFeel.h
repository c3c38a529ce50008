/*
 * Declares a LookAndFeel_V4 subclass for alert windows. The constructor sets the colours, and the
 * overrides supply the fonts, the button plate and the painting of the whole alert box, which
 * includes placing its buttons.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset dialogs: dark alert windows with two centred buttons.
class DialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DialogLookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
};
