#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A menu-bar button: a text plate (preset and save buttons) or an icon (undo and redo
// arrows, the settings gear), with an optional hover/press highlight.
class IconButton : public juce::Button
{
public:
    explicit IconButton (const juce::String& name) : juce::Button (name)
    {
        // The bar is worked with the mouse alone. A button that kept the keyboard focus
        // after a click would be pressed again by the next Return, even one meant to
        // close a dialog.
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The built-in vector icons, drawn when there is no drawable.
    enum class IconKind
    {
        none,
        gear,
        undoArrow,
        redoArrow
    };

    juce::String labelText;                     // drawn as a text button when not empty
    std::unique_ptr<juce::Drawable> iconDrawable;
    IconKind iconKind = IconKind::none;
    bool useFixedIconSize = false;
    float fixedIconWidth = 0.0f;
    float fixedIconHeight = 0.0f;
    bool roundHighlight = true;
    bool showsHighlight = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
