#pragma once

#include "processor/SpectrumAnalyser.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The maths behind the band display, kept free of any component so it can be checked on
// its own: the log-frequency axis, the dB axis, the hit zones of the band and what a drag
// does to Frequency and Width.
namespace velk::gui::band
{

constexpr float axisLowHz = 20.0f;

// The level axis spans exactly what the analysers can measure.
constexpr float floorDb = SpectrumSnapshot::floorDb;
constexpr float ceilingDb = SpectrumSnapshot::ceilingDb;

enum class Edge
{
    none,
    lower,
    upper
};

// Header strip on top (the oversampling buttons sit over it), margins round the plot.
inline juce::Rectangle<float> plotInside (juce::Rectangle<float> area) noexcept
{
    const float header = std::min (area.getHeight(), 0.2f * area.getHeight());
    const float marginX = 0.042f * area.getWidth();
    const float marginY = 0.07f * (area.getHeight() - header);
    return { area.getX() + marginX,
             area.getY() + header + marginY,
             std::max (0.0f, area.getWidth() - 2.0f * marginX),
             std::max (0.0f, area.getHeight() - header - 2.0f * marginY) };
}

// The drawn panel, inset a little from the component's edges.
inline juce::Rectangle<float> panelArea (float width, float height) noexcept
{
    const float insetX = 0.012f * width;
    const float insetY = 0.05f * height;
    return { insetX, insetY, std::max (0.0f, width - 2.0f * insetX), std::max (0.0f, height - 2.0f * insetY) };
}

inline juce::Rectangle<float> drawnPlot (float width, float height) noexcept
{
    return plotInside (panelArea (width, height));
}

// The mouse works on the layout of the whole component, without the panel inset, so the
// grab zones reach slightly past what is drawn.
inline juce::Rectangle<float> interactionPlot (float width, float height) noexcept
{
    return plotInside ({ 0.0f, 0.0f, width, height });
}

// Top of the drawn axis: kept below the snapshot's Nyquist, where the analyser has
// nothing meaningful to show, and never above where the band itself may go.
inline float drawnAxisTopHz (double snapshotSampleRate, float maxHz) noexcept
{
    const float byRate = snapshotSampleRate > 0.0 ? (float) (0.48 * snapshotSampleRate) : maxHz;
    return std::max (40.0f, std::min (byRate, maxHz));
}

// The drag axis follows the band's own limit only, whatever the analyser's rate.
inline float interactionAxisTopHz (float maxHz) noexcept
{
    return std::max (maxHz, 40.0f);
}

inline float xForHz (juce::Rectangle<float> plot, float hz, float topHz) noexcept
{
    return plot.getX() + plot.getWidth() * std::log (hz / axisLowHz) / std::log (topHz / axisLowHz);
}

// Edges and centre pinned to the axis, so a handle never leaves the plot horizontally.
inline float clampedXForHz (juce::Rectangle<float> plot, float hz, float topHz) noexcept
{
    return xForHz (plot, hz < axisLowHz ? axisLowHz : std::min (topHz, hz), topHz);
}

// -96 dB rests a little above the bottom and +12 dB a little below the top, so the
// curve never sits on the plot's border.
inline float yForDb (juce::Rectangle<float> plot, float db) noexcept
{
    const float n = db < floorDb ? 0.0f : (db > ceilingDb ? 1.0f : (db - floorDb) / (ceilingDb - floorDb));
    return plot.getBottom() - plot.getHeight() * (0.08f + 0.84f * n);
}

// Inverse of the axis for a pointer x, pinned to the plot.
inline float hzForX (juce::Rectangle<float> plot, float x, float topHz) noexcept
{
    const float inside = std::clamp (x, plot.getX(), plot.getRight());
    const float t = std::clamp ((inside - plot.getX()) / std::max (plot.getWidth(), 1.0f), 0.0f, 1.0f);
    return axisLowHz * std::pow (topHz / axisLowHz, t);
}

inline juce::String frequencyLabel (float hz)
{
    if (hz < 1000.0f)
        return juce::String ((int) std::round (hz));

    const float k = hz / 1000.0f;
    if (std::abs (k - std::round (k)) < 0.01f)
        return juce::String ((int) std::round (k)) + "k";

    return juce::String (k, 1) + "k";
}

//==============================================================================
// Where the band's grab zones lie for one band state, in component coordinates.
struct HitZones
{
    juce::Rectangle<float> plot;
    float lowX = 0.0f, highX = 0.0f, centreX = 0.0f;
    float reach = 14.0f; // half the width of an edge's zone

    static HitZones forBand (float width, float height, float lowHz, float highHz, float centreHz, float maxHz) noexcept
    {
        HitZones z;
        z.plot = interactionPlot (width, height);
        const float top = interactionAxisTopHz (maxHz);
        z.lowX = clampedXForHz (z.plot, lowHz, top);
        z.highX = clampedXForHz (z.plot, highHz, top);
        z.centreX = clampedXForHz (z.plot, centreHz, top);
        // Edges are thin on screen; a generous zone makes them easy to catch.
        z.reach = std::max (0.016f * z.plot.getWidth(), 14.0f);
        return z;
    }

    // Left and top borders belong to the zone, right and bottom ones do not.
    bool inEdgeZone (float edgeX, juce::Point<float> p) const noexcept
    {
        const float dy = 0.4f * reach;
        return p.x >= edgeX - reach && p.x < edgeX + reach
            && p.y >= plot.getY() - dy && p.y < plot.getBottom() + dy;
    }

    // On a narrow band the zones overlap and the nearer edge wins; an exact tie goes to
    // the lower edge.
    Edge edgeAt (juce::Point<float> p) const noexcept
    {
        const bool low = inEdgeZone (lowX, p);
        const bool high = inEdgeZone (highX, p);

        if (low && high)
            return std::abs (p.x - highX) < std::abs (p.x - lowX) ? Edge::upper : Edge::lower;

        return high ? Edge::upper : (low ? Edge::lower : Edge::none);
    }

    bool inBody (juce::Point<float> p) const noexcept
    {
        return lowX <= p.x && p.x <= highX && plot.getY() <= p.y && p.y <= plot.getBottom();
    }

    // The hand also shows below the plot, over the frequency labels, where a press does
    // nothing; only the header strip above is excluded.
    bool overBand (juce::Point<float> p) const noexcept
    {
        return lowX <= p.x && p.x <= highX && p.y >= plot.getY();
    }
};

//==============================================================================
struct BandParameters
{
    float frequencyHz;
    float widthOctaves;
};

// Dragging the body moves the centre only: the width in octaves is kept.
inline float movedCentreHz (juce::Rectangle<float> plot, float centreX, float maxHz) noexcept
{
    return std::clamp (hzForX (plot, centreX, interactionAxisTopHz (maxHz)), axisLowHz, std::max (axisLowHz, maxHz));
}

// Dragging one edge keeps the other where it was at the press. The edges may not cross:
// they stay at least 1 % apart before Width's own range applies.
inline BandParameters draggedEdge (float lowHz, float highHz, float maxHz, Edge edge, float pointerHz) noexcept
{
    const float top = interactionAxisTopHz (maxHz);
    float lo = lowHz;
    float hi = highHz;

    if (edge == Edge::upper)
        hi = std::max (1.01f * lo, std::min (top, pointerHz));
    else if (edge == Edge::lower)
        lo = pointerHz < axisLowHz ? axisLowHz : std::min (hi / 1.01f, pointerHz);

    const float frequency = std::clamp (std::sqrt (lo * hi), axisLowHz, std::max (axisLowHz, maxHz));
    const float octaves = std::log2 (std::max (1.0001f, hi / std::max (lo, axisLowHz)));
    return { frequency, std::clamp (octaves, 0.25f, 5.0f) };
}

//==============================================================================
// Where a frequency falls in a spectrum of numBins bins: the bins either side and how far
// it lies from the lower one. The top bin is mapped to Nyquist, which stretches the
// spectrum by one bin in 4096: invisible on this axis.
struct BinPosition
{
    int below = 0, above = 1;
    double fraction = 0.0;
};

inline BinPosition binPositionAt (int numBins, double sampleRate, float hz) noexcept
{
    const double nyquist = 0.5 * sampleRate;
    const double f = hz < 0.0f ? 0.0 : std::min (nyquist, (double) hz);
    const double pos = f / (nyquist > 1.0 ? nyquist : 1.0) * (double) (numBins - 1);
    const int k = std::clamp ((int) std::floor (pos), 0, numBins - 1);
    return { k, std::min (k, numBins - 2) + 1, pos - k };
}

// Linear interpolation between the two bins; a level that is not finite reads as the floor.
inline float levelAt (const float* bins, BinPosition p) noexcept
{
    const float value = (float) (bins[p.below] + p.fraction * (bins[p.above] - bins[p.below]));
    return std::isfinite (value) ? value : floorDb;
}

// How thick the red glow round the curve is at each point, 0..1. The glow follows the
// shape of the harmonic spectrum relative to its own peak (24 dB of range), and its
// overall strength follows how loud that peak is, from nothing at -86 dB to full at -32.
// `smoothed` is room to work in; neither it nor `widths` allocates once grown.
inline void glowWidths (const std::vector<float>& harmonicsDb, std::vector<float>& widths, std::vector<float>& smoothed)
{
    const int n = (int) harmonicsDb.size();
    widths.assign ((size_t) n, 0.0f);
    if (n == 0)
        return;

    static constexpr float kernel[] = { 0.08f, 0.22f, 0.40f, 0.22f, 0.08f };
    smoothed.resize ((size_t) n);

    // Past either end the nearest end stands in; inside, the five taps need no limits.
    const auto smooth = [&] (int i, auto at)
    {
        float sum = 0.0f;
        for (int j = -2; j <= 2; ++j)
            sum += kernel[j + 2] * harmonicsDb[(size_t) at (i + j)];
        smoothed[(size_t) i] = sum;
    };
    const auto limited = [n] (int k) { return std::clamp (k, 0, n - 1); };
    const auto direct = [] (int k) { return k; };

    for (int i = 0; i < std::min (2, n); ++i)
        smooth (i, limited);
    for (int i = 2; i < n - 2; ++i)
        smooth (i, direct);
    for (int i = std::max (2, n - 2); i < n; ++i)
        smooth (i, limited);

    const float peak = std::max (floorDb, *std::max_element (smoothed.begin(), smoothed.end()));
    const float presence = std::pow (std::clamp ((peak + 86.0f) / 54.0f, 0.0f, 1.0f), 0.58f);

    for (int i = 0; i < n; ++i)
    {
        const float r = std::clamp ((smoothed[(size_t) i] - peak + 24.0f) / 24.0f, 0.0f, 1.0f);
        // Most of a spectrum lies far below its peak or at it, where the power is 0 or 1.
        const float shaped = r <= 0.0f ? 0.0f : (r >= 1.0f ? 1.0f : std::pow (r, 1.12f));
        const float w = presence * shaped;
        widths[(size_t) i] = w < 0.008f ? 0.0f : w;
    }
}

inline std::vector<float> glowWidths (const std::vector<float>& harmonicsDb)
{
    std::vector<float> widths, smoothed;
    glowWidths (harmonicsDb, widths, smoothed);
    return widths;
}

} // namespace velk::gui::band
