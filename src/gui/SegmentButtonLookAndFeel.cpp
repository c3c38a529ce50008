/*
 * Draws the oversampling segment buttons. The background takes one of three looks, chosen first by
 * the powered state and then by the toggle state. The label's size follows the button height, and
 * the label dims when the plugin is off. Both parts read isPowered, so a change of power shows
 * only once the panel repaints the button.
 */
#include "gui/SegmentButtonLookAndFeel.h"

#include "gui/DialLookAndFeel.h"

namespace velk::gui
{

void SegmentButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool highlighted, bool down)
{
    const bool powered = isPowered (button);
    const bool selected = button.getToggleState();

    juce::Colour fill, outline;
    // When the plugin is off, this look wins over selection and hover, so the active segment is
    // not lit either.
    if (! powered)
    {
        fill = juce::Colour (0xFF0F1318);
        outline = juce::Colour (0x0AFFFFFF);
    }
    else if (selected)
    {
        fill = juce::Colour (0x3C74D6FF);
        outline = juce::Colour (0xD274D6FF);
    }
    else
    {
        // Hover and press change only the fill of an unselected segment; a selected one ignores
        // them.
        fill = juce::Colour (down ? 0xFF182634 : (highlighted ? 0xFF161F2A : 0xFF121922));
        outline = juce::Colour (0x1EFFFFFF);
    }

    const auto bounds = button.getLocalBounds().toFloat();
    // The corner radius scales with the height: a 24 px button gets 6.72 px corners.
    const float radius = 0.28f * bounds.getHeight();
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, radius);
    g.setColour (outline);
    // The outline is inset by 0.8 px, which is more than half its 1.1 px stroke, so the stroke
    // stays inside the bounds and is not clipped at the edge.
    g.drawRoundedRectangle (bounds.reduced (0.8f), radius, 1.1f);
}

juce::Font SegmentButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The text is bold at half the button height, so a 24 px button gets 12 px text;
    // drawButtonText uses this too.
    return juce::Font (juce::FontOptions (0.5f * (float) buttonHeight, juce::Font::bold));
}

void SegmentButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (juce::Colour (isPowered (button) ? 0xE0EEF5FA : 0x48A0AAB4));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}

} // namespace velk::gui
