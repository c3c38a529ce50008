#include "gui/BandDisplay.h"
#include "gui/BandGeometry.h"
#include "gui/PathFiller.h"
#include "gui/RoundStroke.h"
#include "RecordingWindow.h"
#include "TestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

using velk::gui::BandDisplay;
namespace band = velk::gui::band;
using Edge = band::Edge;
using DragMode = BandDisplay::DragMode;

namespace
{

// The layouts worked out again here, in double, so the component's float maths is
// checked against an independent derivation.
struct Plot
{
    double x, y, w, h;
    double bottom() const { return y + h; }
};

Plot expectedDrawnPlot (double w, double h)
{
    const double panelX = 0.012 * w, panelY = 0.05 * h;
    const double panelW = w - 2.0 * panelX, panelH = h - 2.0 * panelY;
    const double header = 0.2 * panelH;
    const double mx = 0.042 * panelW, my = 0.07 * (panelH - header);
    return { panelX + mx, panelY + header + my, panelW - 2.0 * mx, panelH - header - 2.0 * my };
}

Plot expectedMousePlot (double w, double h)
{
    const double header = 0.2 * h;
    return { 0.042 * w, header + 0.07 * (h - header), w - 2.0 * 0.042 * w, (h - header) * 0.86 };
}

double axisFraction (double hz, double topHz) { return std::log (hz / 20.0) / std::log (topHz / 20.0); }
double xAt (const Plot& p, double hz, double topHz) { return p.x + p.w * axisFraction (hz, topHz); }
double yAt (const Plot& p, double db) { return p.bottom() - p.h * (0.08 + 0.84 * (std::clamp (db, -96.0, 12.0) + 96.0) / 108.0); }
double hzAt (const Plot& p, double x, double topHz) { return 20.0 * std::pow (topHz / 20.0, std::clamp ((x - p.x) / p.w, 0.0, 1.0)); }

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, p, now, 1, false };
}

// What the display shows after the panel's next tick: the newest state, then a paint,
// at `scale` image pixels per component pixel (2 for a high-density screen).
juce::Image paintOf (BandDisplay& display, int scale = 1)
{
    display.refresh();
    juce::Image image (juce::Image::ARGB, scale * display.getWidth(), scale * display.getHeight(), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    display.paint (g);
    return image;
}

// What a pixel looks like on a black background, so faint antialiased edges stay faint.
juce::Colour pixel (const juce::Image& image, int x, int y) { return juce::Colours::black.overlaidWith (image.getPixelAt (x, y)); }
int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

// The curve is a near-white stroke; only the handles, and the centre line where it crosses
// the band's outline, are as light in all three channels.
bool isCurvePixel (juce::Colour c) { return std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) > 150; }
bool isGlowPixel (juce::Colour c) { return c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60; }

int topmostCurveRow (const juce::Image& image, int column, const Plot& p)
{
    for (int y = (int) p.y; y <= (int) p.bottom(); ++y)
        if (isCurvePixel (pixel (image, column, y)))
            return y;
    return -1;
}

TestRig::Signal slice (const TestRig::Signal& s, int start, int length)
{
    TestRig::Signal part;
    for (const auto& ch : s)
        part.emplace_back (ch.begin() + start, ch.begin() + start + length);
    return part;
}

float param (VelkExciterAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

} // namespace

//==============================================================================
TEST (BandDisplayGeometry, LayoutAndAxes)
{
    // 1000 x 400: panel (12, 20, 976, 360), header 72, margins 40.992 / 20.16.
    const auto plot = band::drawnPlot (1000.0f, 400.0f);
    EXPECT_NEAR (plot.getX(), 52.992, 1e-3);
    EXPECT_NEAR (plot.getY(), 112.16, 1e-3);
    EXPECT_NEAR (plot.getWidth(), 894.016, 1e-3);
    EXPECT_NEAR (plot.getHeight(), 247.68, 1e-3);

    const auto mouse = band::interactionPlot (1000.0f, 400.0f);
    EXPECT_NEAR (mouse.getX(), 42.0, 1e-3);
    EXPECT_NEAR (mouse.getY(), 80.0 + 22.4, 1e-3);
    EXPECT_NEAR (mouse.getWidth(), 916.0, 1e-3);
    EXPECT_NEAR (mouse.getHeight(), 320.0 - 44.8, 1e-3);

    struct Case { double rate; float maxHz; double top; };
    const Case cases[] = {
        { 44100.0, 20000.0f, 20000.0 }, // 0.48 * 44100 is limited by maxHz
        { 32000.0, 15680.0f, 15360.0 },
        { 0.0, 20000.0f, 20000.0 },     // no rate: the band's limit alone
        { 48000.0, 20.0f, 40.0 },       // degenerate limit: at least 40 Hz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const float top = band::drawnAxisTopHz (c.rate, c.maxHz);
        EXPECT_NEAR (top, c.top, 0.01);
        EXPECT_NEAR ((band::xForHz (plot, 1000.0f, top) - plot.getX()) / plot.getWidth(), axisFraction (1000.0, c.top), 1e-5);
        EXPECT_NEAR (band::xForHz (plot, 20.0f, top), plot.getX(), 1e-3);
        EXPECT_NEAR (band::xForHz (plot, top, top), plot.getRight(), 1e-3);
    }

    // At 44.1 kHz the 1k line sits at about 56.6 % of the plot width.
    EXPECT_NEAR ((band::xForHz (plot, 1000.0f, 20000.0f) - plot.getX()) / plot.getWidth(), 0.5663, 1e-4);

    // Share of the plot height above the bottom.
    struct Level { float db; double share; };
    const Level levels[] = { { 12.0f, 0.92 }, { -84.0f, 0.08 + 0.84 * 12.0 / 108.0 }, { -96.0f, 0.08 }, { -98.0f, 0.08 },
                             { -150.0f, 0.08 }, { 40.0f, 0.92 }, { -42.0f, 0.5 } };
    for (const auto& l : levels)
        EXPECT_NEAR ((plot.getBottom() - band::yForDb (plot, l.db)) / plot.getHeight(), l.share, 1e-5) << l.db;
}

TEST (BandDisplayGeometry, FrequencyLabels)
{
    const std::pair<float, const char*> cases[] = { { 50.0f, "50" }, { 250.0f, "250" }, { 1000.0f, "1k" },
                                                    { 2500.0f, "2.5k" }, { 10000.0f, "10k" }, { 1995.0f, "2k" } };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (band::frequencyLabel (hz), juce::String (text)) << hz;
}

TEST (BandDisplayGeometry, GlowFollowsTheHarmonicPeak)
{
    const auto flat = [] (float db) { return std::vector<float> (200, db); };

    // A spectrum at or below -86 dB draws nothing; a hair above, so faint it is dropped
    // (presence 0.0046); a tenth of a dB above, it shows (presence 0.026).
    for (const float db : { -96.0f, -86.0f, -85.995f })
        for (const float w : band::glowWidths (flat (db)))
            ASSERT_EQ (w, 0.0f) << db;
    EXPECT_NEAR (band::glowWidths (flat (-85.9f))[0], std::pow (0.1 / 54.0, 0.58), 1e-3);

    // Flat spectra sit at their own peak everywhere, ends included: width = presence.
    struct Case { float db; double width; };
    const Case cases[] = { { -32.0f, 1.0 }, { 0.0f, 1.0 }, { -59.0f, std::pow (0.5, 0.58) } };
    for (const auto& c : cases)
    {
        const auto widths = band::glowWidths (flat (c.db));
        EXPECT_NEAR (widths.front(), c.width, 1e-4) << c.db;
        EXPECT_NEAR (widths[100], c.width, 1e-4) << c.db;
        EXPECT_NEAR (widths.back(), c.width, 1e-4) << c.db;
    }

    // Where the harmonics lie 24 dB or more below their peak there is no glow at all.
    auto shaped = flat (-96.0f);
    for (int i = 90; i < 110; ++i)
        shaped[(size_t) i] = -20.0f;
    const auto widths = band::glowWidths (shaped);
    EXPECT_NEAR (widths[100], 1.0, 1e-4);
    EXPECT_EQ (widths[20], 0.0f);
    EXPECT_EQ (widths[180], 0.0f);
}

TEST (BandDisplayGeometry, OverlappingEdgeZonesPreferTheNearerEdgeAndTiesTheLower)
{
    band::HitZones z;
    z.plot = { 0.0f, 100.0f, 900.0f, 200.0f };
    z.lowX = 100.0f;
    z.highX = 120.0f;
    z.reach = 14.0f;

    const std::pair<float, Edge> cases[] = { { 110.0f, Edge::lower }, { 109.5f, Edge::lower }, { 110.5f, Edge::upper },
                                             { 86.0f, Edge::lower },  { 85.9f, Edge::none },   { 133.9f, Edge::upper },
                                             { 134.0f, Edge::none } };
    for (const auto& [x, edge] : cases)
        EXPECT_EQ (z.edgeAt ({ x, 200.0f }), edge) << x;

    // Vertically the zone reaches 0.4 * reach beyond the plot, top border included.
    EXPECT_EQ (z.edgeAt ({ 100.0f, 100.0f - 5.5f }), Edge::lower);
    EXPECT_EQ (z.edgeAt ({ 100.0f, 100.0f - 5.7f }), Edge::none);
    EXPECT_EQ (z.edgeAt ({ 100.0f, 300.0f + 5.5f }), Edge::lower);
    EXPECT_EQ (z.edgeAt ({ 100.0f, 300.0f + 5.7f }), Edge::none);
}

//==============================================================================
class BandDisplayTest : public ::testing::Test
{
protected:
    void prepare (double rate)
    {
        rig.prepare (rate, 512);
        rate_ = rate;
    }

    // Maximum band frequency for the prepared rate, as the processor defines it.
    double maxHz() const { return std::min (20000.0, 0.49 * rate_); }

    Plot mousePlot() const { return expectedMousePlot (display.getWidth(), display.getHeight()); }
    double mouseX (double hz) const { return xAt (mousePlot(), std::clamp (hz, 20.0, maxHz()), maxHz()); }

    void press (float x, float y) { display.mouseDown (mouseAt (display, { x, y })); }
    void drag (float x, float y) { display.mouseDrag (mouseAt (display, { x, y })); }
    void release (float x, float y) { display.mouseUp (mouseAt (display, { x, y })); }
    float midY() const { return (float) (mousePlot().y + 0.5 * mousePlot().h); }

    void setBand (float hz, float octaves)
    {
        rig.set ("frequency", hz);
        rig.set ("width", octaves);
    }

    TestRig rig;
    double rate_ = 44100.0;
    BandDisplay display { rig.proc };
};

TEST_F (BandDisplayTest, UnpoweredShowsOnlyThePanelAndPoweredShowsTheBand)
{
    prepare (44100.0);
    display.setSize (1200, 500);
    const auto plot = expectedDrawnPlot (1200, 500);
    const auto state = rig.proc.getBandDisplayState();
    const int bandX = (int) std::round (0.5 * (xAt (plot, state.lowHz, 20000.0) + xAt (plot, 5000.0, 20000.0)));
    const int bandY = (int) std::round (plot.y + 0.4 * plot.h);
    const int outsideX = (int) std::round (xAt (plot, 700.0, 20000.0)); // clear of band, halo and grid lines

    const auto powered = paintOf (display);
    const auto inBand = pixel (powered, bandX, bandY);
    const auto beside = pixel (powered, outsideX, bandY);
    EXPECT_GT (inBand.getBlue() - inBand.getRed(), 40);
    EXPECT_GT (inBand.getBlue() - beside.getBlue(), 40);

    int brightPixels = 0;
    for (int y = 0; y < powered.getHeight(); ++y)
        for (int x = 0; x < powered.getWidth(); ++x)
            brightPixels += brightness (pixel (powered, x, y)) > 200 ? 1 : 0;
    EXPECT_GT (brightPixels, 0);

    rig.set ("power", 0.0f);
    const auto unpowered = paintOf (display);
    for (int y = 0; y < unpowered.getHeight(); ++y)
        for (int x = 0; x < unpowered.getWidth(); ++x)
        {
            const auto c = pixel (unpowered, x, y);
            ASSERT_LE (std::max ({ c.getRed(), c.getGreen(), c.getBlue() }), 60) << x << ", " << y;
        }
    // The panel itself is still there.
    EXPECT_GT (unpowered.getPixelAt (bandX, bandY).getAlpha(), 250);
}

TEST_F (BandDisplayTest, BandIsCutOffAtThePlotEdge)
{
    // Upper edge on the axis top: half the handle and the halo would spill past the plot.
    prepare (44100.0);
    setBand (20000.0f, 1.0f);
    display.setSize (2000, 500);
    const auto plot = expectedDrawnPlot (2000, 500);
    const auto image = paintOf (display);
    const int handleRow = (int) std::round (plot.y + 0.5 * plot.h);
    const int right = (int) std::round (plot.x + plot.w);

    EXPECT_GT (brightness (pixel (image, right - 2, handleRow)), 450); // the handle, inside
    for (int x = right + 2; x < right + 12; ++x)
    {
        const auto c = pixel (image, x, handleRow);
        EXPECT_LE (std::max ({ c.getRed(), c.getGreen(), c.getBlue() }), 40) << x;
    }
}

TEST_F (BandDisplayTest, GridLinesSitOnTheAxisOfTheSnapshotRate)
{
    struct Case { double rate; double top; };
    const Case cases[] = { { 44100.0, 20000.0 }, { 32000.0, 15360.0 }, { 18000.0, 8640.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        prepare (c.rate);
        setBand (20.0f, 0.25f); // out of the way, at the left end
        display.setSize (1600, 500);
        const auto plot = expectedDrawnPlot (1600, 500);
        const auto image = paintOf (display);

        // A row near the top of the plot: only the vertical grid lines cross it there. The
        // scan runs on to the panel's edge, where a line above the axis top would land.
        const int row = (int) std::round (plot.y + 0.015 * plot.h);
        const int panelRight = (int) (1600 - 0.012 * 1600);
        std::set<int> found;
        for (int x = (int) (plot.x + 0.05 * plot.w); x < panelRight - 3; ++x)
        {
            const int b = brightness (pixel (image, x, row));
            if (b > brightness (pixel (image, x - 1, row)) + 20 && b > brightness (pixel (image, x + 1, row)) + 20)
                found.insert (x);
        }

        std::vector<int> expected;
        for (const double f : { 50.0, 100.0, 250.0, 500.0, 1000.0, 2500.0, 5000.0, 10000.0 })
            if (f <= c.top)
                expected.push_back ((int) std::round (xAt (plot, f, c.top)));

        EXPECT_EQ (found.size(), expected.size());
        for (const int x : expected)
            EXPECT_TRUE (found.count (x) + found.count (x - 1) + found.count (x + 1) > 0) << "line missing at " << x;
    }
}

TEST_F (BandDisplayTest, CurveShowsTheMeasuredToneWhereTheAxisPutsIt)
{
    for (const double rate : { 44100.0, 32000.0 })
    {
        SCOPED_TRACE (rate);
        prepare (rate);
        display.setSize (1200, 500);
        const auto plot = expectedDrawnPlot (1200, 500);
        const double top = std::min (0.48 * rate, maxHz());

        // Drain the queue between chunks as the editor's timer would, so the newest
        // measurement is not dropped behind stale ones.
        const VelkExciterAudioProcessor::ScopedAnalysis analysis (rig.proc);
        const int length = (int) (1.5 * rate);
        const auto tone = TestRig::sine (2, length, 1000.0, rate, 0.5f);
        for (int start = 0; start + 4096 <= length; start += 4096)
        {
            rig.run (slice (tone, start, 4096));
            rig.proc.takeLatestSnapshot();
        }

        const auto image = paintOf (display);
        // Leave out the columns of the handles and the centre line.
        const auto state = rig.proc.getBandDisplayState();
        const double marks[] = { xAt (plot, state.lowHz, top), xAt (plot, state.highHz, top), xAt (plot, state.centreHz, top) };
        int peakColumn = -1, peakRow = image.getHeight();
        for (int x = (int) plot.x + 1; x < (int) (plot.x + plot.w); ++x)
        {
            if (std::any_of (std::begin (marks), std::end (marks), [x] (double m) { return std::abs (x - m) < 8.0; }))
                continue;
            if (const int y = topmostCurveRow (image, x, plot); y >= 0 && y < peakRow)
                peakRow = y, peakColumn = x;
        }

        EXPECT_NEAR (peakColumn, xAt (plot, 1000.0, top), 3.0);
        EXPECT_LT (peakRow, yAt (plot, -40.0));

        // Far below the tone the spectrum is at the floor, and so is the curve.
        const int quiet = (int) std::round (xAt (plot, 150.0, top));
        EXPECT_NEAR (topmostCurveRow (image, quiet, plot), yAt (plot, -96.0), 3.0);
    }
}

TEST_F (BandDisplayTest, GlowAppearsOnlyWhereHarmonicsAreStrong)
{
    const juce::Rectangle<float> plot { 20.0f, 20.0f, 800.0f, 300.0f };
    const Plot p { 20.0, 20.0, 800.0, 300.0 };
    const auto draw = [&] (const VelkExciterAudioProcessor::SpectrumSnapshot& s)
    {
        juce::Image image (juce::Image::ARGB, 840, 340, true);
        juce::Graphics g (image);
        display.drawMeasuredSpectra (g, plot, s, 20.0f, 20000.0f);
        return image;
    };
    const auto glowInColumns = [&] (const juce::Image& image, double fromHz, double toHz)
    {
        int n = 0;
        for (int x = (int) xAt (p, fromHz, 20000.0); x <= (int) xAt (p, toHz, 20000.0); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                n += isGlowPixel (pixel (image, x, y)) ? 1 : 0;
        return n;
    };

    VelkExciterAudioProcessor::SpectrumSnapshot s;
    s.clear (44100.0);
    // Bin k of the display's lookup stands for k / 4095 of Nyquist.
    const auto bin = [] (double hz) { return (size_t) std::round (hz / 22050.0 * 4095.0); };

    // Faint harmonics: below the -86 dB threshold nothing glows.
    std::fill (s.harmonicsDb.begin() + (long) bin (1800.0), s.harmonicsDb.begin() + (long) bin (2200.0), -88.0f);
    EXPECT_EQ (glowInColumns (draw (s), 20.0, 20000.0), 0);

    // Loud harmonics around 2 kHz: glow there, none where they are far below their peak.
    std::fill (s.harmonicsDb.begin() + (long) bin (1800.0), s.harmonicsDb.begin() + (long) bin (2200.0), -20.0f);
    const auto loud = draw (s);
    EXPECT_GT (glowInColumns (loud, 1900.0, 2100.0), 0);
    EXPECT_EQ (glowInColumns (loud, 20.0, 1000.0), 0);
    EXPECT_EQ (glowInColumns (loud, 5000.0, 20000.0), 0);

    // The curve itself follows the processed spectrum: 0 dB over the same range.
    std::fill (s.processedDb.begin() + (long) bin (1800.0), s.processedDb.begin() + (long) bin (2200.0), 0.0f);
    const auto withCurve = draw (s);
    EXPECT_NEAR (topmostCurveRow (withCurve, (int) std::round (xAt (p, 2000.0, 20000.0)), p), yAt (p, 0.0), 3.0);
    EXPECT_NEAR (topmostCurveRow (withCurve, (int) std::round (xAt (p, 400.0, 20000.0)), p), yAt (p, -96.0), 3.0);

    // Without a usable rate both spectra read as the floor: flat curve, no glow.
    s.sampleRate = 0.0;
    const auto noRate = draw (s);
    EXPECT_EQ (glowInColumns (noRate, 20.0, 20000.0), 0);
    EXPECT_NEAR (topmostCurveRow (noRate, (int) std::round (xAt (p, 2000.0, 20000.0)), p), yAt (p, -96.0), 3.0);
}

//==============================================================================
TEST_F (BandDisplayTest, PressesPickTheZoneUnderThePointer)
{
    prepare (44100.0);
    display.setSize (1000, 400);
    const auto plot = mousePlot();
    const auto state = rig.proc.getBandDisplayState();
    const double lowX = mouseX (state.lowHz), highX = mouseX (state.highHz), centreX = mouseX (state.centreHz);
    const double reach = std::max (0.016 * plot.w, 14.0);
    const double y = plot.y + 0.5 * plot.h;

    constexpr auto idle = DragMode::none, moveBand = DragMode::moveBand, moveEdge = DragMode::moveEdge;
    struct Case { const char* what; double x, y; DragMode mode; Edge edge; };
    const Case cases[] = {
        { "on the lower edge", lowX, y, moveEdge, Edge::lower },
        { "on the upper edge", highX, y, moveEdge, Edge::upper },
        { "just inside the lower zone", lowX + reach - 0.5, y, moveEdge, Edge::lower },
        { "just past the lower zone, inside the band", lowX + reach + 0.5, y, moveBand, Edge::none },
        { "left of the lower zone", lowX - reach - 0.5, y, idle, Edge::none },
        { "lower edge, above the plot within the zone", lowX, plot.y - 0.4 * reach + 0.5, moveEdge, Edge::lower },
        { "lower edge, above the zone", lowX, plot.y - 0.4 * reach - 0.5, idle, Edge::none },
        { "lower edge, below the plot within the zone", lowX, plot.bottom() + 0.4 * reach - 0.5, moveEdge, Edge::lower },
        { "band centre", centreX, y, moveBand, Edge::none },
        { "band body, top of the plot", centreX, plot.y + 0.5, moveBand, Edge::none },
        { "over the band, above the plot", centreX, plot.y - 2.0, idle, Edge::none },
        { "over the band, below the plot", centreX, plot.bottom() + 2.0, idle, Edge::none },
        { "left of the band", plot.x + 5.0, y, idle, Edge::none },
    };

    for (const auto& c : cases)
    {
        press ((float) c.x, (float) c.y);
        EXPECT_EQ (display.getDragMode(), c.mode) << c.what;
        EXPECT_EQ (display.getDragEdge(), c.edge) << c.what;
        release ((float) c.x, (float) c.y);
        EXPECT_EQ (display.getDragMode(), DragMode::none) << c.what;
    }

    // A narrow band: the zones overlap and the nearer edge wins.
    setBand (1000.0f, 0.25f);
    const auto narrow = rig.proc.getBandDisplayState();
    const double mid = 0.5 * (mouseX (narrow.lowHz) + mouseX (narrow.highHz));
    ASSERT_LT (mouseX (narrow.highHz) - mouseX (narrow.lowHz), 2.0 * reach);
    for (const auto& [dx, nearer] : { std::pair { -0.3, Edge::lower }, std::pair { 0.3, Edge::upper } })
    {
        press ((float) (mid + dx), (float) y);
        EXPECT_EQ (display.getDragMode(), DragMode::moveEdge);
        EXPECT_EQ (display.getDragEdge(), nearer) << dx;
        release ((float) (mid + dx), (float) y);
    }
}

TEST_F (BandDisplayTest, MovingTheBandKeepsItsWidthAndReachesTheLimits)
{
    for (const double rate : { 44100.0, 32000.0 })
    {
        SCOPED_TRACE (rate);
        prepare (rate);
        setBand (5000.0f, 1.5f);
        rig.proc.undoManager.clearUndoHistory();
        display.setSize (1000, 400);
        const auto plot = mousePlot();
        const auto start = rig.proc.getBandDisplayState();
        const double centreX = mouseX (start.centreHz);

        // Grab the band 7 px right of its centre: that point stays under the pointer.
        const float grabX = (float) std::round (centreX + 7.0);
        press (grabX, midY());
        ASSERT_EQ (display.getDragMode(), DragMode::moveBand);

        struct Case { float x; double hz; };
        const Case cases[] = {
            { grabX + 60.0f, hzAt (plot, grabX + 60.0 + centreX - grabX, maxHz()) },
            { grabX - 150.0f, hzAt (plot, grabX - 150.0 + centreX - grabX, maxHz()) },
            { (float) display.getWidth(), maxHz() }, // right end: frequency = maxHz
            { 0.0f, 20.0 },
        };
        for (const auto& c : cases)
        {
            drag (c.x, 10.0f); // only x matters
            EXPECT_NEAR (param (rig.proc, "frequency"), c.hz, c.hz * 2e-4) << c.x;
            EXPECT_NEAR (param (rig.proc, "width"), 1.5, 1e-3) << c.x;
        }

        drag (grabX + 60.0f, midY());
        release (grabX + 60.0f, midY());

        // One undo step, and it takes the whole drag back.
        ASSERT_TRUE (rig.proc.canUndo());
        rig.proc.performUndo();
        EXPECT_NEAR (param (rig.proc, "frequency"), 5000.0, 0.5);
        EXPECT_FALSE (rig.proc.canUndo());
    }
}

TEST_F (BandDisplayTest, EdgeDragsKeepTheOtherEdgeAndTheirLimits)
{
    prepare (44100.0);
    display.setSize (1000, 400);
    const auto plot = mousePlot();
    const auto start = rig.proc.getBandDisplayState();
    const double lo = start.lowHz, hi = start.highHz;
    ASSERT_NEAR (lo, 2973.0, 1.0);
    ASSERT_NEAR (hi, 8409.0, 1.0);

    // Pointer positions are whole pixels; the frequency under each follows the axis inverse.
    const auto pointerAt = [&] (double hz) { return (float) std::round (mouseX (hz)); };
    const auto hzUnder = [&] (float x) { return hzAt (plot, x, 20000.0); };

    struct Case { const char* what; Edge edge; float x; double frequency, width; };
    const float up12k = pointerAt (12000.0), down1k = pointerAt (1000.0), up15k = pointerAt (15000.0);
    const Case cases[] = {
        { "upper edge out to 12 kHz", Edge::upper, up12k, std::sqrt (lo * hzUnder (up12k)), std::log2 (hzUnder (up12k) / lo) },
        { "upper edge to the right end", Edge::upper, 1000.0f, std::sqrt (lo * 20000.0), std::log2 (20000.0 / lo) },
        // Stops at 1.01 x the lower edge; Width's own floor then takes over.
        { "upper edge below the lower", Edge::upper, down1k, lo * std::sqrt (1.01), 0.25 },
        { "lower edge down to 1 kHz", Edge::lower, down1k, std::sqrt (hzUnder (down1k) * hi), std::log2 (hi / hzUnder (down1k)) },
        // Stops at the upper edge / 1.01.
        { "lower edge above the upper", Edge::lower, up15k, hi / std::sqrt (1.01), 0.25 },
        // 20 Hz to 8.4 kHz is 8.7 octaves: Width stops at 5.
        { "lower edge to the left end", Edge::lower, 0.0f, std::sqrt (20.0 * hi), 5.0 },
    };

    for (const auto& c : cases)
    {
        setBand (5000.0f, 1.5f);
        rig.proc.undoManager.clearUndoHistory();
        const float edgeX = (float) (c.edge == Edge::lower ? mouseX (lo) : mouseX (hi));
        press (edgeX, midY());
        ASSERT_EQ (display.getDragEdge(), c.edge) << c.what;

        drag (c.x, midY());
        EXPECT_NEAR (param (rig.proc, "frequency"), c.frequency, c.frequency * 2e-4) << c.what;
        EXPECT_NEAR (param (rig.proc, "width"), c.width, 1e-3) << c.what;

        // Each step of a drag starts from the press, so going back undoes any overshoot.
        drag (down1k, midY());
        drag (c.x, midY());
        EXPECT_NEAR (param (rig.proc, "frequency"), c.frequency, c.frequency * 2e-4) << c.what;
        EXPECT_NEAR (param (rig.proc, "width"), c.width, 1e-3) << c.what;

        release (c.x, midY());
        ASSERT_TRUE (rig.proc.canUndo()) << c.what;
        rig.proc.performUndo();
        EXPECT_FALSE (rig.proc.canUndo()) << c.what;
        EXPECT_NEAR (param (rig.proc, "width"), 1.5, 1e-3) << c.what;
    }

    // At 32 kHz the upper edge stops at that rate's band limit, 15680 Hz.
    prepare (32000.0);
    setBand (5000.0f, 1.5f);
    const auto at32k = rig.proc.getBandDisplayState();
    press ((float) mouseX (at32k.highHz), midY());
    drag ((float) display.getWidth(), midY());
    EXPECT_NEAR (param (rig.proc, "frequency"), std::sqrt (15680.0 * at32k.lowHz), 1.0);
    EXPECT_NEAR (param (rig.proc, "width"), std::log2 (15680.0 / at32k.lowHz), 1e-3);
    release ((float) display.getWidth(), midY());
}

TEST_F (BandDisplayTest, PressOutsideTheBandOpensNoUndoStep)
{
    prepare (44100.0);
    display.setSize (1000, 400);
    const auto plot = mousePlot();

    // Outside every zone: no transaction is opened, so an edit made meanwhile from
    // elsewhere is not swept into an undo step by the release.
    press ((float) plot.x + 5.0f, midY());
    drag ((float) plot.x + 300.0f, midY());
    rig.set ("drive", 12.0f);
    release ((float) plot.x + 300.0f, midY());
    EXPECT_EQ (display.getDragMode(), DragMode::none);
    EXPECT_NEAR (param (rig.proc, "frequency"), 5000.0, 0.5);
    EXPECT_FALSE (rig.proc.canUndo());
}

TEST_F (BandDisplayTest, PowerOffIgnoresPressesAndStopsRunningDrags)
{
    prepare (44100.0);
    display.setSize (1000, 400);
    const auto state = rig.proc.getBandDisplayState();
    const float centreX = (float) mouseX (state.centreHz);

    rig.set ("power", 0.0f);
    for (const float x : { centreX, (float) mouseX (state.lowHz), (float) mouseX (state.highHz) })
    {
        press (x, midY());
        EXPECT_EQ (display.getDragMode(), DragMode::none);
        drag (x + 120.0f, midY());
        release (x + 120.0f, midY());
    }
    EXPECT_NEAR (param (rig.proc, "frequency"), 5000.0, 0.5);
    EXPECT_NEAR (param (rig.proc, "width"), 1.5, 1e-3);
    EXPECT_FALSE (rig.proc.canUndo());

    // Power going off mid-drag freezes the band; the release still closes the step.
    rig.set ("power", 1.0f);
    press (centreX, midY());
    drag (centreX + 50.0f, midY());
    const float moved = param (rig.proc, "frequency");
    EXPECT_GT (moved, 5100.0f);
    rig.set ("power", 0.0f);
    drag (centreX + 200.0f, midY());
    EXPECT_EQ (param (rig.proc, "frequency"), moved);
    release (centreX + 200.0f, midY());
    ASSERT_TRUE (rig.proc.canUndo());
    rig.proc.performUndo();
    EXPECT_NEAR (param (rig.proc, "frequency"), 5000.0, 0.5);
    EXPECT_FALSE (rig.proc.canUndo());
}

TEST_F (BandDisplayTest, CursorFollowsTheZones)
{
    prepare (44100.0);
    display.setSize (1000, 400);
    EXPECT_TRUE (display.getMouseCursor() == juce::MouseCursor::NormalCursor); // the panel chooses its own

    const auto plot = mousePlot();
    const auto state = rig.proc.getBandDisplayState();
    const float lowX = (float) mouseX (state.lowHz), centreX = (float) mouseX (state.centreHz);
    using C = juce::MouseCursor;

    struct Case { const char* what; float x, y; C::StandardCursorType cursor; };
    const Case cases[] = {
        { "lower handle", lowX, midY(), C::LeftRightResizeCursor },
        { "upper handle", (float) mouseX (state.highHz), midY(), C::LeftRightResizeCursor },
        { "band body", centreX, midY(), C::DraggingHandCursor },
        { "over the band, under the plot", centreX, (float) display.getHeight() - 1.0f, C::DraggingHandCursor },
        { "over the band, above the plot", centreX, (float) plot.y - 2.0f, C::NormalCursor },
        { "beside the band", (float) plot.x + 5.0f, midY(), C::NormalCursor },
    };
    for (const auto& c : cases)
    {
        display.setMouseCursor (C::PointingHandCursor);
        display.mouseMove (mouseAt (display, { c.x, c.y }));
        EXPECT_TRUE (display.getMouseCursor() == c.cursor) << c.what;
    }

    // After a release the arrow shows until the pointer moves again, even over a handle.
    display.mouseMove (mouseAt (display, { lowX, midY() }));
    press (lowX, midY());
    release (lowX, midY());
    EXPECT_TRUE (display.getMouseCursor() == C::NormalCursor);

    display.mouseMove (mouseAt (display, { lowX, midY() }));
    ASSERT_TRUE (display.getMouseCursor() == C::LeftRightResizeCursor);
    display.mouseExit (mouseAt (display, { lowX, midY() }));
    EXPECT_TRUE (display.getMouseCursor() == C::NormalCursor);

    rig.set ("power", 0.0f);
    display.setMouseCursor (C::LeftRightResizeCursor);
    display.mouseMove (mouseAt (display, { lowX, midY() }));
    EXPECT_TRUE (display.getMouseCursor() == C::NormalCursor);
    display.setMouseCursor (C::LeftRightResizeCursor);
    release (lowX, midY());
    EXPECT_TRUE (display.getMouseCursor() == C::NormalCursor);
}

//============================================================================== what stays cached
TEST_F (BandDisplayTest, KeptPicturesNeverOutliveWhatTheyShow)
{
    // Whatever one display has kept from earlier frames, it must look exactly like a
    // display that draws the same state from scratch.
    prepare (44100.0);
    const VelkExciterAudioProcessor::ScopedAnalysis analysis (rig.proc);
    rig.set ("amount", 100.0f);
    display.setSize (1000, 400);
    paintOf (display);
    int checks = 0;

    const auto matchesAFreshDisplay = [&] (const char* after)
    {
        // Every other check on a high-density screen, where the pictures are kept at twice
        // the size.
        const int scale = ++checks % 2 == 0 ? 2 : 1;
        const auto kept = paintOf (display, scale);
        BandDisplay fresh (rig.proc);
        fresh.setSize (display.getWidth(), display.getHeight());
        const auto drawn = paintOf (fresh, scale);
        for (int y = 0; y < kept.getHeight(); ++y)
            for (int x = 0; x < kept.getWidth(); ++x)
                if (kept.getPixelAt (x, y) != drawn.getPixelAt (x, y))
                {
                    ADD_FAILURE() << "after " << after << ": pixel " << x << ", " << y << " differs: "
                                  << kept.getPixelAt (x, y).toDisplayString (true) << " kept, "
                                  << drawn.getPixelAt (x, y).toDisplayString (true) << " drawn afresh";
                    return;
                }
    };

    rig.run (TestRig::sine (2, 20000, 3000.0, 44100.0, 0.7f));
    matchesAFreshDisplay ("a measurement and harmonics");
    setBand (1200.0f, 0.8f);
    matchesAFreshDisplay ("moving the band");
    setBand (5000.0f, 1.5f);
    matchesAFreshDisplay ("moving it back");
    rig.run (TestRig::sine (2, 3000, 3000.0, 44100.0, 0.01f));
    matchesAFreshDisplay ("the glow fading");
    display.setSize (700, 300);
    matchesAFreshDisplay ("a resize");
    rig.set ("power", 0.0f);
    matchesAFreshDisplay ("switching off");
    rig.set ("power", 1.0f);
    matchesAFreshDisplay ("switching on again");
    matchesAFreshDisplay ("going to the other screen");
    prepare (32000.0);
    rig.run (TestRig::noise (2, 9000, 0.3f));
    matchesAFreshDisplay ("a new sample rate");
}

TEST_F (BandDisplayTest, ANewAxisRepaintsTheWholeDisplay)
{
    // The band's limit and the measured rate move together here; the top of the axis
    // moves with both, and every grid line and label with it.
    const VelkExciterAudioProcessor::ScopedAnalysis analysis (rig.proc);
    display.setSize (600, 300);
    velk::test::RecordingWindow window (display);
    auto& peer = *window.getRecordingPeer();

    for (const double rate : { 32000.0, 22050.0, 48000.0 })
    {
        prepare (rate);
        rig.run (TestRig::noise (2, 9000, 0.3f));
        peer.takeInvalidRegion();
        display.refresh();
        EXPECT_TRUE (peer.takeInvalidRegion().containsRectangle (display.getLocalBounds())) << rate << " Hz";
    }
}

//==============================================================================
namespace
{
    // A background with some texture, so that blending shows in every channel.
    juce::Image backgroundFor (juce::Image::PixelFormat format)
    {
        juce::Image image (format, 300, 200, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff20304a), 0.0f, 0.0f, juce::Colour (0x80a0c0e0), 300.0f, 200.0f, false));
        g.fillAll();
        return image;
    }

    // How many pixels differ by more than `tolerance` in some stored byte (premultiplied,
    // as blended), and by how much at most.
    std::pair<int, int> differences (const juce::Image& a, const juce::Image& b, int tolerance)
    {
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
        int over = 0, largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                int d = 0;
                for (int k = 0; k < pa.pixelStride; ++k)
                    d = std::max (d, std::abs ((int) pa.getPixelPointer (x, y)[k] - (int) pb.getPixelPointer (x, y)[k]));
                largest = std::max (largest, d);
                over += d > tolerance ? 1 : 0;
            }
        return { over, largest };
    }

    // A jagged line across the picture, like a measured spectrum.
    std::vector<juce::Point<float>> jaggedLine (int seed)
    {
        juce::Random random (seed);
        std::vector<juce::Point<float>> points;
        for (float x = -6.0f; x < 295.0f; x += 1.37f)
            points.push_back ({ x, 100.0f + 40.0f * std::sin (0.05f * x) + 18.0f * (random.nextFloat() - 0.5f) });
        return points;
    }
}

TEST (PathFiller, FillsPixelForPixelAsJuceDoes)
{
    const auto line = jaggedLine (4);
    juce::Path ribbon, stroke, shapes, level;
    velk::gui::PathFiller::Polygons ribbonPolygon; // the same outline, without a juce::Path
    {
        const auto outline = [&] (auto& out)
        {
            out.startNewSubPath (line.front().x, line.front().y - 6.0f);
            for (const auto& p : line)
                out.lineTo (p.x, p.y - 6.0f - 4.0f * std::abs (std::sin (0.1f * p.x)));
            for (auto p = line.rbegin(); p != line.rend(); ++p)
                out.lineTo (p->x, p->y + 6.0f);
            out.closeSubPath();
        };
        outline (ribbon);
        outline (ribbonPolygon);

        juce::Path curve;
        curve.startNewSubPath (line.front());
        for (const auto& p : line)
            curve.lineTo (p);
        juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, curve);

        shapes.addRoundedRectangle (40.3f, 20.7f, 90.2f, 130.9f, 14.0f);
        shapes.addEllipse (150.5f, 60.25f, 80.0f, 50.5f);
        shapes.addTriangle (10.0f, 190.0f, 290.0f, 170.2f, 200.0f, 5.5f); // overlaps the others: non-zero winding

        // Slivers across the clip whose long sides end a pixel or two inside its sides:
        // rising a hair, their steps land far beyond their ends; rising a pixel and a
        // half, just beyond.
        juce::Random random (9);
        for (int i = 0; i < 40; ++i)
        {
            const float y = 53.0f + 2.1f * (float) i;
            const float rise = i % 2 == 0 ? 0.002f * random.nextFloat() : 1.5f;
            const float left = 38.5f + random.nextFloat(), right = 185.0f + random.nextFloat();
            level.addTriangle (left, y, right, y + rise, right, y + rise + 0.6f);
            level.addTriangle (left, y + 1.9f, left, y + 1.2f, right, y + rise + 0.6f);
        }
    }

    struct Case { const char* name; const juce::Path* path; juce::Colour colour; juce::Rectangle<int> clip; int tolerance, allowedOver; };
    const Case cases[] = {
        // Outlines that never cover a pixel twice come out the same, to a level of coverage.
        { "ribbon", &ribbon, juce::Colour (0x8aff261a), { 0, 0, 300, 200 }, 2, 0 },
        { "ribbon, clipped", &ribbon, juce::Colour (0xc7fcfcfc), { 37, 52, 150, 90 }, 2, 0 },
        { "opaque ribbon", &ribbon, juce::Colour (0xff4fd4ff), { 0, 0, 300, 200 }, 2, 0 },
        // Where an outline folds over itself, a partly covered pixel may differ: a few.
        { "stroke", &stroke, juce::Colour (0xc7fcfcfc), { 0, 0, 300, 200 }, 2, 60 },
        { "overlapping shapes", &shapes, juce::Colour (0x9040ff80), { 0, 0, 300, 200 }, 2, 60 },
        { "nearly level edges, clipped", &level, juce::Colour (0x8aff261a), { 37, 52, 150, 90 }, 2, 0 },
    };

    velk::gui::PathFiller filler;
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
            auto byJuce = backgroundFor (format);
            {
                juce::Graphics g (byJuce);
                g.reduceClipRegion (c.clip);
                g.setColour (c.colour);
                g.fillPath (*c.path);
            }
            velk::gui::PathFiller::Footprint footprint;
            filler.takeFootprint (footprint); // only this fill's
            auto byFiller = backgroundFor (format);
            filler.fill (byFiller, c.clip, *c.path, c.colour);

            const auto [over, largest] = differences (byJuce, byFiller, c.tolerance);
            EXPECT_LE (over, c.allowedOver) << "largest difference " << largest;
            EXPECT_GT (differences (backgroundFor (format), byFiller, 0).first, 100) << "nothing drawn";

            // What the fill reports having drawn covers every pixel it changed.
            filler.takeFootprint (footprint);
            const auto untouched = backgroundFor (format);
            for (int y = 0; y < byFiller.getHeight(); ++y)
                for (int x = 0; x < byFiller.getWidth(); ++x)
                    if (byFiller.getPixelAt (x, y) != untouched.getPixelAt (x, y))
                    {
                        const auto row = (size_t) (y - footprint.top);
                        if (y < footprint.top || row >= footprint.rows.size() || ! footprint.rows[row].contains (x))
                        {
                            ADD_FAILURE() << "pixel " << x << ", " << y << " changed outside the footprint";
                            y = byFiller.getHeight();
                            break;
                        }
                    }

            // Clipped, exactly the pixels of the whole fill inside the clip, and none outside.
            auto whole = backgroundFor (format);
            filler.fill (whole, whole.getBounds(), *c.path, c.colour);
            auto inside = backgroundFor (format);
            {
                const juce::Image::BitmapData from (whole, juce::Image::BitmapData::readOnly);
                juce::Image::BitmapData to (inside, juce::Image::BitmapData::readWrite);
                for (int y = c.clip.getY(); y < c.clip.getBottom(); ++y)
                    std::memcpy (to.getPixelPointer (c.clip.getX(), y), from.getPixelPointer (c.clip.getX(), y),
                                 (size_t) (c.clip.getWidth() * to.pixelStride));
            }
            for (int y = 0; y < inside.getHeight(); ++y)
                for (int x = 0; x < inside.getWidth(); ++x)
                    if (inside.getPixelAt (x, y) != byFiller.getPixelAt (x, y))
                        ADD_FAILURE() << "clipped fill differs at " << x << ", " << y;

            if (c.path == &ribbon)
            {
                auto fromPolygons = backgroundFor (format);
                filler.fill (fromPolygons, c.clip, ribbonPolygon, c.colour);
                EXPECT_EQ (differences (fromPolygons, byFiller, 0).first, 0) << "outline given as polygons";
            }
        }
}

//==============================================================================
namespace
{
    juce::Path pathThrough (const std::vector<float>& xs, const std::vector<float>& ys)
    {
        juce::Path path;
        path.startNewSubPath (xs.front(), ys.front());
        for (size_t i = 1; i < xs.size(); ++i)
            path.lineTo (xs[i], ys[i]);
        return path;
    }

    size_t edgesOf (const juce::Path& path)
    {
        size_t n = 0;
        for (juce::PathFlatteningIterator i (path); i.next();)
            ++n;
        return n;
    }

    // The line stroked `thickness` wide by JUCE and by RoundStroke, each outline filled by
    // the filler over the same background.
    struct StrokedBoth
    {
        juce::Image byJuce, ours;
        size_t juceEdges = 0, ourVertices = 0;
    };

    StrokedBoth strokeBoth (const std::vector<float>& xs, const std::vector<float>& ys, float thickness)
    {
        juce::Path juceOutline;
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (juceOutline, pathThrough (xs, ys));
        velk::gui::RoundStroke stroke;
        velk::gui::PathFiller::Polygons outline;
        stroke.outline (xs.data(), ys.data(), xs.size(), thickness, outline);

        velk::gui::PathFiller filler;
        StrokedBoth both { backgroundFor (juce::Image::RGB), backgroundFor (juce::Image::RGB), edgesOf (juceOutline),
                           outline.vertices.size() };
        filler.fill (both.byJuce, both.byJuce.getBounds(), juceOutline, juce::Colour (0xc7fcfcfc));
        filler.fill (both.ours, both.ours.getBounds(), outline, juce::Colour (0xc7fcfcfc));
        return both;
    }
}

TEST (RoundStroke, BuildsJucesOutlineWhereNoBendNeedsRounding)
{
    // A slow wave at the display's spacing bends by well under a tenth of a radian at
    // every point, so neither outline rounds a bend: the sides, their crossings and the
    // round ends must then be JUCE's own, and fill to the same pixels.
    for (const float thickness : { 1.0f, 1.6f, 2.4f })
    {
        SCOPED_TRACE (thickness);
        std::vector<float> xs, ys;
        for (float x = 3.5f; x < 290.0f; x += 1.39f)
        {
            xs.push_back (x);
            ys.push_back (100.0f + 30.0f * std::sin (0.006f * x) + 7.0f * std::sin (0.02f * x));
        }

        const auto both = strokeBoth (xs, ys, thickness);
        EXPECT_EQ (differences (both.byJuce, both.ours, 0).first, 0);
        EXPECT_GT (differences (backgroundFor (juce::Image::RGB), both.ours, 0).first, 500) << "nothing drawn";
    }
}

TEST (RoundStroke, RoundsSharpBendsWithFewerEdgesWithinALevelOrTwo)
{
    // A spectrum-like line bends sharply at nearly every point. Filled alike, JUCE's
    // outline and ours may differ only where the longer chords round a bend: by a level
    // or two in the outermost pixels, at the widths of the display's sizes and beyond.
    const auto line = jaggedLine (11);
    std::vector<float> xs, ys;
    for (const auto& p : line)
    {
        xs.push_back (p.x);
        ys.push_back (p.y);
    }

    for (const float thickness : { 1.0f, 1.6f, 2.4f, 4.0f })
    {
        SCOPED_TRACE (thickness);
        const auto both = strokeBoth (xs, ys, thickness);
        const int drawn = differences (backgroundFor (juce::Image::RGB), both.byJuce, 0).first;
        const auto [over, largest] = differences (both.byJuce, both.ours, 2);
        EXPECT_LE (over, drawn / 500) << "largest difference " << largest << " of " << drawn << " pixels drawn";
        EXPECT_LE (largest, 4);
        EXPECT_LT (both.ourVertices, both.juceEdges * 3 / 4);
    }
}

TEST (RoundStroke, DegenerateLinesGiveNothingOrAClosedFiniteOutline)
{
    velk::gui::RoundStroke stroke;
    velk::gui::PathFiller::Polygons outline;
    const float xs[] = { 5.0f, 5.0f, 5.0f, 12.0f }, ys[] = { 7.0f, 7.0f, 7.0f, 7.5f };

    // Too few points or no thickness: nothing, and whatever was there before is gone.
    const std::pair<size_t, float> empty[] = { { 0, 1.6f }, { 1, 1.6f }, { 4, 0.0f }, { 4, -2.0f }, { 4, std::nanf ("") } };
    for (const auto& [count, thickness] : empty)
    {
        outline.startNewSubPath (1.0f, 1.0f);
        outline.closeSubPath();
        stroke.outline (xs, ys, count, thickness, outline);
        EXPECT_TRUE (outline.vertices.empty() && outline.ends.empty()) << count << " points, thickness " << thickness;
    }

    // Repeated points (segments of no length) still make one closed outline of finite
    // corners round the rest of the line; so does a line of one repeated point.
    for (const size_t count : { size_t { 4 }, size_t { 3 } })
    {
        stroke.outline (xs, ys, count, 1.6f, outline);
        ASSERT_EQ (outline.ends.size(), size_t { 1 });
        EXPECT_EQ (outline.ends.front(), outline.vertices.size());
        for (const auto& v : outline.vertices)
            EXPECT_TRUE (std::isfinite (v.x) && std::isfinite (v.y));
    }
}

TEST (BandDisplayGeometry, TracesLaidOutAgainMatchFreshOnes)
{
    // A trace keeps, from one layout to the next, where each point reads the spectra; a
    // new plot, axis or rate must put it exactly where a fresh trace would be.
    VelkExciterAudioProcessor::SpectrumSnapshot s;
    juce::Random random (3);
    const auto fill = [&] (double rate)
    {
        s.clear (rate);
        for (size_t k = 0; k < s.processedDb.size(); ++k)
        {
            s.processedDb[k] = -90.0f + 80.0f * random.nextFloat();
            s.harmonicsDb[k] = k > 300 && k < 700 ? -30.0f - 20.0f * random.nextFloat() : -96.0f;
        }
    };

    struct Layout { juce::Rectangle<float> plot; double rate; float topHz; };
    const Layout layouts[] = { { { 20.0f, 30.0f, 800.0f, 200.0f }, 44100.0, 20000.0f },
                               { { 20.0f, 30.0f, 800.0f, 200.0f }, 32000.0, 15360.0f },
                               { { 10.0f, 15.0f, 1200.0f, 300.0f }, 32000.0, 15360.0f },
                               { { 10.0f, 15.0f, 1200.0f, 300.0f }, 32000.0, 12000.0f },
                               { { 10.0f, 15.0f, 1200.0f, 300.0f }, 0.0, 12000.0f },
                               { { 20.0f, 30.0f, 800.0f, 200.0f }, 44100.0, 20000.0f } };

    BandDisplay::Trace reused;
    for (const auto& l : layouts)
    {
        SCOPED_TRACE (testing::Message() << l.plot.toString() << " at " << l.rate << " Hz to " << l.topHz);
        fill (l.rate);
        BandDisplay::layOutTrace (reused, l.plot, s, 20.0f, l.topHz);
        BandDisplay::Trace fresh;
        BandDisplay::layOutTrace (fresh, l.plot, s, 20.0f, l.topHz);
        EXPECT_TRUE (reused.drawsTheSameAs (fresh));
        EXPECT_EQ (reused.bounds, fresh.bounds);
    }
}
