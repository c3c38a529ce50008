#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark pop-up menus of the menu bar (presets, display size). Ticked items are shown
// in bold instead of with a tick; "Make Default" gets a check box.
class MenuBarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Set by the menu bar from its height before it shows a menu.
    float menuItemFontHeight = 14.0f;
    float menuHeaderFontHeight = 13.0f;
    int menuItemHeight = 30;
};
