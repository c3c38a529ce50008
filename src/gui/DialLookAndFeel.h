#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary dials of the main panel: a dark ring with ticks, a lit value arc and a
// pointer. A dial whose "velkPowered" property is false loses its value arc.
class DialLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DialLookAndFeel() = default;

    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Font getLabelFont (juce::Label& label) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    juce::Colour pointerColour { 0xDCDFE5EE };
    float trackThickness = 3.4f;
    float glowThickness = 10.0f;
    float valueThickness = 6.0f;
    float majorTickThickness = 1.2f;
    float minorTickThickness = 1.0f;
    float majorTickLength = 6.0f;
    float minorTickLength = 3.5f;
    float labelFontHeight = 13.0f;
};

namespace velk::gui
{
    // Whether a control should draw its powered look; controls without the property are.
    bool isPowered (const juce::Component& component);
    extern const juce::Identifier poweredProperty;
}
