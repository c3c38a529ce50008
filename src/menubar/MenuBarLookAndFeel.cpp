/*
 * Draws the menu bar's pop-up menus. Each menu has a dark gradient background with two outlines,
 * bold upper-case section headers, and rows of a fixed height. A highlighted row gets a
 * translucent fill and white text, and a ticked row is set in bold. The "Make Default" entry gets
 * a drawn check box, and a submenu gets a chevron. Font sizes and the row height are read from the
 * public fields on every call, so values set before a menu opens take effect for that menu.
 */
#include "menubar/MenuBarLookAndFeel.h"

#include <algorithm>

void MenuBarLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The body is inset 1 px on each side; max(0, ...) keeps the size non-negative for a menu
    // under 2 px wide. The gradient runs from top to bottom, and the corner radius is 0, so the
    // fill is a plain rectangle.
    const juce::Rectangle<float> body (1.0f, 1.0f, (float) std::max (0, width - 2), (float) std::max (0, height - 2));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF101112), 0.0f, 0.0f,
                                             juce::Colour (0xFF0F1011), 0.0f, (float) height, false));
    g.fillRoundedRectangle (body, 0.0f);

    g.setColour (juce::Colour (0xFF384452));
    g.drawRect (body, 1.0f);

    g.setColour (juce::Colour (0xB44E4F51));
    // A second, translucent outline inside the first, starting 3 px in from the top-left corner.
    g.drawRect (juce::Rectangle<float> (3.0f, 3.0f, (float) std::max (0, width - 4), (float) std::max (0, height - 4)), 1.0f);
}

juce::Font MenuBarLookAndFeel::getPopupMenuFont()
{
    return juce::Font { juce::FontOptions (menuItemFontHeight) };
}

void MenuBarLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    // Only the width from the base class is kept.
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // The menu bar sizes items from its own height, so the caller's standard height
    // (and JUCE's font-based guess) must not leak into the rows.
    idealHeight = isSeparator ? 6 : menuItemHeight;
}

void MenuBarLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& name)
{
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font { juce::FontOptions (menuHeaderFontHeight, juce::Font::bold) });
    // The name is inset 10 px on each side, upper-cased, and ends in an ellipsis when it does not
    // fit.
    g.drawText (name.toUpperCase(),
                juce::Rectangle<int> (area.getX() + 10, area.getY(), std::max (0, area.getWidth() - 20),
                                      std::max (0, area.getHeight())),
                juce::Justification::centredLeft, true);
}

void MenuBarLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool /*isActive*/, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& /*shortcutKeyText*/,
                                            const juce::Drawable* /*icon*/, const juce::Colour* /*textColour*/)
{
    if (isSeparator)
    {
        // A 1 px line across the middle of the row, 8 px in from each end. It is skipped when the
        // row is 16 px wide or less.
        const int left = area.getX() + 8, right = area.getRight() - 8;
        if (left < right)
        {
            g.setColour (juce::Colour (0xFF2A333D));
            g.fillRect (left, area.getY() + area.getHeight() / 2, right - left, 1);
        }
        return;
    }

    // Highlight area: 4 px in from each side and 1 px from the top and bottom of the row.
    const juce::Rectangle<int> r (area.getX() + 4, area.getY() + 1, std::max (0, area.getWidth() - 8),
                                  std::max (0, area.getHeight() - 2));

    juce::Colour textColour (0xF0E6EEF2);
    if (isHighlighted)
    {
        g.setColour (juce::Colour (0x28FFFFFF));
        g.fillRect (r);
        textColour = juce::Colours::white;
    }

    // The selected display size and the loaded factory preset are marked by weight
    // alone; a tick column would push every entry to the right.
    g.setFont (juce::Font { juce::FontOptions (menuItemFontHeight, isTicked ? juce::Font::bold : juce::Font::plain) });

    // Text starts 16 px into the row, and its width is r's width minus 24, but never negative.
    // Example: a 200 px row gives r 192 px and a text area 168 px wide.
    auto textArea = juce::Rectangle<int> (area.getX() + 16, r.getY(), std::max (r.getWidth(), 24) - 24, r.getHeight());

    // Matched by label, ignoring case, so a change to the label text also removes the check box.
    if (text.equalsIgnoreCase ("Make Default"))
    {
        // This entry is a setting rather than a choice, so it gets a real check box.
        const float c = std::min (0.52f * (float) r.getHeight(), 18.0f);
        const juce::Rectangle<float> box ((float) (area.getX() + 16), (float) (r.getY() + r.getHeight() / 2) - 0.5f * c, c, c);

        g.setColour (juce::Colour (isTicked ? 0x34FFFFFF : 0x14FFFFFF));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (juce::Colour (isTicked ? 0xDCB4C2D4 : 0x84B4C2D4));
        g.drawRoundedRectangle (box, 4.0f, 1.1f);

        if (isTicked)
        {
            // Maps fractions of the box side to points, so the tick scales with the box.
            auto at = [&] (float u, float v) { return juce::Point<float> (box.getX() + u * c, box.getY() + v * c); };
            juce::Path tick;
            tick.startNewSubPath (at (0.22f, 0.50f));
            tick.lineTo (at (0.43f, 0.78f));
            tick.lineTo (at (0.82f, 0.24f));
            g.setColour (juce::Colour (0xF0F5FAFF));
            g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // The label moves right by 90% of the row height, but never by more than the text width.
        // Example: with 30 px rows it moves 27 px.
        const int k = std::min (juce::roundToInt (0.9f * (float) area.getHeight()), textArea.getWidth());
        textArea = textArea.withTrimmedLeft (k);
    }

    g.setColour (textColour);
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        const float ax = (float) (r.getRight() - 14);
        const float cy = (float) (r.getY() + r.getHeight() / 2);
        juce::Path chevron;
        chevron.startNewSubPath (ax - 3.0f, cy - 4.0f);
        chevron.lineTo (ax + 1.5f, cy);
        chevron.lineTo (ax - 3.0f, cy + 4.0f);
        // The chevron is stroked in the current colour, which is still the text colour.
        g.strokePath (chevron, juce::PathStrokeType (1.4f));
    }
}
