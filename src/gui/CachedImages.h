#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

// Helpers for drawing that is kept in images between frames. An image is cached at the
// context's physical pixel scale, so on a high-density screen it stays as sharp as
// drawing straight onto the screen would be.
namespace velk::gui::cached
{

inline float pixelScaleOf (juce::Graphics& g) noexcept
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

// A cleared image for a component of width x height at pixelScale, with a context that
// draws in component coordinates onto it.
inline juce::Image blankImage (juce::Image::PixelFormat format, int width, int height, float pixelScale)
{
    return { format, std::max (1, (int) std::ceil ((float) width * pixelScale)),
             std::max (1, (int) std::ceil ((float) height * pixelScale)), true };
}

inline void scaleToComponent (juce::Graphics& g, float pixelScale)
{
    if (! juce::exactlyEqual (pixelScale, 1.0f))
        g.addTransform (juce::AffineTransform::scale (pixelScale));
}

// At the usual scale of 1 this is a straight copy onto the component's pixel grid.
inline void draw (juce::Graphics& g, const juce::Image& image, float pixelScale)
{
    g.setOpacity (1.0f);
    if (juce::exactlyEqual (pixelScale, 1.0f))
        g.drawImageAt (image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / pixelScale));
}

} // namespace velk::gui::cached
