#include "gui/BandDisplay.h"

#include "gui/CachedImages.h"
#include "gui/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace velk::gui
{

namespace
{
    constexpr float gridFrequencies[] = { 50.0f, 100.0f, 250.0f, 500.0f, 1000.0f, 2500.0f, 5000.0f, 10000.0f };
    constexpr int gridLevels[] = { 12, -12, -36, -60, -84 };

    const juce::Colour labelColour { 0x64dce8f2 };
    const juce::Colour haloColour { 0xff4fd4ff };

    // The glow's three layers round the curve: half-thickness as a share of the plot
    // height per unit of width, colour, and opacity per unit of the widest glow.
    struct GlowLayer
    {
        float scale;
        juce::uint32 rgb;
        float alpha;
    };
    constexpr GlowLayer glowLayers[] = { { 0.27f, 0xff0a08, 0.27f }, { 0.152f, 0xff261a, 0.52f }, { 0.086f, 0xff4f38, 0.78f } };

    // Closed outline round the curve, plotHeight * widths[i] * scale above and below
    // point i; nothing unless the three sequences have one length. Where the thickness
    // is 0 the outline pinches to the curve and encloses nothing, so only the stretches
    // with some thickness are outlined, each from the pinch point before it to the one
    // after it: the same area, and far fewer edges for the rasteriser when the harmonics
    // are strong in only part of the spectrum.
    template <typename Outline>
    void outlineRibbon (const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<float>& widths,
                        float plotHeight, float scale, Outline& ribbon)
    {
        const size_t n = xs.size();
        if (n == 0 || ys.size() != n || widths.size() != n)
            return;

        const auto thickness = [&] (size_t i) { return plotHeight * widths[i] * scale; };

        for (size_t i = 0; i < n;)
        {
            if (thickness (i) <= 0.0f && (i + 1 == n || thickness (i + 1) <= 0.0f))
            {
                ++i;
                continue;
            }

            const size_t first = i;
            size_t last = i + 1;
            while (last < n - 1 && thickness (last) > 0.0f)
                ++last;
            last = std::min (last, n - 1);

            ribbon.startNewSubPath (xs[first], ys[first] - thickness (first));
            for (size_t k = first + 1; k <= last; ++k)
                ribbon.lineTo (xs[k], ys[k] - thickness (k));
            for (size_t k = last + 1; k-- > first;)
                ribbon.lineTo (xs[k], ys[k] + thickness (k));
            ribbon.closeSubPath();

            i = last == n - 1 ? n : last; // a pinch point also starts the next stretch
        }
    }

    float curveThickness (float plotHeight) noexcept { return std::max (0.01f * plotHeight, 1.0f); }

    // The image pixels an area of the component covers.
    juce::Rectangle<int> pixelsOf (juce::Rectangle<int> area, float pixelScale)
    {
        return (area.toFloat() * pixelScale).getSmallestIntegerContainer();
    }

    // Copies a block of pixels between two images of one format: the block `pixels` of
    // `to` gets the same-sized block of `from` that starts at `source`.
    void copyBlock (juce::Image& from, juce::Point<int> source, juce::Image& to, juce::Rectangle<int> pixels)
    {
        if (pixels.isEmpty())
            return;

        const juce::Image::BitmapData src (from, source.x, source.y, pixels.getWidth(), pixels.getHeight(),
                                           juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dest (to, pixels.getX(), pixels.getY(), pixels.getWidth(), pixels.getHeight(),
                                      juce::Image::BitmapData::readWrite);
        for (int y = 0; y < pixels.getHeight(); ++y)
            std::memcpy (dest.getLinePointer (y), src.getLinePointer (y), (size_t) (pixels.getWidth() * dest.pixelStride));
    }

    // Copies the pixels of an area (in component pixels) from one cached image to another
    // of the same size.
    void copyArea (juce::Image& from, juce::Image& to, juce::Rectangle<int> area, float pixelScale)
    {
        const auto pixels = pixelsOf (area, pixelScale).getIntersection (to.getBounds());
        copyBlock (from, pixels.getPosition(), to, pixels);
    }

    // Copies the pixels a footprint covers from one image to another of the same size.
    void copyFootprint (juce::Image& from, juce::Image& to, const PathFiller::Footprint& footprint)
    {
        if (footprint.isEmpty())
            return;

        const juce::Image::BitmapData src (from, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dest (to, juce::Image::BitmapData::readWrite);
        const juce::Range<int> columns (0, dest.width);

        for (size_t i = 0; i < footprint.rows.size(); ++i)
        {
            const int y = footprint.top + (int) i;
            const auto span = footprint.rows[i].getIntersectionWith (columns);
            if (y < 0 || y >= dest.height || span.isEmpty())
                continue;

            std::memcpy (dest.getPixelPointer (span.getStart(), y), src.getPixelPointer (span.getStart(), y),
                         (size_t) (span.getLength() * dest.pixelStride));
        }
    }
} // namespace

BandDisplay::BandDisplay (VelkExciterAudioProcessor& p) : processor (p)
{
}

float BandDisplay::topHz() const noexcept
{
    return band::drawnAxisTopHz (shownSnapshot.sampleRate, shownState.maxHz);
}

void BandDisplay::refresh()
{
    // The processor keeps one copy for all its editors; the serial tells this display
    // whether another editor has already taken a measurement it has not shown.
    const auto& newest = processor.takeLatestSnapshot();
    const auto serial = processor.getSnapshotSerial();
    const auto state = processor.getBandDisplayState();

    // The axis top depends on the measurement's rate too, so it is read before either moves.
    const bool wasPowered = shownState.powered;
    const float oldTop = topHz();
    const auto oldBand = bandKey();

    const bool newMeasurement = ! hasShownSnapshot || serial != shownSerial;
    if (newMeasurement)
    {
        shownSnapshot = newest;
        shownSerial = serial;
        hasShownSnapshot = true;
    }
    shownState = state;

    const auto plot = band::drawnPlot ((float) getWidth(), (float) getHeight());

    if (state.powered != wasPowered || ! juce::exactlyEqual (topHz(), oldTop))
    {
        layOutTrace (trace, plot, shownSnapshot, band::axisLowHz, topHz());
        frameDirty = allOfIt();
        traceOutOfDate = true;
        repaint();
        return;
    }

    if (! state.powered)
        return; // a switched-off display shows the bare panel, which nothing here moves

    // The band itself is redrawn into the underlay when painted; here only the area it
    // moves over is marked.
    if (const auto newBand = bandKey(); ! (newBand == oldBand))
        repaint (bandArea (oldBand).getUnion (bandArea (newBand)));

    if (! newMeasurement)
        return;

    layOutTrace (nextTrace, plot, shownSnapshot, band::axisLowHz, topHz());
    if (nextTrace.drawsTheSameAs (trace))
        return;

    repaint (trace.bounds.getUnion (nextTrace.bounds));
    std::swap (trace, nextTrace);
    traceOutOfDate = true;
}

void BandDisplay::parentHierarchyChanged()
{
    // Over an opaque parent the display paints that parent's pixels into its own images,
    // so the window need not paint the parent again under every frame.
    auto* parent = getParentComponent();
    setOpaque (parent != nullptr && parent->isOpaque());
    backdrop = {};
}

void BandDisplay::resized()
{
    layOutTrace (trace, band::drawnPlot ((float) getWidth(), (float) getHeight()), shownSnapshot, band::axisLowHz, topHz());
    frameDirty = allOfIt();
    traceOutOfDate = true;
}

//==============================================================================
BandDisplay::BackdropKey BandDisplay::backdropKeyFor (float pixelScale) const noexcept
{
    // Switched off, the display is the bare panel whatever the axis.
    auto* parent = isOpaque() ? getParentComponent() : nullptr;
    return { getWidth(), getHeight(), pixelScale,
             parent != nullptr ? getBounds() : juce::Rectangle<int>(),
             parent != nullptr ? parent->getLocalBounds() : juce::Rectangle<int>(),
             shownState.powered, shownState.powered ? topHz() : 0.0f };
}

BandDisplay::BandKey BandDisplay::bandKey() const noexcept
{
    // The band lights up with the harmonics it is generating, but never goes dark.
    const float glow = std::clamp (0.1f + 0.32f * shownState.activity, 0.1f, 0.32f);

    BandKey key { shownState.lowHz, shownState.highHz, shownState.centreHz, {} };
    for (size_t i = 0; i < key.haloAlphas.size(); ++i)
        key.haloAlphas[i] = haloColour.withAlpha ((0.22f - 0.04f * (float) i) * glow).getAlpha();
    return key;
}

juce::Rectangle<int> BandDisplay::bandArea (const BandKey& key) const noexcept
{
    if (! shownState.powered)
        return {};

    const auto plot = band::drawnPlot ((float) getWidth(), (float) getHeight());
    const float top = topHz();
    const float xLow = band::xForHz (plot, std::max (key.lowHz, 0.001f), top);
    const float xHigh = band::xForHz (plot, std::max (key.highHz, 0.001f), top);
    const float pw = plot.getWidth(), ph = plot.getHeight();

    // The outermost halo ring, the handles and the edge lines, with room for antialiasing;
    // the band is drawn clipped to the plot.
    const float reachX = std::max (0.03f * pw, 0.5f * std::max (0.005f * pw, 4.0f)) + 3.0f;
    const juce::Rectangle<float> extent (std::min (xLow, xHigh) - reachX, plot.getY(),
                                         std::max (2.0f, xHigh - xLow) + 2.0f * reachX, ph);
    return extent.getSmallestIntegerContainer().getIntersection (plot.toNearestInt());
}

void BandDisplay::updateCaches (float pixelScale)
{
    const auto key = backdropKeyFor (pixelScale);
    if (! backdrop.isValid() || ! (key == backdropKey))
    {
        renderBackdrop (key);
        backdropKey = key;
        bandPatches.clear();
        bandPatchBytes = 0;
        underlay = backdrop.createCopy();
        frame = backdrop.createCopy();
        underlayHasBand = false;
        frameDirty = allOfIt();
        traceOutOfDate = true;
        drawnFootprint = {};
        drawnTraceArea = {};
    }

    if (! key.powered)
        return;

    const auto band = bandKey();
    if (underlayHasBand && band == underlayBandKey)
        return;

    const auto area = bandArea (band);
    const auto changed = underlayHasBand ? area.getUnion (bandArea (underlayBandKey)) : area;
    renderBand (band, changed);
    underlayBandKey = band;
    underlayHasBand = true;
    frameDirty = frameDirty.getUnion (changed);
}

void BandDisplay::composeFrame()
{
    // Back to the underlay where it changed and where spectra were drawn, then the
    // spectra to show, whole: the frame then holds exactly the underlay and them.
    const auto area = frameDirty.getIntersection (allOfIt());
    frameDirty = {};
    if (area.isEmpty() && ! traceOutOfDate)
        return;

    traceOutOfDate = false;
    copyArea (underlay, frame, area, backdropKey.pixelScale);
    copyFootprint (underlay, frame, drawnFootprint);
    copyArea (underlay, frame, drawnTraceArea, backdropKey.pixelScale);
    drawnFootprint = {};
    drawnTraceArea = {};

    if (! shownState.powered || trace.xs.empty())
        return;

    if (juce::exactlyEqual (backdropKey.pixelScale, 1.0f))
    {
        // Pixel for pixel what drawTrace() would draw, but for the rounding of the curve's
        // bends (see RoundStroke), several times faster.
        const auto clip = trace.bounds.getIntersection (frame.getBounds());
        for (int layer = 0; layer < Trace::numRibbons && trace.widest > 0.0f; ++layer)
        {
            trace.ribbon (layer, spectrumOutline);
            filler.fill (frame, clip, spectrumOutline, trace.ribbonColour (layer));
        }

        trace.curve (curveOutliner, spectrumOutline);
        filler.fill (frame, clip, spectrumOutline, Trace::curveColour);
        filler.takeFootprint (drawnFootprint);
        return;
    }

    juce::Graphics g (frame);
    cached::scaleToComponent (g, backdropKey.pixelScale);
    drawTrace (g, trace);
    drawnTraceArea = trace.bounds;
}

void BandDisplay::renderBackdrop (const BackdropKey& key)
{
    auto* parent = isOpaque() ? getParentComponent() : nullptr;
    backdrop = cached::blankImage (parent != nullptr ? juce::Image::RGB : juce::Image::ARGB, key.width, key.height, key.pixelScale);
    juce::Graphics g (backdrop);
    cached::scaleToComponent (g, key.pixelScale);

    if (parent != nullptr)
    {
        juce::Graphics::ScopedSaveState behind (g);
        g.setOrigin (-key.placeInParent.getPosition());
        g.reduceClipRegion (key.placeInParent);
        parent->paint (g);
    }

    const float w = (float) key.width;
    const float h = (float) key.height;
    const auto panel = band::panelArea (w, h);
    const auto plot = band::plotInside (panel);
    const float px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float bottom = plot.getBottom();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0e151d), panel.getX(), panel.getY(),
                                             juce::Colour (0xff0a0e14), panel.getRight(), panel.getBottom(), false));
    g.fillRoundedRectangle (panel, 0.08f * panel.getHeight());
    g.setColour (juce::Colour (0x1cffffff));
    g.drawRoundedRectangle (panel, 0.08f * panel.getHeight(), 1.0f);

    if (! key.powered)
        return;

    g.setFont (juce::FontOptions (0.085f * ph));

    for (const float f : gridFrequencies)
    {
        if (f < band::axisLowHz || f > key.topHz)
            continue;

        const float x = band::xForHz (plot, f, key.topHz);
        if (bottom > py)
        {
            g.setColour (juce::Colour (0x18ffffff));
            g.fillRect (juce::Rectangle<float> ((float) roundHalfAway (x), py, 1.0f, ph));
        }

        g.setColour (labelColour);
        g.drawFittedText (band::frequencyLabel (f),
                          juce::Rectangle<int> (roundHalfAway (x - 0.035f * pw), roundHalfAway (bottom - 0.025f * ph),
                                                roundHalfAway (0.07f * pw), roundHalfAway (0.12f * ph)),
                          juce::Justification::centred, 1, 0.0f);
    }

    const juce::FontOptions smallFont (0.075f * ph);
    g.setFont (smallFont);

    for (const int d : gridLevels)
    {
        const float y = band::yForDb (plot, (float) d);
        if (pw > 0.0f)
        {
            g.setColour (juce::Colour (0x12ffffff));
            g.fillRect (juce::Rectangle<float> (px, (float) roundHalfAway (y), pw, 1.0f));
        }

        g.setColour (labelColour);
        g.drawFittedText (juce::String (d) + " dB",
                          juce::Rectangle<int> (roundHalfAway (px + 0.006f * pw), roundHalfAway (y - 0.05f * ph),
                                                roundHalfAway (0.1f * pw), roundHalfAway (0.1f * ph)),
                          juce::Justification::centredLeft, 1, 0.0f);
    }

    // Caption for the oversampling buttons, which the main panel lays over the header strip.
    g.setColour (juce::Colour (0x78dce8f2));
    g.setFont (smallFont);
    g.drawText ("Oversampling", juce::Rectangle<int> ((int) (0.7f * w), (int) (0.065f * h), (int) (0.1f * w), (int) (0.06f * h)),
                juce::Justification::centred, true);
}

void BandDisplay::renderBand (const BandKey& key, juce::Rectangle<int> areaToRestore)
{
    const auto area = bandArea (key);
    const auto pixels = pixelsOf (area, backdropKey.pixelScale).getIntersection (underlay.getBounds());

    // The band's glow flickers with the harmonics, but between a few dozen levels at most
    // (the alpha bytes of its rings), and a band that stays put looks the same at each
    // level every time: the drawings are kept and copied back. A kept drawing of a band
    // that has not moved covers all it must restore.
    const auto kept = std::find_if (bandPatches.begin(), bandPatches.end(), [&] (const auto& p) { return p.key == key; });
    if (kept == bandPatches.end() || areaToRestore != area)
        copyArea (backdrop, underlay, areaToRestore, backdropKey.pixelScale); // back to the bare backdrop

    if (pixels.isEmpty())
        return;

    if (kept != bandPatches.end())
    {
        copyBlock (kept->pixels, {}, underlay, pixels);
        std::rotate (kept, kept + 1, bandPatches.end());
        return;
    }

    {
        juce::Graphics g (underlay);
        cached::scaleToComponent (g, backdropKey.pixelScale);
        g.reduceClipRegion (areaToRestore);
        drawBand (g, key);
    }

    const auto bytesOf = [format = underlay.getFormat()] (int width, int height)
    {
        return (size_t) width * (size_t) height * (format == juce::Image::RGB ? 3u : 4u);
    };
    const auto bytes = bytesOf (pixels.getWidth(), pixels.getHeight());
    if (bytes > maxBandPatchBytes)
        return; // too big to keep: what is kept stays

    while (! bandPatches.empty() && bandPatchBytes + bytes > maxBandPatchBytes)
    {
        const auto& oldest = bandPatches.front().pixels;
        bandPatchBytes -= bytesOf (oldest.getWidth(), oldest.getHeight());
        bandPatches.erase (bandPatches.begin());
    }

    BandPatch patch { key, juce::Image (underlay.getFormat(), pixels.getWidth(), pixels.getHeight(), false) };
    copyBlock (underlay, pixels.getPosition(), patch.pixels, patch.pixels.getBounds());
    bandPatches.push_back (std::move (patch));
    bandPatchBytes += bytes;
}

void BandDisplay::drawBand (juce::Graphics& g, const BandKey& key) const
{
    const auto plot = band::drawnPlot ((float) getWidth(), (float) getHeight());
    const float py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float bottom = plot.getBottom();
    const float top = topHz();

    const float xLow = band::xForHz (plot, std::max (key.lowHz, 0.001f), top);
    const float xHigh = band::xForHz (plot, std::max (key.highHz, 0.001f), top);
    const float xCentre = key.centreHz < band::axisLowHz ? band::xForHz (plot, band::axisLowHz, top)
                                                         : band::xForHz (plot, std::min (top, key.centreHz), top);

    // Edges beyond the axis top (analyser rate below the band's limit) are cut off here.
    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (plot.toNearestInt());

    const juce::Rectangle<float> body (xLow, py + 0.12f * ph, std::max (2.0f, xHigh - xLow), 0.76f * ph);
    const float corner = 0.08f * ph;

    for (size_t i = 0; i < key.haloAlphas.size(); ++i)
    {
        g.setColour (haloColour.withAlpha (key.haloAlphas[i]));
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

void BandDisplay::paint (juce::Graphics& g)
{
    const float pixelScale = cached::pixelScaleOf (g);
    updateCaches (pixelScale);
    composeFrame();
    cached::draw (g, frame, pixelScale);
}

//==============================================================================
void BandDisplay::layOutTrace (Trace& t, juce::Rectangle<float> plot, const SpectrumSnapshot& snapshot,
                               float lowestHz, float highestHz)
{
    const float px = plot.getX(), pw = plot.getWidth(), ph = plot.getHeight();
    const int n = std::max (roundHalfAway (0.72f * pw), 160);
    constexpr int numBins = SpectrumSnapshot::numBins;

    t.xs.resize ((size_t) n);
    t.ys.resize ((size_t) n);
    t.harmonics.resize ((size_t) n);

    for (int i = 0; i < n; ++i)
        t.xs[(size_t) i] = px + pw * (float) i / (float) (n - 1);

    // Each point reads the spectra at the same frequency frame after frame: worked out
    // once, with the frequency per pixel of the log axis, for this plot and rate.
    auto& lookup = t.lookup;
    if (snapshot.sampleRate > 0.0
        && (lookup.positions.size() != (size_t) n || lookup.plot != plot || ! juce::exactlyEqual (lookup.lowestHz, lowestHz)
            || ! juce::exactlyEqual (lookup.highestHz, highestHz) || ! juce::exactlyEqual (lookup.sampleRate, snapshot.sampleRate)))
    {
        lookup.positions.resize ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const float t01 = std::clamp ((t.xs[(size_t) i] - px) / std::max (pw, 1.0f), 0.0f, 1.0f);
            const float hz = lowestHz * std::pow (highestHz / lowestHz, t01);
            lookup.positions[(size_t) i] = band::binPositionAt (numBins, snapshot.sampleRate, hz);
        }
        lookup.plot = plot;
        lookup.lowestHz = lowestHz;
        lookup.highestHz = highestHz;
        lookup.sampleRate = snapshot.sampleRate;
    }

    for (int i = 0; i < n; ++i)
    {
        float processedDb = band::floorDb;
        float harmonicsDb = band::floorDb;

        if (snapshot.sampleRate > 0.0)
        {
            processedDb = band::levelAt (snapshot.processedDb.data(), lookup.positions[(size_t) i]);
            harmonicsDb = band::levelAt (snapshot.harmonicsDb.data(), lookup.positions[(size_t) i]);
        }

        t.ys[(size_t) i] = band::yForDb (plot, processedDb);
        t.harmonics[(size_t) i] = harmonicsDb;
    }

    // The harmonics are not drawn as a curve of their own: they glow round the processed
    // curve where they are strong, so one can see which part of the output they feed.
    band::glowWidths (t.harmonics, t.widths, t.smoothed);
    t.widest = *std::max_element (t.widths.begin(), t.widths.end());
    t.plotHeight = ph;

    const float glowReach = t.widest > 0.0f ? ph * glowLayers[0].scale : 0.0f;
    float minY = t.ys[0], maxY = minY;
    for (int i = 0; i < n; ++i)
    {
        const float reach = glowReach * t.widths[(size_t) i];
        minY = std::min (minY, t.ys[(size_t) i] - reach);
        maxY = std::max (maxY, t.ys[(size_t) i] + reach);
    }
    // Room for the stroke's round caps and the antialiasing round every edge.
    const float margin = 0.5f * curveThickness (ph) + 2.0f;
    t.bounds = juce::Rectangle<float>::leftTopRightBottom (t.xs.front() - margin, minY - margin, t.xs.back() + margin, maxY + margin)
                   .getSmallestIntegerContainer();
}

const juce::Colour BandDisplay::Trace::curveColour { 0xc7fcfcfc };

juce::Path BandDisplay::Trace::ribbon (int layer) const
{
    juce::Path path;
    outlineRibbon (xs, ys, widths, plotHeight, glowLayers[layer].scale, path);
    return path;
}

void BandDisplay::Trace::ribbon (int layer, PathFiller::Polygons& outline) const
{
    outline.clear();
    outlineRibbon (xs, ys, widths, plotHeight, glowLayers[layer].scale, outline);
}

juce::Colour BandDisplay::Trace::ribbonColour (int layer) const
{
    return juce::Colour (0xff000000 | glowLayers[layer].rgb).withAlpha (glowLayers[layer].alpha * widest);
}

juce::Path BandDisplay::Trace::curve() const
{
    juce::Path path;
    if (xs.empty())
        return path;

    path.preallocateSpace ((int) (3 * xs.size() + 1));
    path.startNewSubPath (xs[0], ys[0]);
    for (size_t i = 1; i < xs.size(); ++i)
        path.lineTo (xs[i], ys[i]);
    return path;
}

void BandDisplay::Trace::curve (RoundStroke& stroke, PathFiller::Polygons& outline) const
{
    stroke.outline (xs.data(), ys.data(), std::min (xs.size(), ys.size()), curveThickness (plotHeight), outline);
}

juce::PathStrokeType BandDisplay::Trace::curveStroke() const
{
    return { curveThickness (plotHeight), juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

bool BandDisplay::Trace::drawsTheSameAs (const Trace& other) const noexcept
{
    return juce::exactlyEqual (widest, other.widest) && juce::exactlyEqual (plotHeight, other.plotHeight) && xs == other.xs
        && ys == other.ys && widths == other.widths;
}

void BandDisplay::drawTrace (juce::Graphics& g, const Trace& t)
{
    if (t.xs.empty())
        return;

    for (int layer = 0; layer < Trace::numRibbons && t.widest > 0.0f; ++layer)
    {
        g.setColour (t.ribbonColour (layer));
        g.fillPath (t.ribbon (layer));
    }

    g.setColour (Trace::curveColour);
    g.strokePath (t.curve(), t.curveStroke());
}

void BandDisplay::drawMeasuredSpectra (juce::Graphics& g, juce::Rectangle<float> plot, const SpectrumSnapshot& snapshot,
                                       float lowestHz, float highestHz) const
{
    Trace t;
    layOutTrace (t, plot, snapshot, lowestHz, highestHz);
    drawTrace (g, t);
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

    if (const auto edge = zones.edgeAt (p); edge != Edge::none)
    {
        dragMode = DragMode::moveEdge;
        dragEdge = edge;
    }
    else if (zones.inBody (p))
    {
        dragMode = DragMode::moveBand;
        dragEdge = Edge::none;
        // Keeps the point under the pointer fixed on the band, wherever it was grabbed.
        grabOffset = zones.centreX - p.x;
    }
    else
    {
        dragMode = DragMode::none;
        dragEdge = Edge::none;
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

    if (dragMode == DragMode::moveBand)
    {
        processor.setParamValue (VelkExciterAudioProcessor::paramFrequency,
                                 band::movedCentreHz (plot, x + grabOffset, dragStartState.maxHz));
    }
    else if (dragMode == DragMode::moveEdge)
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

    dragMode = DragMode::none;
    dragEdge = Edge::none;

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

    if (zones.edgeAt (position) != Edge::none)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (zones.overBand (position))
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor (juce::MouseCursor());
}

} // namespace velk::gui
