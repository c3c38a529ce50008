#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events for components that are not on screen: handlers are called directly.
namespace gui_test
{
    inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::Point<float> downAt, bool dragged = false)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(), 1, dragged);
    }

    inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p) { return mouseAt (c, p, p); }

    // Paints a component into an image the size of the component.
    inline juce::Image paintToImage (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }
}
