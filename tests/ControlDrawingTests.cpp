/*
 * Paints the dial, segment button and power button look-and-feels into offscreen images and checks
 * single pixels, so each test ties a drawing state (power, selection or value) to a colour at a
 * known spot. Dial keeps a rotary slider together with its own DialLookAndFeel, so a test can read
 * both the layout and the painted arc of one control.
 */
#include "GuiHelpers.h"
#include "PresetFixture.h"
#include "gui/DialLookAndFeel.h"
#include "gui/PowerButton.h"
#include "gui/SegmentButtonLookAndFeel.h"

#include <cmath>

namespace
{
    struct Dial
    {
        // The caller fixes the slider value and the powered flag here. They are not changed
        // afterwards, so each Dial is one frozen drawing state.
        Dial (float position, bool powered)
        {
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setRange (0.0, 1.0);
            slider.setValue (position);
            slider.setLookAndFeel (&lnf);
            // The powered flag is a component property rather than a slider state, and
            // ValueArcOnlyWhenPowered shows the drawing changes with it.
            slider.getProperties().set (velk::gui::poweredProperty, powered);
            // This 147 square is the dial size MainPanel checks at the panel's default size, and
            // the layout test expects its top 117 rows for the rotary part.
            slider.setSize (147, 147);
        }
        // Clears the slider's look-and-feel before the members are destroyed.
        ~Dial() { slider.setLookAndFeel (nullptr); }

        // The pixel on the arc radius at a JUCE angle (0 at twelve o'clock, clockwise).
        juce::Colour pixelOnArc (const juce::Image& image, float angle) const
        {
            // The centre is the middle of the 147 x 117 slider bounds, and r is 0.35 of their
            // height, 40.95 px. At angle 2π the point is (73.5, 17.55), read as pixel (74, 18).
            const float S = 117.0f, r = 0.35f * S;
            const juce::Point<float> centre (73.5f, 58.5f);
            const auto p = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * r;
            return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
        }

        DialLookAndFeel lnf;
        juce::Slider slider;
    };

    // Blue must beat red by more than 60, which separates the value arc from other pixels whatever
    // its exact shade.
    bool isBluish (juce::Colour c) { return c.getBlue() > c.getRed() + 60; }
}

TEST (DialDrawing, LayoutLeavesTheBottomBandForTheValueLabel)
{
    Dial dial (0.5f, true);
    const auto layout = dial.lnf.getSliderLayout (dial.slider);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 147, 117));
    EXPECT_EQ (layout.textBoxBounds.getHeight(), 26);
    EXPECT_EQ (layout.textBoxBounds.getBottom(), 147);
}

TEST (DialDrawing, ValueArcOnlyWhenPowered)
{
    const float pi = juce::MathConstants<float>::pi;
    // The same full-scale value with power on and off isolates the powered property, and half is
    // the mid-value case.
    Dial on (1.0f, true), off (1.0f, false), half (0.5f, true);
    const auto onImage = gui_test::paintToImage (on.slider);
    const auto offImage = gui_test::paintToImage (off.slider);
    const auto halfImage = gui_test::paintToImage (half.slider);

    // At full scale the arc covers the whole track, including near its start and end.
    for (float angle : { 1.25f * pi, 2.0f * pi, 2.75f * pi })
    {
        // The angle is streamed so that a failure names which point of the track was wrong.
        EXPECT_TRUE (isBluish (on.pixelOnArc (onImage, angle))) << angle;
        EXPECT_FALSE (isBluish (off.pixelOnArc (offImage, angle))) << angle;
    }
    // Half way: lit before twelve o'clock, dark after it.
    EXPECT_TRUE (isBluish (half.pixelOnArc (halfImage, 1.6f * pi)));
    // 2.5π is three o'clock, past the midpoint where the half-scale arc ends.
    EXPECT_FALSE (isBluish (half.pixelOnArc (halfImage, 2.5f * pi)));
}

TEST (SegmentButtonDrawing, FillFollowsPowerAndSelection)
{
    velk::gui::SegmentButtonLookAndFeel lnf;
    juce::TextButton button ("4x");
    button.setLookAndFeel (&lnf);
    button.setSize (64, 25);

    // Sets both states and paints afresh, so each call reads the fill for exactly that combination
    // at pixel (8, 12).
    auto fillAt = [&] (bool powered, bool selected)
    {
        button.getProperties().set (velk::gui::poweredProperty, powered);
        button.setToggleState (selected, juce::dontSendNotification);
        return gui_test::paintToImage (button).getPixelAt (8, 12);
    };

    // Unpowered, the fill is identical whether or not the segment is selected.
    EXPECT_EQ (fillAt (false, true), juce::Colour (0xFF0F1318));
    EXPECT_EQ (fillAt (false, false), juce::Colour (0xFF0F1318));
    EXPECT_EQ (fillAt (true, false), juce::Colour (0xFF121922));
    const auto selected = fillAt (true, true); // translucent blue over nothing
    // paintToImage starts from a transparent image, so the alpha read here is the fill's own.
    EXPECT_EQ (selected.getAlpha(), 0x3C);
    // The alpha is raised to full so the hue test judges the colour alone.
    EXPECT_TRUE (isBluish (selected.withAlpha (1.0f)));
    button.setLookAndFeel (nullptr);
}

// PresetFixture supplies the processor that PowerButton is built on.
class PowerButtonDrawing : public PresetFixture {};

TEST_F (PowerButtonDrawing, OnIsBlueOffIsDark)
{
    velk::gui::PowerButton button (*proc);
    button.setSize (56, 56);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = gui_test::paintToImage (button).getPixelAt (10, 45);
    button.setToggleState (false, juce::dontSendNotification);
    const auto off = gui_test::paintToImage (button).getPixelAt (10, 45);
    EXPECT_EQ (on.getAlpha(), 0x3C);
    EXPECT_EQ (off, juce::Colour (0xFF16181C));
}
