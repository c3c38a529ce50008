#include "gui/BandDisplay.h"

#include "gui/BandGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velk::gui
{

namespace
{
    constexpr float gridFrequencies[] = { 50.0f, 100.0f, 250.0f, 500.0f, 1000.0f, 2500.0f, 5000.0f, 10000.0f };
    constexpr int gridLevels[] = { 12, -12, -36, -60, -84 };

    const juce::Colour labelColour { 0x64dce8f2 };

    // Closed outline round the curve, thickness[i] above and below point i.
    juce::Path ribbonAround (const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<float>& thickness)
    {
        juce::Path ribbon;
        const size_t n = xs.size();
        if (n == 0 || ys.size() != n || thickness.size() != n)
            return ribbon;

        ribbon.startNewSubPath (xs[0], ys[0] - thickness[0]);
        for (size_t i = 1; i < n; ++i)
            ribbon.lineTo (xs[i], ys[i] - thickness[i]);
        for (size_t i = n; i-- > 0;)
            ribbon.lineTo (xs[i], ys[i] + thickness[i]);
        ribbon.closeSubPath();
        return ribbon;
    }
} // namespace

BandDisplay::BandDisplay (VelkExciterAudioProcessor& p) : processor (p)
{
}

void BandDisplay::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const auto panel = band::panelArea (w, h);
    const auto plot = band::drawnPlot (w, h);
    const float px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float bottom = plot.getBottom();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0e151d), panel.getX(), panel.getY(),
                                             juce::Colour (0xff0a0e14), panel.getRight(), panel.getBottom(), false));
    g.fillRoundedRectangle (panel, 0.08f * panel.getHeight());
    g.setColour (juce::Colour (0x1cffffff));
    g.drawRoundedRectangle (panel, 0.08f * panel.getHeight(), 1.0f);

    const auto state = processor.getBandDisplayState();
    // A local copy: the processor's snapshot is replaced on the next take.
    const VelkExciterAudioProcessor::SpectrumSnapshot snapshot = processor.takeLatestSnapshot();
    const float topHz = band::drawnAxisTopHz (snapshot.sampleRate, state.maxHz);

    if (! state.powered)
        return;

    const auto xFor = [&] (float hz) { return band::xForHz (plot, hz, topHz); };
    const auto yFor = [&] (float db) { return band::yForDb (plot, db); };

    g.setFont (juce::FontOptions (0.085f * ph));

    for (const float f : gridFrequencies)
    {
        if (f < band::axisLowHz || f > topHz)
            continue;

        const float x = xFor (f);
        if (bottom > py)
        {
            g.setColour (juce::Colour (0x18ffffff));
            g.fillRect (juce::Rectangle<float> ((float) std::round (x), py, 1.0f, ph));
        }

        g.setColour (labelColour);
        g.drawFittedText (band::frequencyLabel (f),
                          juce::Rectangle<int> ((int) std::round (x - 0.035f * pw), (int) std::round (bottom - 0.025f * ph),
                                                (int) std::round (0.07f * pw), (int) std::round (0.12f * ph)),
                          juce::Justification::centred, 1, 0.0f);
    }

    const juce::FontOptions smallFont (0.075f * ph);
    g.setFont (smallFont);

    for (const int d : gridLevels)
    {
        const float y = yFor ((float) d);
        if (pw > 0.0f)
        {
            g.setColour (juce::Colour (0x12ffffff));
            g.fillRect (juce::Rectangle<float> (px, (float) std::round (y), pw, 1.0f));
        }

        g.setColour (labelColour);
        g.drawFittedText (juce::String (d) + " dB",
                          juce::Rectangle<int> ((int) std::round (px + 0.006f * pw), (int) std::round (y - 0.05f * ph),
                                                (int) std::round (0.1f * pw), (int) std::round (0.1f * ph)),
                          juce::Justification::centredLeft, 1, 0.0f);
    }

    // Caption for the oversampling buttons, which the main panel lays over the header strip.
    g.setColour (juce::Colour (0x78dce8f2));
    g.setFont (smallFont);
    g.drawText ("Oversampling", juce::Rectangle<int> ((int) (0.7f * w), (int) (0.065f * h), (int) (0.1f * w), (int) (0.06f * h)),
                juce::Justification::centred, true);

    const float xLow = xFor (std::max (state.lowHz, 0.001f));
    const float xHigh = xFor (std::max (state.highHz, 0.001f));
    const float xCentre = state.centreHz < band::axisLowHz ? xFor (band::axisLowHz) : xFor (std::min (topHz, state.centreHz));
    // The band lights up with the harmonics it is generating, but never goes dark.
    const float glow = std::clamp (0.1f + 0.32f * state.activity, 0.1f, 0.32f);

    {
        // Edges beyond the axis top (analyser rate below the band's limit) are cut off here.
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (plot.toNearestInt());

        const juce::Rectangle<float> body (xLow, py + 0.12f * ph, std::max (2.0f, xHigh - xLow), 0.76f * ph);
        const float corner = 0.08f * ph;

        for (int i = 0; i < 4; ++i)
        {
            g.setColour (juce::Colour (0xff4fd4ff).withAlpha ((0.22f - 0.04f * (float) i) * glow));
            g.fillRoundedRectangle (body.expanded (0.01f * (float) i * pw, 0.016f * (float) i * ph), corner);
        }

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x4c3dbafa), body.getCentreX(), body.getY(),
                                                 juce::Colour (0xc21a3854), body.getCentreX(), body.getBottom(), false));
        g.fillRoundedRectangle (body, corner);
        g.setColour (juce::Colour (0x36ffffff));
        g.drawRoundedRectangle (body, corner, 1.2f);

        g.setColour (juce::Colour (0x3effffff));
        g.drawLine (xLow, py, xLow, bottom, 1.0f);
        g.drawLine (xHigh, py, xHigh, bottom, 1.0f);

        g.setColour (juce::Colour (0x78ffffff));
        g.drawLine (xCentre, py - 0.03f * ph, xCentre, bottom, 1.6f);

        const float handleWidth = std::max (0.005f * pw, 4.0f);
        g.setColour (juce::Colour (0xb4ffffff));
        for (const float x : { xLow, xHigh })
            g.fillRoundedRectangle (juce::Rectangle<float> (handleWidth, 0.16f * ph).withCentre ({ x, py + 0.5f * ph }), handleWidth);
    }

    drawMeasuredSpectra (g, plot, snapshot, band::axisLowHz, topHz);
}

void BandDisplay::drawMeasuredSpectra (juce::Graphics& g, juce::Rectangle<float> plot,
                                       const VelkExciterAudioProcessor::SpectrumSnapshot& snapshot,
                                       float lowestHz, float highestHz) const
{
    const float px = plot.getX(), pw = plot.getWidth(), ph = plot.getHeight();
    const int n = std::max ((int) std::round (0.72f * pw), 160);
    constexpr int numBins = VelkExciterAudioProcessor::SpectrumSnapshot::numBins;

    std::vector<float> xs ((size_t) n), ys ((size_t) n), harmonics ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        const float x = px + pw * (float) i / (float) (n - 1);
        float processedDb = band::floorDb;
        float harmonicsDb = band::floorDb;

        if (snapshot.sampleRate > 0.0)
        {
            const float t = std::clamp ((x - px) / std::max (pw, 1.0f), 0.0f, 1.0f);
            const float hz = lowestHz * std::pow (highestHz / lowestHz, t);
            processedDb = band::spectrumLevelAt (snapshot.processedDb.data(), numBins, snapshot.sampleRate, hz);
            harmonicsDb = band::spectrumLevelAt (snapshot.harmonicsDb.data(), numBins, snapshot.sampleRate, hz);
        }

        xs[(size_t) i] = x;
        ys[(size_t) i] = band::yForDb (plot, processedDb);
        harmonics[(size_t) i] = harmonicsDb;
    }

    juce::Path curve;
    curve.startNewSubPath (xs[0], ys[0]);
    for (int i = 1; i < n; ++i)
        curve.lineTo (xs[(size_t) i], ys[(size_t) i]);

    // The harmonics are not drawn as a curve of their own: they glow round the processed
    // curve where they are strong, so one can see which part of the output they feed.
    const auto widths = band::glowWidths (harmonics);
    const float widest = *std::max_element (widths.begin(), widths.end());

    if (widest > 0.0f)
    {
        struct Layer { float scale; juce::uint32 rgb; float alpha; };
        constexpr Layer layers[] = { { 0.27f, 0xff0a08, 0.27f }, { 0.152f, 0xff261a, 0.52f }, { 0.086f, 0xff4f38, 0.78f } };

        std::vector<float> thickness ((size_t) n);
        for (const auto& layer : layers)
        {
            for (int i = 0; i < n; ++i)
                thickness[(size_t) i] = ph * widths[(size_t) i] * layer.scale;

            g.setColour (juce::Colour (0xff000000 | layer.rgb).withAlpha (layer.alpha * widest));
            g.fillPath (ribbonAround (xs, ys, thickness));
        }
    }

    g.setColour (juce::Colour (0xc7fcfcfc));
    g.strokePath (curve, juce::PathStrokeType (std::max (0.01f * ph, 1.0f), juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}

//==============================================================================
void BandDisplay::mouseDown (const juce::MouseEvent& e)
{
    const auto live = processor.getBandDisplayState();
    if (! live.powered)
        return;

    dragStartState = live;
    const auto zones = band::HitZones::forBand ((float) getWidth(), (float) getHeight(),
                                                live.lowHz, live.highHz, live.centreHz, live.maxHz);
    const auto p = e.position;

    if (const int edge = zones.edgeAt (p); edge != 0)
    {
        dragMode = 2;
        dragEdge = edge;
    }
    else if (zones.inBody (p))
    {
        dragMode = 1;
        dragEdge = 0;
        // Keeps the point under the pointer fixed on the band, wherever it was grabbed.
        grabOffset = zones.centreX - p.x;
    }
    else
    {
        dragMode = 0;
        dragEdge = 0;
        grabOffset = 0.0f;
        return;
    }

    processor.beginUndoTransaction ("Edit Velk Band");
    ownsUndoTransaction = true;
}

void BandDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! processor.getBandDisplayState().powered)
        return;

    // Always from the state at the press, so the steps of one drag never add up.
    const auto plot = band::interactionPlot ((float) getWidth(), (float) getHeight());
    const float top = band::interactionAxisTopHz (dragStartState.maxHz);
    const float x = (float) e.x;

    if (dragMode == 1)
    {
        processor.setParamValue (VelkExciterAudioProcessor::paramFrequency,
                                 band::movedCentreHz (plot, x + grabOffset, dragStartState.maxHz));
    }
    else if (dragMode == 2)
    {
        const auto edited = band::draggedEdge (dragStartState.lowHz, dragStartState.highHz, dragStartState.maxHz,
                                               dragEdge, band::hzForX (plot, x, top));
        processor.setParamValue (VelkExciterAudioProcessor::paramFrequency, edited.frequencyHz);
        processor.setParamValue (VelkExciterAudioProcessor::paramWidth, edited.widthOctaves);
    }
}

void BandDisplay::mouseUp (const juce::MouseEvent&)
{
    if (ownsUndoTransaction)
    {
        processor.commitUndoTransactionIfNeeded();
        ownsUndoTransaction = false;
    }

    dragMode = 0;
    dragEdge = 0;

    // The top-left corner is outside every zone: the arrow stays until the pointer moves.
    if (processor.getBandDisplayState().powered)
        updateCursor ({ 0.0f, 0.0f });
    else
        setMouseCursor (juce::MouseCursor());
}

void BandDisplay::mouseMove (const juce::MouseEvent& e)
{
    if (processor.getBandDisplayState().powered)
        updateCursor (e.position);
    else
        setMouseCursor (juce::MouseCursor());
}

void BandDisplay::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor());
}

void BandDisplay::updateCursor (juce::Point<float> position)
{
    const auto live = processor.getBandDisplayState();
    const auto zones = band::HitZones::forBand ((float) getWidth(), (float) getHeight(),
                                                live.lowHz, live.highHz, live.centreHz, live.maxHz);

    if (zones.edgeAt (position) != 0)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (zones.overBand (position))
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor (juce::MouseCursor());
}

} // namespace velk::gui
