/*
 * Shows a dial's value as text and turns typed text back into a dial value. The text comes from
 * ValueText by the slider's name, falling back to the slider's own text. Font and border sizes
 * come from the label's size in refreshMetrics, which resized, lookAndFeelChanged and editorShown
 * all rerun so that the inline editor matches the label. textWasEdited clamps the typed value and
 * applies it inside an undo transaction only if it moves the dial. It then rewrites the label in
 * the display format.
 */
#include "gui/SliderValueLabel.h"

#include "gui/ValueText.h"

namespace velk::gui
{

const juce::Colour SliderValueLabel::textColour { 0xE0EFF5FA };
const juce::Colour SliderValueLabel::hiddenTextColour { 0x00EFF5FA };

SliderValueLabel::SliderValueLabel (VelkExciterAudioProcessor& p, juce::Slider& s)
    : juce::Label ({}, {}), processor (p), slider (s)
{
    setJustificationType (juce::Justification::centred);
    // Both a single and a double click open the editor, and losing focus keeps the typed text
    // rather than discarding it.
    setEditable (true, true, false);
    setInterceptsMouseClicks (true, false);

    applyColours (*this);

    refreshMetrics();
    // Without this the label stays blank until the first value change or timer refresh.
    setText (formattedSliderText(), juce::dontSendNotification);
}

void SliderValueLabel::applyColours (juce::Label& label)
{
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xDA0B1016));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0x1EFFFFFF));
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xE40B1016));
    label.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x2CFFFFFF));
    label.setColour (juce::TextEditor::textColourId, juce::Colour (0xECEFF5FA));
    label.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x786ECCFF));
    label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
}

juce::String SliderValueLabel::formattedSliderText() const
{
    const double v = slider.getValue();
    const auto text = ValueText::format (slider.getName(), v);
    // An empty result means the name has no unit format, such as an on/off or choice parameter, or
    // a name the table lacks; the slider's own text is used then.
    return text.isNotEmpty() ? text : slider.getTextFromValue (v);
}

void SliderValueLabel::refreshMetrics()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // For example, a 20 px tall label gets an 11.6 px font; below about 15.5 px the 9 px floor
    // applies.
    fontHeight = std::max (9.0f, 0.58f * h);

    const juce::Font wanted { juce::FontOptions { fontHeight } };
    // The fonts are compared first because setFont repaints and this runs on every resize.
    if (getFont() != wanted)
        setFont (wanted); // repaints

    // For a 100 by 24 label, the top and bottom borders are round(2.88) = 3 and the sides are
    // round(5) = 5.
    setBorderSize (juce::BorderSize<int> (std::max (2, juce::roundToInt (0.12f * h)), std::max (3, juce::roundToInt (0.05f * w)),
                                          std::max (2, juce::roundToInt (0.12f * h)), std::max (3, juce::roundToInt (0.05f * w))));

    if (auto* inlineEditor = getCurrentTextEditor())
        applyEditorFont (*inlineEditor);
}

void SliderValueLabel::applyEditorFont (juce::TextEditor& inlineEditor) const
{
    inlineEditor.applyFontToAllText (juce::Font (juce::FontOptions (fontHeight)));
}

void SliderValueLabel::resized()
{
    if (auto* inlineEditor = getCurrentTextEditor())
        inlineEditor->setBounds (getLocalBounds());
    refreshMetrics();
}

void SliderValueLabel::lookAndFeelChanged()
{
    refreshMetrics();
}

void SliderValueLabel::editorShown (juce::TextEditor* shown)
{
    refreshMetrics();
    if (shown == nullptr)
        return;
    shown->setJustification (juce::Justification::centred);
    shown->setSelectAllWhenFocused (true);
    applyEditorFont (*shown);
}

void SliderValueLabel::textWasEdited()
{
    const auto typed = getText();
    double v = typed.getDoubleValue();
    // The per-unit parser that the panel installs replaces the plain read, so "2.5 kHz" becomes
    // 2500 rather than 2.5.
    if (slider.valueFromTextFunction)
        v = slider.valueFromTextFunction (typed);

    v = juce::jlimit (slider.getMinimum(), slider.getMaximum(), v);

    // With an interval of 0.01 the threshold is 0.0025, so retyping the current value adds no
    // empty undo step; with an interval of 0 the 1e-9 floor applies.
    const double threshold = std::max (0.25 * slider.getInterval(), 1.0e-9);
    if (std::abs (v - slider.getValue()) > threshold)
    {
        processor.beginUndoTransaction ("Edit Velk Value");
        slider.setValue (v, juce::sendNotificationSync);
        processor.commitUndoTransactionIfNeeded();
    }

    // The text is always rewritten, so a clamped or unchanged entry shows the dial's actual value
    // in its display format.
    setText (formattedSliderText(), juce::dontSendNotification);
}

} // namespace velk::gui
