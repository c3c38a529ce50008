#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace velk::gui
{

// Fills paths with a solid colour straight into an image, pixel for pixel as JUCE's
// software renderer fills them: the same sampling of each edge per scanline, the same
// coverage levels and the same pixel blending. It gets there without the renderer's
// per-scanline sort: coverage is summed into a row of cells in one pass over the edges
// and read back in order from a bit set of the cells touched. On the spectrum's long,
// jagged outlines that is several times faster.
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

private:
    bool begin (juce::Image& image, juce::Rectangle<int> clip, juce::Rectangle<float> shapeBounds);
    void finish (juce::Image& image, juce::Colour colour);
    void prepare (juce::Rectangle<int> area);
    void addEdge (float x1, float y1, float x2, float y2) noexcept;
    void addEdgePoint (std::int64_t x, int row, int winding) noexcept;
    void addCoverageFromTheLeft (int row, int winding) noexcept;
    template <typename PixelType>
    void render (juce::Image::BitmapData& pixels, juce::PixelARGB colour) noexcept;

    juce::Rectangle<int> bounds;
    int stride = 0; // cells per row: the clip's width and one spare column
    int words = 0;  // 64-bit words per row of each bit set
    std::vector<std::int32_t> cells;
    std::vector<std::uint64_t> touched, holdsPoint;
    std::vector<int> firstWord, lastWord;
};

} // namespace velk::gui
