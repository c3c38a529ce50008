/*
 * Checks at pixel level how IconButton, MenuBarLookAndFeel and DialogLookAndFeel draw. Each case
 * paints into an ARGB image and compares chosen pixels with colours computed independently through
 * JUCE's Colour::overlaidWith. Mounted places a button inside a parent, so that disabling the
 * button itself and disabling its parent can both be tried. enablementCases is shared by two tests
 * and gives the alpha byte of an opaque layer in each state (255 enabled, 89 disabled). The
 * look-and-feel tests cover popup item sizes, bold ticked items, the Make Default check box,
 * separators, upper-cased headers, dialog colours and where alert buttons are placed.
 */
#include "GuiHelpers.h"
#include "menubar/DialogLookAndFeel.h"
#include "menubar/IconButton.h"
#include "menubar/MenuBarLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    // What a layer of colour rgb at alpha byte alpha leaves on top of bg, computed with
    // JUCE's own compositing rather than the drawing code's.
    juce::Colour over (juce::Colour bg, juce::uint32 rgb, float alpha)
    {
        // OR-ing in 0xFF000000 makes the colour opaque before the alpha byte, scaled to 0..1, is
        // applied. For example, alpha 89 gives about 0.35 coverage.
        return bg.overlaidWith (juce::Colour (0xFF000000 | rgb).withAlpha (alpha / 255.0f));
    }

    int maxChannelDifference (juce::Colour x, juce::Colour y)
    {
        // The largest absolute per-channel difference, including alpha, so that one tolerance
        // bounds every channel.
        return std::max ({ std::abs (x.getRed() - y.getRed()), std::abs (x.getGreen() - y.getGreen()),
                           std::abs (x.getBlue() - y.getBlue()), std::abs (x.getAlpha() - y.getAlpha()) });
    }

    juce::Image paintButton (IconButton& button, bool highlighted, bool down, juce::Colour background = {})
    {
        // The image starts fully transparent. The default background, Colour{}, is transparent, so
        // fillAll leaves it that way and the button's own alpha can be measured.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        // Highlight and press states are passed in directly rather than taken from mouse state.
        button.paintButton (g, highlighted, down);
        return image;
    }

    // A button inside a parent, so that disabling either can be tried.
    struct Mounted
    {
        // The parent and the button have the same size, so pixel coordinates match. A component is
        // only enabled if its parent is too, so disabling the parent also disables the button.
        Mounted (int w, int h)
        {
            parent.setSize (w, h);
            parent.addAndMakeVisible (button);
            button.setSize (w, h);
        }

        void disable (bool self, bool viaParent)
        {
            button.setEnabled (! self);
            parent.setEnabled (! viaParent);
        }

        juce::Component parent;
        IconButton button { "b" };
    };

    std::unique_ptr<juce::Drawable> redSquare()
    {
        auto d = std::make_unique<juce::DrawablePath>();
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        d->setPath (p);
        d->setFill (juce::Colours::red);
        return d;
    }

    // Loose thresholds, so that antialiased edge pixels of the red icon still count as red.
    bool isRed (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 80 && c.getBlue() < 80; }

    struct EnablementCase
    {
        const char* name;
        bool disableSelf, disableParent;
        float alpha; // alpha byte of a fully opaque layer
    };

    const EnablementCase enablementCases[] = {
        { "enabled", false, false, 255.0f },
        { "disabled", true, false, 89.0f },
        { "disabled through its parent", false, true, 89.0f },
    };
}

//==============================================================================
TEST (IconButtonText, PlateOutlineAndTextFadeTogetherWhenDisabled)
{
    // Runs each case over white and over black, so the plate and the text colour can each be
    // isolated.
    const juce::Colour white (0xFFFFFFFF), black (0xFF000000);

    Mounted reference (120, 30);
    reference.button.labelText = "MENU";
    const auto enabledOnBlack = paintButton (reference.button, false, false, black);

    // The brightest text pixel of the enabled button, where the glyph covers the pixel.
    juce::Point<int> ink;
    // Scans columns 20..99, away from the plate edges. The probe starts at (0, 0) and moves to the
    // reddest, that is brightest, text pixel.
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 100; ++x)
            if (enabledOnBlack.getPixelAt (x, y).getRed() > enabledOnBlack.getPixelAt (ink.x, ink.y).getRed())
                ink = { x, y };
    // Ensures the probe really lands on a glyph before its colour is compared.
    ASSERT_GT (enabledOnBlack.getPixelAt (ink.x, ink.y).getRed(), 210);

    for (const auto& c : enablementCases)
    {
        SCOPED_TRACE (c.name);
        Mounted m (120, 30);
        m.button.labelText = "MENU";
        m.disable (c.disableSelf, c.disableParent);

        const auto onWhite = paintButton (m.button, false, false, white);
        const auto onBlack = paintButton (m.button, false, false, black);

        // Plate, away from the edge and the text.
        EXPECT_LE (maxChannelDifference (onWhite.getPixelAt (4, 15), over (white, 0x181E24, c.alpha)), 2);

        // Top edge: the plate covers half of the first row, the outline all of it.
        const auto edge = over (over (white, 0x181E24, 0.5f * c.alpha), 0x384452, c.alpha);
        EXPECT_LE (maxChannelDifference (onWhite.getPixelAt (60, 0), edge), 4);

        // At the ink pixel the text colour is layered over the plate, and both fade with the same
        // alpha.
        const auto plate = over (black, 0x181E24, c.alpha);
        EXPECT_LE (maxChannelDifference (onBlack.getPixelAt (ink.x, ink.y), over (plate, 0xDCE6F0, c.alpha)), 4);
    }
}

TEST (IconButtonText, IconAndTextAreCentredTogether)
{
    IconButton button ("save");
    button.setSize (160, 30);
    button.labelText = "SAVE";
    button.iconDrawable = redSquare();
    const auto image = paintButton (button, false, false, juce::Colours::black);

    // Red pixels are counted as icon; other pixels with green above 90 are counted as text. The
    // red icon's green stays low, so the two never mix.
    int iconLeft = 1000, iconRight = -1, textLeft = 1000, textRight = -1;
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 158; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (isRed (p))
            {
                iconLeft = std::min (iconLeft, x);
                iconRight = std::max (iconRight, x);
            }
            else if (p.getGreen() > 90)
            {
                textLeft = std::min (textLeft, x);
                textRight = std::max (textRight, x);
            }
        }

    ASSERT_GE (iconRight, 0);
    ASSERT_GE (textRight, 0);
    // Icon side: min(0.22 * 127.2, 0.5 * 29) = 14.5; gap: max(0.04 * 159, 6) = 6.36.
    EXPECT_NEAR (iconRight - iconLeft + 1, 14.5, 1.5);
    EXPECT_NEAR (textLeft - iconRight - 1, 6.4, 2.0);
    // The midpoint of the whole icon-plus-text group must land within 3 px of 80, the centre of
    // the 160 px button.
    EXPECT_NEAR (0.5 * (iconLeft + textRight + 1), 80.0, 3.0);
}

//==============================================================================
TEST (IconButton, GenericHighlightOnlyWhenEnabledAndWanted)
{
    // 60 x 60: (30, 30) lies in both highlight shapes, (8, 8) in the rounded rectangle only.
    struct Case
    {
        const char* name;
        bool disableSelf, disableParent, showsHighlight, round, highlighted, down;
        int centreAlpha, cornerAlpha;
    };
    // Expected alphas: 40 while hovered and 60 while pressed at the centre. The corner probe is
    // reached only when roundHighlight is off. Any disabling, or showsHighlight off, leaves both
    // probes empty.
    const Case cases[] = {
        { "idle", false, false, true, true, false, false, 0, 0 },
        { "hovered", false, false, true, true, true, false, 40, 0 },
        { "pressed", false, false, true, true, true, true, 60, 0 },
        { "hovered, square", false, false, true, false, true, false, 40, 40 },
        { "pressed, square", false, false, true, false, true, true, 60, 60 },
        { "disabled", true, false, true, true, true, true, 0, 0 },
        { "disabled through its parent", false, true, true, false, true, true, 0, 0 },
        { "highlight turned off", false, false, false, false, true, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Mounted m (60, 60);
        m.disable (c.disableSelf, c.disableParent);
        m.button.showsHighlight = c.showsHighlight;
        m.button.roundHighlight = c.round;

        const auto image = paintButton (m.button, c.highlighted, c.down);
        EXPECT_NEAR (image.getPixelAt (30, 30).getAlpha(), c.centreAlpha, 1);
        EXPECT_NEAR (image.getPixelAt (8, 8).getAlpha(), c.cornerAlpha, 1);
        if (c.centreAlpha > 0)
        {
            // A visible highlight must be near white.
            EXPECT_GT (image.getPixelAt (30, 30).getBrightness(), 0.95f);
        }
    }
}

TEST (IconButton, ToggledPlateDimsWhenDisabled)
{
    // 100 x 100: the plate starts at x = 3 and its 3 px outline covers columns 3 and 4.
    for (const auto& c : enablementCases)
    {
        SCOPED_TRACE (c.name);
        // The enabled plate has fill alpha 168 and outline alpha 208. When disabled these drop to
        // 25 and 24.
        const bool enabled = juce::exactlyEqual (c.alpha, 255.0f);
        const float fill = enabled ? 168.0f : 25.0f, outline = enabled ? 208.0f : 24.0f;

        Mounted m (100, 100);
        m.button.setToggleState (true, juce::dontSendNotification);
        m.disable (c.disableSelf, c.disableParent);

        // A disabled button ignores hover and press entirely.
        for (bool active : { false, ! enabled })
        {
            const auto image = paintButton (m.button, active, active);
            const auto centre = image.getPixelAt (50, 50);
            EXPECT_NEAR (centre.getAlpha(), fill, 1);
            // The unpremultiplied colour of a faint pixel is coarsely quantised, hence the looser
            // tolerance when disabled.
            EXPECT_LE (maxChannelDifference (centre.withAlpha (1.0f), juce::Colour (0xFF22587C)), enabled ? 3 : 12);

            // At column 3 the outline colour lies over the plate fill, on a transparent
            // background.
            const auto expectedEdge = over (over ({}, 0x22587C, fill), 0x7AE5FF, outline);
            EXPECT_NEAR (image.getPixelAt (3, 50).getAlpha(), expectedEdge.getAlpha(), 2);
        }
    }
}

TEST (IconButton, IconChoice)
{
    struct Case
    {
        const char* name;
        IconButton::IconKind kind;
        bool drawable;
        juce::uint32 centre; // 0: nothing drawn there
    };
    const Case cases[] = {
        { "no icon", IconButton::IconKind::none, false, 0 },
        { "gear", IconButton::IconKind::gear, false, 0xFFDCE6F0 },
        { "drawable wins over the gear", IconButton::IconKind::gear, true, 0xFFFF0000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        IconButton button ("icon");
        button.setSize (40, 40);
        button.iconKind = c.kind;
        if (c.drawable)
            button.iconDrawable = redSquare();

        const auto image = paintButton (button, false, false);
        // Probes the two centre pixels of the 40 x 40 button. No icon leaves them transparent, the
        // gear paints them in its light colour, and a drawable replaces the gear.
        for (auto p : { juce::Point<int> (19, 19), juce::Point<int> (20, 20) })
        {
            if (c.centre == 0)
                EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0);
            else
                EXPECT_LE (maxChannelDifference (image.getPixelAt (p.x, p.y), juce::Colour (c.centre)), 2);
        }
    }
}

//==============================================================================
TEST (IconButton, HistoryArrowsFillTheirOwnPlateOnlyWhileHovered)
{
    // 80 x 40: the plate is the centred 32.3 px square; (12, 20) lies inside the generic
    // round highlight but outside the plate, (27, 20) inside the plate but clear of the arrow.
    struct Case
    {
        bool highlighted, down;
        int plateAlpha;
    };
    // The plate alpha is 0 idle, 40 hovered and 60 pressed. It is drawn even though showsHighlight
    // is off.
    const Case cases[] = { { false, false, 0 }, { true, false, 40 }, { true, true, 60 } };

    for (auto kind : { IconButton::IconKind::undoArrow, IconButton::IconKind::redoArrow })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "kind " << (int) kind << ", highlighted " << c.highlighted << ", down " << c.down);
            IconButton button ("history");
            button.setSize (80, 40);
            button.iconKind = kind;
            button.showsHighlight = false;

            const auto image = paintButton (button, c.highlighted, c.down);
            EXPECT_EQ (image.getPixelAt (12, 20).getAlpha(), 0);
            EXPECT_NEAR (image.getPixelAt (27, 20).getAlpha(), c.plateAlpha, 1);

            // The probe outside the plate does sit in the generic highlight when it is on.
            button.showsHighlight = true;
            // Checks that the outside probe does fall inside the generic highlight, so its zero
            // alpha above really shows the plate is smaller.
            if (c.highlighted)
            {
                EXPECT_GT (paintButton (button, c.highlighted, c.down).getPixelAt (12, 20).getAlpha(), 30);
            }
        }
}

TEST (IconButton, RedoIsUndoMirrored)
{
    auto render = [] (IconButton::IconKind kind, bool highlighted)
    {
        IconButton button ("history");
        button.setSize (64, 48);
        button.iconKind = kind;
        button.showsHighlight = false;
        // Over black, so faint edge pixels compare by what they add, not by their
        // unpremultiplied colour.
        return paintButton (button, highlighted, false, juce::Colours::black);
    };

    for (bool highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted ? "hovered" : "idle");
        const auto undo = render (IconButton::IconKind::undoArrow, highlighted);
        const auto redo = render (IconButton::IconKind::redoArrow, highlighted);

        int worstMirrored = 0, unmirroredDifferences = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // Redo column x is compared with undo column 63 - x, its mirror across the 64 px
                // width.
                worstMirrored = std::max (worstMirrored, maxChannelDifference (redo.getPixelAt (x, y), undo.getPixelAt (63 - x, y)));
                if (maxChannelDifference (redo.getPixelAt (x, y), undo.getPixelAt (x, y)) > 100)
                    ++unmirroredDifferences;
            }

        EXPECT_LE (worstMirrored, 8);
        // The arrows point different ways, so the comparison above is not trivially met.
        EXPECT_GT (unmirroredDifferences, 30);
    }
}

//==============================================================================
TEST (MenuBarLookAndFeel, ItemHeightsComeFromTheMenuBar)
{
    // The item height comes from menuItemHeight; the font height is also set.
    MenuBarLookAndFeel lnf;
    lnf.menuItemHeight = 37;
    lnf.menuItemFontHeight = 18.0f;

    struct Case
    {
        const char* text;
        bool separator;
        int standardHeight, expectedHeight;
    };
    // A separator is always 6 px high. Any other item takes menuItemHeight (37), whatever the text
    // length or the standard height passed in.
    const Case cases[] = {
        { "", true, 0, 6 },
        { "", true, 60, 6 },
        { "Small", false, 0, 37 },
        { "Small", false, 22, 37 },
        { "A rather long preset name that would want a wider row", false, 80, 37 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        int w = -1, h = -1;
        lnf.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, w, h);
        EXPECT_EQ (h, c.expectedHeight);

        int jw = -1, jh = -1;
        lnf.juce::LookAndFeel_V4::getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, jw, jh);
        // The width is left to LookAndFeel_V4, so it must equal the base class's answer.
        EXPECT_EQ (w, jw);
    }
}

namespace
{
    juce::Image paintItem (MenuBarLookAndFeel& lnf, juce::Rectangle<int> area, const juce::String& text, bool ticked,
                           bool separator = false)
    {
        juce::Image image (juce::Image::ARGB, area.getRight(), area.getBottom(), true);
        juce::Graphics g (image);
        // Draws an active, unhighlighted item with no submenu, shortcut, icon or text colour
        // override.
        lnf.drawPopupMenuItem (g, area, separator, true, false, ticked, false, text, {}, nullptr, nullptr);
        return image;
    }

    // Sums alpha over a region as a measure of how much was drawn there. Zero means nothing was
    // drawn.
    int inkIn (const juce::Image& image, juce::Rectangle<int> region)
    {
        int sum = 0;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                sum += image.getPixelAt (x, y).getAlpha();
        return sum;
    }
}

TEST (MenuBarLookAndFeel, TickedItemIsBoldWithoutATick)
{
    MenuBarLookAndFeel lnf;
    const juce::Rectangle<int> area (0, 0, 200, 30);
    const auto plain = paintItem (lnf, area, "Large", false);
    const auto ticked = paintItem (lnf, area, "Large", true);

    // Nothing left of the text column, where a tick would go.
    EXPECT_EQ (inkIn (ticked, { 0, 0, 15, 30 }), 0);
    // With no tick drawn, the extra ink must come from bold text: at least 15 % more than the
    // plain item.
    EXPECT_GT (inkIn (ticked, area), 1.15 * inkIn (plain, area));
}

TEST (MenuBarLookAndFeel, MakeDefaultHasACheckBox)
{
    // Item 220 x 30: the box is 14.56 px square at (16, 7.72); the text moves right by
    // round(0.9 * 30) = 27 px, to x = 43.
    struct Case
    {
        const char* text;
        bool ticked, box;
        int fillAlpha;
    };
    // The check box appears only for the exact text "Make Default", in any letter case; "Make
    // Defaults" gets none. Fill alpha is 0x34 when ticked and 0x14 when not.
    const Case cases[] = {
        { "Make Default", true, true, 0x34 },
        { "Make Default", false, true, 0x14 },
        { "MAKE DEFAULT", false, true, 0x14 },
        { "Make Defaults", true, false, 0 },
    };

    MenuBarLookAndFeel lnf;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.text << (c.ticked ? ", ticked" : ""));
        const auto image = paintItem (lnf, { 0, 0, 220, 30 }, c.text, c.ticked);

        // Above the capitals, where only the box's top edge can be.
        EXPECT_EQ (image.getPixelAt (22, 7).getAlpha() > 40, c.box);
        if (! c.box)
            continue;

        EXPECT_NEAR (image.getPixelAt (26, 19).getAlpha(), c.fillAlpha, 2);

        int brightest = 0;
        for (int y = 10; y < 20; ++y)
            for (int x = 18; x < 29; ++x)
                brightest = std::max (brightest, (int) image.getPixelAt (x, y).getAlpha());
        // A pixel with alpha over 150 inside the box marks the check mark, which must be present
        // exactly when ticked.
        EXPECT_EQ (brightest > 150, c.ticked);

        // Columns 32..42 lie between the box and the shifted text and must stay empty. Text ink
        // must then start by x = 43.
        EXPECT_EQ (inkIn (image, { 32, 0, 11, 30 }), 0);
        EXPECT_GT (inkIn (image, { 43, 0, 20, 30 }), 0);
    }
}

TEST (MenuBarLookAndFeel, SeparatorIsOneLineAcrossTheMiddle)
{
    MenuBarLookAndFeel lnf;
    const auto image = paintItem (lnf, { 0, 0, 100, 6 }, {}, false, true);
    const juce::Colour line (0xFF2A333D);

    // In a 6 px item the line is the single opaque row at y = 3, from x = 8 to x = 91 inclusive.
    // Every other pixel stays transparent.
    EXPECT_EQ (image.getPixelAt (8, 3), line);
    EXPECT_EQ (image.getPixelAt (91, 3), line);
    EXPECT_EQ (image.getPixelAt (7, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (92, 3).getAlpha(), 0);
    EXPECT_EQ (inkIn (image, { 0, 0, 100, 3 }) + inkIn (image, { 0, 4, 100, 2 }), 0);
}

TEST (MenuBarLookAndFeel, SectionHeadersAreUpperCase)
{
    MenuBarLookAndFeel lnf;
    auto paint = [&] (const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, 160, 24, true);
        juce::Graphics g (image);
        lnf.drawPopupMenuSectionHeader (g, { 0, 0, 160, 24 }, name);
        return image;
    };

    const auto mixed = paint ("User presets");
    const auto upper = paint ("USER PRESETS");
    int differences = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x)
            differences += mixed.getPixelAt (x, y) != upper.getPixelAt (x, y);

    EXPECT_GT (inkIn (upper, { 0, 0, 160, 24 }), 0);
    EXPECT_EQ (differences, 0);
}

//==============================================================================
TEST (DialogLookAndFeel, ColoursSetInTheConstructor)
{
    const std::pair<int, juce::uint32> expected[] = {
        { juce::AlertWindow::backgroundColourId, 0xFF12161B },
        { juce::AlertWindow::textColourId, 0xDCD2E1EB },
        { juce::TextEditor::backgroundColourId, 0xFF161C22 },
        { juce::TextEditor::textColourId, 0xFFEFF5FF },
        { juce::TextEditor::highlightedTextColourId, 0xFFFFFFFF },
        { juce::TextEditor::outlineColourId, 0xFF384452 },
        { juce::TextEditor::focusedOutlineColourId, 0xFF4EFF24 },
        { juce::TextButton::buttonColourId, 0xFF1C232B },
        { juce::TextButton::buttonOnColourId, 0xFF26303A },
        { juce::TextButton::textColourOffId, 0xFFEFF5FF },
        { juce::TextButton::textColourOnId, 0xFFEFF5FF },
    };

    DialogLookAndFeel lnf;
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (lnf.findColour (id), juce::Colour (colour)) << std::hex << id;
}

TEST (DialogLookAndFeel, ButtonPlateIgnoresTheButtonColour)
{
    DialogLookAndFeel lnf;
    juce::TextButton button;
    button.setSize (90, 30);

    struct Case
    {
        bool highlighted, down;
        juce::uint32 plate;
    };
    // The red passed in is ignored. The plate colour depends only on state: idle, hovered, or
    // hovered and pressed.
    for (const auto& c : { Case { false, false, 0xFF181E24 }, Case { true, false, 0xFF30363B }, Case { true, true, 0xFF3B4045 } })
    {
        juce::Image image (juce::Image::ARGB, 90, 30, true);
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);
        EXPECT_EQ (image.getPixelAt (6, 15), juce::Colour (c.plate));
    }
}

TEST (DialogLookAndFeel, AlertButtonsArePlacedOnEveryPaint)
{
    DialogLookAndFeel lnf;

    struct Size
    {
        int w, h;
        juce::Rectangle<int> first, second, single;
    };
    // Worked out by hand: two buttons 30 % wide and 3 % apart, a single one 34 % wide,
    // all 18 % high at 72 % of the height.
    const Size sizes[] = {
        { 400, 200, { 74, 144, 120, 36 }, { 206, 144, 120, 36 }, { 132, 144, 136, 36 } },
        { 330, 170, { 61, 122, 99, 31 }, { 170, 122, 99, 31 }, { 109, 122, 112, 31 } },
    };

    auto buttonsOf = [] (juce::AlertWindow& alert)
    {
        std::vector<juce::TextButton*> buttons;
        for (auto* child : alert.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (b);
        return buttons;
    };

    {
        juce::AlertWindow alert ("Delete Preset?", "This cannot be undone.", juce::MessageBoxIconType::NoIcon);
        alert.addButton ("Delete", 1);
        alert.addButton ("Cancel", 0);
        alert.addButton ("Later", 2);
        alert.setLookAndFeel (&lnf);

        // The children appear in the order added, so buttons[0] is "Delete".
        const auto buttons = buttonsOf (alert);
        ASSERT_EQ (buttons.size(), 3u);
        ASSERT_EQ (buttons[0]->getButtonText(), "Delete");

        for (const auto& s : sizes)
        {
            SCOPED_TRACE (testing::Message() << s.w << " x " << s.h);
            alert.setSize (s.w, s.h);
            // Captured before painting, to show that painting leaves the third button where it was
            // and gives it no colour.
            const auto third = buttons[2]->getBounds();
            // The first two buttons are moved and coloured during paint, so each size is painted
            // before its bounds are checked.
            gui_test::paintToImage (alert);

            EXPECT_EQ (buttons[0]->getBounds(), s.first);
            EXPECT_EQ (buttons[1]->getBounds(), s.second);
            EXPECT_EQ (buttons[2]->getBounds(), third);
            EXPECT_EQ (buttons[0]->findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF27374D));
            EXPECT_EQ (buttons[1]->findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF27374D));
            EXPECT_FALSE (buttons[2]->isColourSpecified (juce::TextButton::buttonColourId));
        }
        // The look and feel is detached before the alert window is destroyed.
        alert.setLookAndFeel (nullptr);
    }

    {
        juce::AlertWindow alert ("Success", "Preset saved.", juce::MessageBoxIconType::NoIcon);
        alert.addButton ("OK", 1);
        alert.setLookAndFeel (&lnf);
        const auto buttons = buttonsOf (alert);
        ASSERT_EQ (buttons.size(), 1u);

        for (const auto& s : sizes)
        {
            SCOPED_TRACE (testing::Message() << s.w << " x " << s.h);
            alert.setSize (s.w, s.h);
            gui_test::paintToImage (alert);
            EXPECT_EQ (buttons[0]->getBounds(), s.single);
            EXPECT_EQ (buttons[0]->findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF27374D));
        }
        alert.setLookAndFeel (nullptr);
    }
}
