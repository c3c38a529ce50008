#pragma once

#include "PluginProcessor.h"
#include "gui/BandGeometry.h"
#include "gui/PathFiller.h"
#include "gui/RoundStroke.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace velk::gui
{

// The band/spectrum graph of the main panel: the band on a log-frequency axis over the
// measured processed spectrum, the harmonics as a red glow, and draggable band body and
// edges that set Frequency and Width, one undo step per drag.
//
// It owns no timer: the main panel calls refresh() on every tick, which takes the newest
// measurement and band state and repaints only what they change. paint() draws from the
// copies kept here and never touches the processor's queue, so any number of open
// editors each show every measurement. What stays put between frames (panel, grid,
// labels, the band itself) is kept in images and redrawn only when the size, the pixel
// scale, the power, the axis or the band change; a new measurement redraws the spectra
// over them, in the parts of the display the old and the new spectra cover.
class BandDisplay : public juce::Component
{
public:
    enum class DragMode
    {
        none,
        moveBand,
        moveEdge
    };

    using Edge = band::Edge;
    using SpectrumSnapshot = VelkExciterAudioProcessor::SpectrumSnapshot;

    explicit BandDisplay (VelkExciterAudioProcessor& processor);

    // Message thread: the newest measurement (if there is one this display has not shown
    // yet) and the band state; repaints what changed.
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    void updateCursor (juce::Point<float> position);

    void drawMeasuredSpectra (juce::Graphics& g, juce::Rectangle<float> plot, const SpectrumSnapshot& snapshot,
                              float lowestHz, float highestHz) const;

    DragMode getDragMode() const noexcept { return dragMode; }
    Edge getDragEdge() const noexcept { return dragEdge; }
    const SpectrumSnapshot& getShownSnapshot() const noexcept { return shownSnapshot; }

    // The processed curve and the harmonics' glow round it, laid out for one plot.
    struct Trace
    {
        std::vector<float> xs, ys, widths;
        float widest = 0.0f;
        float plotHeight = 0.0f;
        juce::Rectangle<int> bounds; // what the curve and the glow cover, antialiasing included

        bool drawsTheSameAs (const Trace& other) const noexcept;

        // The three glow ribbons, widest first, with their colours, and the curve.
        juce::Path ribbon (int layer) const;
        void ribbon (int layer, PathFiller::Polygons& outline) const;
        juce::Colour ribbonColour (int layer) const;
        juce::Path curve() const;
        void curve (RoundStroke& stroke, PathFiller::Polygons& outline) const;
        juce::PathStrokeType curveStroke() const;
        static const juce::Colour curveColour;
        static constexpr int numRibbons = 3;

        // Kept from one layout to the next: where each point reads the spectra (for the
        // plot, axis and rate it was worked out for), and room to work in.
        struct Lookup
        {
            juce::Rectangle<float> plot;
            float lowestHz = 0.0f, highestHz = 0.0f;
            double sampleRate = 0.0;
            std::vector<band::BinPosition> positions;
        };
        Lookup lookup;
        std::vector<float> harmonics, smoothed;
    };

    static void layOutTrace (Trace& trace, juce::Rectangle<float> plot, const SpectrumSnapshot& snapshot,
                             float lowestHz, float highestHz);
    static void drawTrace (juce::Graphics& g, const Trace& trace);

private:
    // Everything the cached images depend on, apart from the component's size.
    struct BackdropKey
    {
        int width = 0, height = 0;
        float pixelScale = 0.0f;
        juce::Rectangle<int> placeInParent; // what of an opaque parent shows behind the panel
        juce::Rectangle<int> parentArea;
        bool powered = false;
        float topHz = 0.0f;

        bool operator== (const BackdropKey& o) const noexcept
        {
            return width == o.width && height == o.height && juce::exactlyEqual (pixelScale, o.pixelScale)
                && placeInParent == o.placeInParent && parentArea == o.parentArea && powered == o.powered
                && juce::exactlyEqual (topHz, o.topHz);
        }
    };

    struct BandKey
    {
        float lowHz = 0.0f, highHz = 0.0f, centreHz = 0.0f;
        std::array<juce::uint8, 4> haloAlphas {}; // all that the activity changes in the picture

        bool operator== (const BandKey& o) const noexcept
        {
            return juce::exactlyEqual (lowHz, o.lowHz) && juce::exactlyEqual (highHz, o.highHz)
                && juce::exactlyEqual (centreHz, o.centreHz) && haloAlphas == o.haloAlphas;
        }
    };

    float topHz() const noexcept;
    BackdropKey backdropKeyFor (float pixelScale) const noexcept;
    BandKey bandKey() const noexcept;
    juce::Rectangle<int> bandArea (const BandKey& key) const noexcept;
    void updateCaches (float pixelScale);
    void renderBackdrop (const BackdropKey& key);
    void renderBand (const BandKey& key, juce::Rectangle<int> areaToRestore);
    void drawBand (juce::Graphics& g, const BandKey& key) const;
    void composeFrame();
    juce::Rectangle<int> allOfIt() const noexcept { return getLocalBounds(); }

    VelkExciterAudioProcessor& processor;
    DragMode dragMode = DragMode::none;
    Edge dragEdge = Edge::none;
    BandDisplayState dragStartState;
    float grabOffset = 0.0f;
    bool ownsUndoTransaction = false;

    // What is on screen: the state and measurement of the last refresh.
    BandDisplayState shownState;
    SpectrumSnapshot shownSnapshot;
    std::uint64_t shownSerial = 0;
    bool hasShownSnapshot = false;
    Trace trace, nextTrace;

    // backdrop: panel, grid, labels and caption, over what the parent paints behind them
    // when the parent is opaque (the display is then opaque too, and its images are plain
    // RGB that copy straight onto the window). underlay: the backdrop with the band drawn
    // into it, which each frame starts from.
    // frame: the underlay with the spectra drawn over it, what paint() puts on screen.
    // frameDirty is where it must be copied afresh from the underlay; traceOutOfDate says
    // the spectra drawn in it are not the ones to show.
    juce::Image backdrop, underlay, frame;
    BackdropKey backdropKey;
    BandKey underlayBandKey;
    bool underlayHasBand = false;
    juce::Rectangle<int> frameDirty;
    bool traceOutOfDate = true;

    // Where the spectra drawn into the frame lie: per row, as the filler drew them, or as
    // a rectangle where JUCE drew them (on a high-density screen).
    PathFiller::Footprint drawnFootprint;
    juce::Rectangle<int> drawnTraceArea;

    PathFiller filler;
    RoundStroke curveOutliner;
    PathFiller::Polygons spectrumOutline;

    // The band as last drawn over the backdrop, for the band states seen lately (see
    // renderBand), up to a few megabytes.
    struct BandPatch
    {
        BandKey key;
        juce::Image pixels;
    };
    static constexpr size_t maxBandPatchBytes = 8u << 20;
    std::vector<BandPatch> bandPatches;
    size_t bandPatchBytes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandDisplay)
};

} // namespace velk::gui
