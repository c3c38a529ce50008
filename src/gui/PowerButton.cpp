/*
 * The power switch: pressing it opens an undo transaction on the processor and releasing it
 * commits that transaction, with the button's own press and release handling in between. It paints
 * a rounded pill coloured by the toggle state, with a stroked power icon.
 */
#include "gui/PowerButton.h"

namespace velk::gui
{

PowerButton::PowerButton (VelkExciterAudioProcessor& p) : juce::Button ("Power"), processor (p)
{
    setClickingTogglesState (true);
    // Mouse only: kept focus would let Return switch the power.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void PowerButton::mouseDown (const juce::MouseEvent& e)
{
    processor.beginUndoTransaction ("Toggle Power");
    // Set so that mouseUp commits only a transaction that this button's press opened.
    transactionOpen = true;
    juce::Button::mouseDown (e);
}

void PowerButton::mouseUp (const juce::MouseEvent& e)
{
    // The base class handles the release first, so any change it makes lands inside the open
    // transaction before the commit.
    juce::Button::mouseUp (e);
    if (transactionOpen)
    {
        processor.commitUndoTransactionIfNeeded();
        transactionOpen = false;
    }
}

void PowerButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    const auto base = juce::Colour (on ? 0x3C74D6FF : 0xFF16181C);
    const auto fill = down ? base.brighter (0.12f) : (highlighted ? base.brighter (0.05f) : base);

    const auto bounds = getLocalBounds().toFloat();
    const float radius = 0.32f * bounds.getHeight();
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, radius);
    g.setColour (juce::Colour (on ? 0xB474D6FF : 0x24FFFFFF));
    g.drawRoundedRectangle (bounds.reduced (0.8f), radius, 1.1f);

    // The icon box leaves 5 pixels on each side: a 30 by 24 button gives iw 20, ih 14, centre (15,
    // 12) and r 4.76.
    const float iw = std::max (0.0f, bounds.getWidth() - 10.0f), ih = std::max (0.0f, bounds.getHeight() - 10.0f);
    const juce::Point<float> centre (5.0f + 0.5f * iw, 5.0f + 0.5f * ih);
    const float r = 0.34f * std::min (iw, ih);

    juce::Path icon;
    // Angles run clockwise from twelve o'clock, so the ring stops 0.16 pi short of the top on each
    // side, leaving a gap for the stem.
    icon.addCentredArc (centre.x, centre.y, r, r, 0.0f, 0.16f * juce::MathConstants<float>::pi,
                        1.84f * juce::MathConstants<float>::pi, true);
    icon.startNewSubPath (centre.x, centre.y - r - 0.1f * ih);
    icon.lineTo (centre.x, centre.y - 0.02f * ih);

    g.setColour (juce::Colour (on ? 0xF5DCFFF2 : 0xB4D7DEE6));
    g.strokePath (icon, juce::PathStrokeType (std::max (1.8f, 0.08f * iw), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

} // namespace velk::gui
