#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::gui
{

// The value under a dial, in the dial's unit; click it to type a value. A typed value
// that changes the dial is one undo step.
class SliderValueLabel : public juce::Label
{
public:
    SliderValueLabel (VelkExciterAudioProcessor& processor, juce::Slider& slider);

    juce::String formattedSliderText() const;
    void refreshMetrics();

    void resized() override;
    void lookAndFeelChanged() override;
    void editorShown (juce::TextEditor* shown) override;
    void textWasEdited() override;

    float getFontHeight() const noexcept { return fontHeight; }

    // The colours of a value label and of its inline editor; the dial text box uses them too.
    static void applyColours (juce::Label& label);

    static const juce::Colour textColour;
    static const juce::Colour hiddenTextColour;

private:
    void applyEditorFont (juce::TextEditor& inlineEditor) const;

    VelkExciterAudioProcessor& processor;
    juce::Slider& slider;
    float fontHeight = 13.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderValueLabel)
};

} // namespace velk::gui
