#pragma once

#include <juce_graphics/juce_graphics.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace velk::gui
{

// Fills paths with a solid colour straight into an image, pixel for pixel as JUCE's
// software renderer fills them: the same sampling of each edge per scanline, the same
// coverage levels and the same pixel blending. It gets there without the renderer's
// per-scanline sort: each pixel an edge passes through keeps its share of the coverage
// and what the edge adds to every pixel after it, and the pixels are read back in order
// from a bit set. On the spectrum's long, jagged outlines that is several times faster.
//
// Clipped, it draws exactly what it draws unclipped, inside the clip, so a picture can be
// brought up to date piece by piece.
//
// The sums are exact for outlines that do not overlap themselves (the glow's ribbons),
// but for one difference of the renderer's: it counts a fully covered stretch of a pixel
// at 255/256, which can leave a partly covered pixel one level lighter there.
// Where an outline covers part of a pixel twice (a stroke folding back on itself at a
// sharp corner) the renderer limits the coverage before summing and this after, so such
// a pixel can come out a little stronger.
class PathFiller
{
public:
    // Fills `path` (non-zero winding) into `image`, clipped to `clip`. Images of RGB or
    // ARGB pixels; anything else is left alone.
    void fill (juce::Image& image, juce::Rectangle<int> clip, const juce::Path& path, juce::Colour colour);

    // Closed outlines of straight sides, filled as the same outlines made into a
    // juce::Path would be, without building one: outline i runs through the vertices from
    // ends[i - 1] (0 for the first) up to ends[i].
    struct Polygons
    {
        std::vector<juce::Point<float>> vertices;
        std::vector<size_t> ends;

        // The same calls as for a juce::Path, so one piece of code can outline either.
        void clear() noexcept { vertices.clear(); ends.clear(); }
        void startNewSubPath (float x, float y) { vertices.push_back ({ x, y }); }
        void lineTo (float x, float y) { vertices.push_back ({ x, y }); }
        void closeSubPath() { ends.push_back (vertices.size()); }
    };

    void fill (juce::Image& image, juce::Rectangle<int> clip, const Polygons& polygons, juce::Colour colour);

    // Where the fills since the last call have changed pixels: per row of the image, the
    // span from the first to the last pixel drawn. Calling it starts a new record.
    struct Footprint
    {
        int top = 0;
        std::vector<juce::Range<int>> rows; // rows[i] is image row top + i; empty where nothing was drawn

        bool isEmpty() const noexcept { return rows.empty(); }
    };
    void takeFootprint (Footprint& into);

private:
    bool begin (juce::Image& image, juce::Rectangle<int> clip);
    void finish (juce::Image& image, juce::Colour colour);
    void prepare (juce::Rectangle<int> area);

    // An edge's steps down the scanlines (see edgeSteps), in the clip's coordinates.
    struct Edge
    {
        float startX, multiplier; // in float, as the renderer works them out
        std::int64_t startY;
        std::int32_t y, end, stepSize;
        std::int16_t direction;
        bool inside; // every step falls inside the clip's sides
    };

    // Which rows and pixels the steps reach, within the clip.
    struct Reach
    {
        int firstRow = INT_MAX, lastRow = -1, leftmost = INT_MAX, rightmost = -1;
    };

    bool edgeSteps (float x1, float y1, float x2, float y2, Edge& e, Reach& reach) const noexcept;
    void queueEdge (float x1, float y1, float x2, float y2, Reach& reach);
    void addEdge (float x1, float y1, float x2, float y2) noexcept;
    template <bool clipSides>
    void addSteps (const Edge& e, Reach& reach) noexcept;
    void widenReach (const Reach& reach) noexcept;
    template <typename PixelType>
    void render (juce::Image::BitmapData& pixels, juce::PixelARGB colour) noexcept;
    void widenFootprint (int row, int firstPixel, int lastPixel);

    juce::Rectangle<int> bounds;
    int words = 0; // 64-bit words per row of the bit set

    // Per pixel, what the edge points in it add: `own` to its own coverage (the part of
    // the pixel right of each point), `after` to every pixel right of it (the rest).
    struct Cell
    {
        std::int32_t own, after;
    };
    std::vector<Cell> cells;
    std::vector<Edge> edges;

    // A stretch of a row between two edge points, drawn at one level.
    struct Run
    {
        int from, to, sum;
    };
    std::vector<Run> runs;
    std::vector<std::uint64_t> holdsPoint; // per row, a bit for each pixel with a point
    std::vector<std::int32_t> fromTheLeft; // per row, coverage carried in from left of the clip
    int firstRow = 0, lastRow = -1, firstWord = 0, lastWord = -1; // what the edges reached

    int footprintTop = 0;
    std::vector<juce::Range<int>> footprintRows;
};

} // namespace velk::gui
