/*
 * Gives alert windows a dark rounded frame with a vertical gradient, and gives their text buttons
 * the same plate as the menu bar. The constructor fills the colour table that JUCE components read
 * by ID. drawButtonBackground ignores the colour JUCE passes in and picks one of three fills from
 * the pressed and hover flags. drawAlertBox moves the alert's text buttons on every paint, then
 * draws the frame and the text layout, centred across and lowered.
 */
#include "menubar/DialogLookAndFeel.h"

#include <algorithm>
#include <vector>

DialogLookAndFeel::DialogLookAndFeel()
{
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFF12161B));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xDCD2E1EB));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF161C22));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xFFEFF5FF));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF384452));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF4EFF24));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF1C232B));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF26303A));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFEFF5FF));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFEFF5FF));
}

void DialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool down)
{
    // The same plate as the menu bar's text buttons, so a dialog reads as part of the bar.
    const juce::Rectangle<float> b (0.5f, 0.5f, (float) std::max (0, button.getWidth() - 1),
                                    (float) std::max (0, button.getHeight() - 1));
    // Pressed wins over hover, so a button held down under the mouse shows the pressed fill.
    g.setColour (juce::Colour (down ? 0xFF3B4045 : (highlighted ? 0xFF30363B : 0xFF181E24)));
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (juce::Colour (0xFF384452));
    g.drawRoundedRectangle (b, 5.0f, 1.0f);
}

juce::Font DialogLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Text height is nine tenths of the button height, capped at 16: a 14-px button gets 12.6 and
    // a 30-px button gets 16.
    return juce::Font { juce::FontOptions (std::min (0.9f * (float) buttonHeight, 16.0f), juce::Font::bold) };
}

juce::Font DialogLookAndFeel::getAlertWindowTitleFont()
{
    return juce::Font { juce::FontOptions (20.0f, juce::Font::bold) };
}

juce::Font DialogLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font { juce::FontOptions (16.0f) };
}

void DialogLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    const float w = (float) alert.getWidth(), h = (float) alert.getHeight();

    // JUCE lines the buttons up at their text widths and re-does so whenever the alert
    // changes; placing them here, on every paint, keeps the two wide centred buttons
    // whatever JUCE did last.
    std::vector<juce::TextButton*> buttons;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);

    // The buttons sit in a band from 72 % to 90 % of the alert height; for a 200-px alert that is
    // y = 144 with height 36.
    const int top = juce::roundToInt (0.72f * h), height = juce::roundToInt (0.18f * h);
    auto place = [] (juce::TextButton& button, juce::Rectangle<int> bounds)
    {
        button.setBounds (bounds);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF27374D));
    };

    // Only the first two text buttons found among the children are placed; any others keep
    // whatever bounds JUCE gave them.
    if (buttons.size() >= 2)
    {
        const int width = juce::roundToInt (0.3f * w);
        // Each button is 30 % of the width, and a 3 % gap straddles the centre: for w = 400 the
        // left button starts at 200 - 120 - 6 = 74 and the right one at 206, both 120 wide.
        place (*buttons[0], { juce::roundToInt (0.5f * w - 0.3f * w - 0.5f * 0.03f * w), top, width, height });
        place (*buttons[1], { juce::roundToInt (0.5f * w + 0.5f * 0.03f * w), top, width, height });
    }
    else if (buttons.size() == 1)
    {
        // A lone button is 34 % of the width and centred: for w = 400 it is 136 wide and starts at
        // 132.
        place (*buttons[0], { juce::roundToInt (0.5f * (w - 0.34f * w)), top, juce::roundToInt (0.34f * w), height });
    }

    const auto frame = alert.getLocalBounds().toFloat();
    // The gradient runs straight down from the top edge at 0 to the bottom edge at h.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF131415), 0.0f, 0.0f, juce::Colour (0xFF0E0F10), 0.0f, h, false));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (juce::Colour (0xFFD2E1EB));
    g.drawRoundedRectangle (frame, 5.0f, 1.0f);

    // Lowered by a tenth of the text area so the title and message balance the buttons,
    // which take the lower part of the window.
    const float layoutW = textLayout.getWidth(), layoutH = textLayout.getHeight();
    // The layout is centred across textArea using its own measured width, and dropped by 10 % of
    // the area's height: an area at y = 20 that is 100 high draws from y = 30.
    textLayout.draw (g, { (float) textArea.getX() + 0.5f * ((float) textArea.getWidth() - layoutW),
                          (float) textArea.getY() + 0.1f * (float) textArea.getHeight(), layoutW, layoutH });
}
