/*
 * Draws the plugin's rotary dials and their value boxes: a dark ring and shaded knob, a tick
 * scale, a value arc, a pointer and a centre dot, all sized from the smaller side of the drawing
 * area. getSliderLayout gives the dial the upper part of the component and puts a centred text box
 * along the bottom, which createSliderTextBox makes editable and colours. Whether the value arc is
 * drawn depends on a powered flag that components carry as a property.
 */
#include "gui/DialLookAndFeel.h"

#include "gui/SliderValueLabel.h"

namespace velk::gui
{
    const juce::Identifier poweredProperty ("velkPowered");

    // A component that never had the property set reads as powered, so only one explicitly marked
    // false draws unlit.
    bool isPowered (const juce::Component& component)
    {
        return (bool) component.getProperties().getWithDefault (poweredProperty, true);
    }
}

namespace
{
    // Curved joins and rounded caps give the arcs round ends.
    juce::PathStrokeType roundStroke (float thickness)
    {
        return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }
}

juce::Slider::SliderLayout DialLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int w = slider.getWidth(), h = slider.getHeight();
    // Text box height is 18 % of the slider's height, at least 20 px; a height of 150 gives 27.
    const int th = std::max (20, juce::roundToInt (0.18f * (float) h));
    // Text box width is 74 % of the slider's width, at least 64 px; a width of 120 gives 89.
    const int tb = std::max (64, std::min (std::max (64, w), juce::roundToInt (0.74f * (float) w)));

    juce::Slider::SliderLayout layout;
    layout.textBoxBounds = { w / 2 - tb / 2, h - th, tb, th };
    // The dial gets what lies above the text box, less a gap of 3 % of the height, never below
    // zero.
    layout.sliderBounds = { 0, 0, w, std::max (0, h - th - juce::roundToInt (0.03f * (float) h)) };
    return layout;
}

void DialLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    const bool powered = velk::gui::isPowered (slider);
    // Every size below follows S, the smaller side, so the dial stays round in a non-square area.
    const float S = (float) std::min (width, height);
    const auto area = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height);
    const auto square = juce::Rectangle<float> (S, S).withCentre (area.getCentre());
    const auto centre = square.getCentre();

    const auto ring = square.reduced (0.1f * S);
    g.setColour (juce::Colour (0xFF080A0D));
    g.fillEllipse (ring);
    g.setColour (juce::Colour (0xFF313B47));
    g.drawEllipse (ring, std::max (1.0f, 0.01f * S));

    const auto knob = square.reduced (0.22f * S);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF283039), knob.getTopLeft(),
                                             juce::Colour (0xFF0E1218), knob.getBottomRight(), false));
    g.fillEllipse (knob);

    const auto highlight = knob.reduced (0.16f * knob.getWidth());
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x16FFFFFF), highlight.getCentreX(), highlight.getY(),
                                             juce::Colour (0x00000000), highlight.getCentreX(), highlight.getBottom(), false));
    g.fillEllipse (highlight);

    const auto arcBox = ring.reduced (0.05f * S);
    const float r = 0.5f * arcBox.getWidth();
    // The value's angle, interpolated along the sweep; a sliderPos of 0.5 lands midway between
    // start and end.
    const float toAngle = startAngle + sliderPos * (endAngle - startAngle);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, r, r, 0.0f, startAngle, endAngle, true);
    g.setColour (juce::Colour (0xFF222930));
    g.strokePath (track, roundStroke (trackThickness));

    // Eleven ticks at tenths of the sweep; i = 0, 5 and 10 are the major ones.
    for (int i = 0; i <= 10; ++i)
    {
        const bool major = i % 5 == 0;
        // Rotary angles count clockwise from twelve o'clock, while cos and sin count from three,
        // hence the quarter turn back.
        const float theta = startAngle + (float) i / 10.0f * (endAngle - startAngle) - juce::MathConstants<float>::halfPi;
        const juce::Point<float> u (std::cos (theta), std::sin (theta));
        const float inner = r + 0.06f * S;
        const float length = major ? majorTickLength : minorTickLength;
        g.setColour (juce::Colour (major ? 0xA8C8C8C8 : 0x88C8C8C8));
        g.drawLine ({ centre + u * inner, centre + u * (inner + length) }, major ? majorTickThickness : minorTickThickness);
    }

    // Unpowered dials keep the track and ticks but drop the value arc; the pointer still shows the
    // value.
    if (powered)
    {
        // Drawn three times over the same path: a wide faint glow, a solid line, then a gradient
        // slightly wider than the track.
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, r, r, 0.0f, startAngle, toAngle, true);
        g.setColour (juce::Colour (0x264EFFFF));
        g.strokePath (value, roundStroke (glowThickness));
        g.setColour (juce::Colour (0xD274EAFF));
        g.strokePath (value, roundStroke (valueThickness));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xD274D6FF), arcBox.getTopLeft(),
                                                 juce::Colour (0xD21164C8), arcBox.getBottomRight(), false));
        g.strokePath (value, roundStroke (trackThickness + 0.5f));
    }

    const float pw = std::max (2.0f, 0.026f * S), pl = 0.27f * S;
    juce::Path pointer;
    pointer.addRoundedRectangle (-0.5f * pw, -pl, pw, pl, 0.45f * pw);
    // The pointer is built pointing straight up from the origin, so rotating it by toAngle and
    // moving it to the centre aims it at the value.
    pointer.applyTransform (juce::AffineTransform::rotation (toAngle).translated (centre));
    g.setColour (pointerColour);
    g.fillPath (pointer);

    const float dot = std::max (8.0f, 0.07f * S);
    g.setColour (juce::Colour (0xFF06080A));
    g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (centre));

    g.setColour (juce::Colour (0x1AFFFFFF));
    g.drawEllipse (knob.reduced (1.5f), 1.0f);
}

juce::Font DialLookAndFeel::getLabelFont (juce::Label&)
{
    return juce::Font (juce::FontOptions (labelFontHeight));
}

juce::Label* DialLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    label->setJustificationType (juce::Justification::centred);
    // A single or double click opens the box for typing, and losing focus keeps what was typed.
    label->setEditable (true, true, false);
    velk::gui::SliderValueLabel::applyColours (*label);
    return label;
}
