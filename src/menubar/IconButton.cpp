/*
 * Paints the menu bar's buttons in one of three modes, chosen in paintButton. The first is a text
 * plate with an optional drawable beside a centred label. The second is a drawable icon over an
 * optional toggle plate and hover highlight. The third is a built-in gear or undo/redo arrow drawn
 * from paths. Every colour passes through withAlphaByte with a shared factor a, which is 1 when
 * enabled and disabledAlpha when not. Icon sizes are fractions of the bounds unless
 * useFixedIconSize is set, in which case fixedIconWidth and fixedIconHeight give the size, capped
 * to the box.
 */
#include "menubar/IconButton.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Disabled buttons (or buttons inside a disabled parent) fade every layer by the
    // same factor, so the whole button dims evenly instead of only its text.
    constexpr float disabledAlpha = 0.35f;

    // Makes an opaque colour from a 24-bit RGB value, then sets its alpha byte to k times a,
    // rounded and clamped to 0..255; k = 40 with a = 0.35 gives 14.
    juce::Colour withAlphaByte (juce::uint32 rgb, float k, float a)
    {
        const int alpha = std::clamp (juce::roundToInt (k * a), 0, 255);
        return juce::Colour (0xFF000000 | rgb).withAlpha ((juce::uint8) alpha);
    }

    // The preset dialogs draw their buttons with this same plate, so the two stay alike.
    void drawTextPlate (juce::Graphics& g, juce::Rectangle<float> b, bool highlighted, bool down, float a)
    {
        g.setColour (withAlphaByte (down ? 0x3B4045u : (highlighted ? 0x30363Bu : 0x181E24u), 255.0f, a));
        g.fillRoundedRectangle (b, 5.0f);
        g.setColour (withAlphaByte (0x384452u, 255.0f, a));
        g.drawRoundedRectangle (b, 5.0f, 1.0f);
    }

    juce::Rectangle<float> centredIn (juce::Rectangle<float> area, float w, float h)
    {
        // Negative sizes are clamped to zero, so a very small area still yields a valid empty
        // rectangle at its centre.
        return juce::Rectangle<float> (std::max (0.0f, w), std::max (0.0f, h)).withCentre (area.getCentre());
    }

    void drawGear (juce::Graphics& g, juce::Point<float> c, float d, float a)
    {
        // The ring radius is 0.42 of d. The hub is filled at 0.46 of that radius. Eight teeth, one
        // every 45 degrees, run from 0.76 R to 1.12 R, so each starts inside the ring and sticks
        // out past it.
        const float R = 0.42f * d;
        g.setColour (withAlphaByte (0xDCE6F0u, 255.0f, a));
        g.drawEllipse (c.x - R, c.y - R, 2.0f * R, 2.0f * R, 1.6f);

        const float hub = 0.46f * R;
        g.fillEllipse (c.x - hub, c.y - hub, 2.0f * hub, 2.0f * hub);

        for (int i = 0; i < 8; ++i)
        {
            const float theta = juce::degreesToRadians (45.0f * (float) i);
            const juce::Point<float> dir (std::cos (theta), std::sin (theta));
            g.drawLine ({ c + dir * (0.76f * R), c + dir * (1.12f * R) }, 1.5f);
        }
    }

    // Undo and redo share one drawing: redo is the undo arrow mirrored about the
    // vertical centre line of its box, so both always match exactly.
    void drawHistoryArrow (juce::Graphics& g, const IconButton& button, juce::Rectangle<float> r, bool redo,
                           bool highlighted, bool down, float a)
    {
        // The plate is the shorter side minus a 7 % margin on each side: a 30 x 40 box gives d0 =
        // 30 and s = 25.8.
        const float d0 = std::min (r.getWidth(), r.getHeight());
        const float s = std::max (0.0f, d0 - 2.0f * 0.07f * d0);
        const auto B = centredIn (r, s, s);
        const float corner = 0.18f * s;

        // The outline is always drawn, while the fill appears only on hover; its alpha byte is 60
        // when pressed and 40 otherwise.
        g.setColour (withAlphaByte (0xFFFFFFu, down ? 60.0f : 40.0f, a));
        if (highlighted)
            g.fillRoundedRectangle (B, corner);
        g.drawRoundedRectangle (B, corner, 0.025f * s);

        g.setColour (juce::Colour (0xFF445260).withAlpha ((highlighted ? 0.78f : 0.54f) * a));
        g.drawRoundedRectangle (B.reduced (0.0125f * s), corner, 0.025f * s);

        // A faint sheen near the top edge gives the plate some depth.
        g.setColour (juce::Colours::white.withAlpha (0.065f * a));
        g.fillRoundedRectangle (B.getX() + 0.13f * s, B.getY() + 0.045f * s, std::max (0.0f, s - 0.26f * s), 0.018f * s,
                                0.009f * s);

        // The arrow box is 57 % of the plate. With a fixed icon size it is instead the smaller of
        // the fixed width and height, each capped at s, so the arrow stays square.
        float S = 0.57f * s;
        if (button.useFixedIconSize)
            S = std::max (0.0f, std::min (std::min (s, button.fixedIconWidth), std::min (s, button.fixedIconHeight)));

        const float X = B.getCentreX() - 0.5f * S, Y = B.getCentreY() - 0.5f * S;
        // u and v in 0..1 map into the S x S box at X, Y. In a 20-px box, u = 0.15 lands 3 px from
        // the left for undo and 17 px for redo.
        auto pt = [&] (float u, float v) { return juce::Point<float> (X + (redo ? 1.0f - u : u) * S, Y + v * S); };

        juce::Path arc;
        arc.startNewSubPath (pt (0.86f, 0.76f));
        arc.cubicTo (pt (0.88f, 0.54f), pt (0.77f, 0.34f), pt (0.55f, 0.30f));
        arc.cubicTo (pt (0.48f, 0.29f), pt (0.42f, 0.30f), pt (0.37f, 0.34f));

        juce::Path head;
        head.startNewSubPath (pt (0.36f, 0.15f));
        head.lineTo (pt (0.15f, 0.35f));
        head.lineTo (pt (0.36f, 0.55f));

        // Both paths share one stroke whose width scales with S. The shadow is the same strokes
        // moved down by 2.5 % of S and drawn first, so the light strokes cover it.
        const juce::PathStrokeType stroke (0.095f * S, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        const auto shadowOffset = juce::AffineTransform::translation (0.0f, 0.025f * S);

        g.setColour (juce::Colours::black.withAlpha (0.3f * a));
        g.strokePath (arc, stroke, shadowOffset);
        g.strokePath (head, stroke, shadowOffset);

        g.setColour (withAlphaByte (0xDCE6F0u, 255.0f, a));
        g.strokePath (arc, stroke);
        g.strokePath (head, stroke);
    }
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool enabled = isEnabled();
    const float a = enabled ? 1.0f : disabledAlpha;

    // A non-empty label selects text-plate mode and returns early. This mode ignores iconKind, the
    // toggle state, showsHighlight and roundHighlight.
    if (labelText.isNotEmpty())
    {
        const juce::Rectangle<float> b (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));
        drawTextPlate (g, b, highlighted, down, a);

        // The font is half the plate height but never below 11: a 30-px button has a 29-px plate
        // and gets 14.5.
        const juce::Font font { juce::FontOptions (std::max (0.5f * b.getHeight(), 11.0f), juce::Font::bold) };
        const float m = 0.1f * b.getWidth();
        const float cw = std::max (0.0f, b.getWidth() - 2.0f * m);
        const float contentLeft = m + 0.5f;

        float iconW = 0.0f, iconH = 0.0f, gap = 0.0f;
        if (iconDrawable != nullptr)
        {
            if (useFixedIconSize)
            {
                iconW = std::max (0.0f, std::min (cw, fixedIconWidth));
                iconH = std::max (0.0f, std::min (b.getHeight(), fixedIconHeight));
            }
            else
            {
                // Without a fixed size the icon is square: the smaller of 22 % of the content
                // width and half the plate height.
                iconW = iconH = std::min (0.22f * cw, 0.5f * b.getHeight());
            }
            gap = std::max (0.04f * b.getWidth(), 6.0f);
        }

        // The icon, gap and text are measured as one run and centred in the content width: with cw
        // = 100, text 60 wide and no icon, x = contentLeft + 20.
        float total = juce::GlyphArrangement::getStringWidth (font, labelText);
        if (iconDrawable != nullptr)
            total += gap + iconW;

        float x = contentLeft + 0.5f * cw - 0.5f * total;

        if (iconDrawable != nullptr)
        {
            iconDrawable->drawWithin (g, { x, 0.5f * b.getHeight() + 0.5f - 0.5f * iconH, iconW, iconH },
                                      juce::RectanglePlacement::centred, 1.0f);
            x += gap + iconW;
        }

        const int textX = juce::roundToInt (x);
        g.setColour (withAlphaByte (0xDCE6F0u, 255.0f, a));
        g.setFont (font);
        // The text box starts at the rounded x and ends 6 px before the right edge, and
        // drawFittedText keeps the label to one line.
        g.drawFittedText (labelText, { textX, 0, std::max (0, getWidth() - textX - 6), getHeight() },
                          juce::Justification::centredLeft, 1);
        return;
    }

    // The icon modes use a box inset by 3 % of the width and height on each side.
    const juce::Rectangle<float> r (0.03f * w, 0.03f * h, std::max (0.0f, w - 0.06f * w), std::max (0.0f, h - 0.06f * h));
    const float plateCorner = 0.24f * r.getWidth();
    const float plateOutline = std::max (0.032f * r.getWidth(), 1.0f);

    // A toggled-on button gets a tinted plate and outline. Their alpha bytes are lower when
    // disabled and are then scaled by a as well.
    if (getToggleState())
    {
        g.setColour (enabled ? withAlphaByte (0x22587Cu, 168.0f, a) : withAlphaByte (0x22587Cu, 72.0f, a));
        g.fillRoundedRectangle (r, plateCorner);
        g.setColour (enabled ? withAlphaByte (0x7AE5FFu, 208.0f, a) : withAlphaByte (0x7AE5FFu, 68.0f, a));
        g.drawRoundedRectangle (r.reduced (0.7f), plateCorner, plateOutline);
    }

    // The highlight needs the button enabled and showsHighlight set. roundHighlight chooses an
    // ellipse inset by 8 % or the same rounded plate as the toggle.
    if ((highlighted || down) && enabled && showsHighlight)
    {
        const auto fill = withAlphaByte (0xFFFFFFu, down ? 60.0f : 40.0f, a);
        const auto outline = withAlphaByte (0x8296AFu, down ? 120.0f : 82.0f, a);

        if (roundHighlight)
        {
            const auto p = r.reduced (0.08f * r.getWidth(), 0.08f * r.getHeight());
            g.setColour (fill);
            g.fillEllipse (p);
            g.setColour (outline);
            g.drawEllipse (p, std::max (0.03f * h, 1.0f));
        }
        else
        {
            g.setColour (fill);
            g.fillRoundedRectangle (r, plateCorner);
            g.setColour (outline);
            g.drawRoundedRectangle (r.reduced (0.7f), plateCorner, plateOutline);
        }
    }

    // A drawable takes priority and returns early, so the built-in shapes appear only when
    // iconDrawable is null.
    if (iconDrawable != nullptr)
    {
        float iw, ih;
        if (useFixedIconSize)
        {
            iw = std::min (r.getWidth(), fixedIconWidth);
            ih = std::min (r.getHeight(), fixedIconHeight);
        }
        else
        {
            iw = ih = 0.62f * std::min (r.getWidth(), r.getHeight());
        }
        iconDrawable->drawWithin (g, centredIn (r, iw, ih), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    if (iconKind == IconKind::gear)
    {
        // With a fixed size, the smallest of the box sides and the fixed sizes is used, so the
        // gear stays round and fits.
        float d = 0.64f * std::min (r.getWidth(), r.getHeight());
        if (useFixedIconSize)
            d = std::max (0.0f, std::min ({ r.getWidth(), fixedIconWidth, r.getHeight(), fixedIconHeight }));
        drawGear (g, r.getCentre(), d, a);
    }
    else if (iconKind == IconKind::undoArrow || iconKind == IconKind::redoArrow)
    {
        // The button itself is passed so the arrow drawing can read the fixed icon size fields.
        drawHistoryArrow (g, *this, r, iconKind == IconKind::redoArrow, highlighted, down, a);
    }
}
