#include "gui/PathFiller.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace velk::gui
{

namespace
{
    constexpr std::int64_t subPixels = 256; // the renderer's edge positions are 1/256 pixel

    // The renderer's step down an edge, in 1/256 of a scanline: 256 / (1 + the whole
    // pixels it moves sideways per scanline), at least 1. A table, as a division per edge
    // costs more than the rest of a short edge.
    const auto stepSizes = []
    {
        std::array<std::int64_t, 256> sizes {};
        for (int i = 0; i < 256; ++i)
            sizes[(size_t) i] = std::max (1, 256 / (1 + i));
        return sizes;
    }();

    std::int64_t stepSizeFor (double multiplier) noexcept
    {
        const double slope = std::abs (multiplier);
        return slope < 255.0 ? stepSizes[(size_t) (int) slope] : 1;
    }
} // namespace

bool PathFiller::begin (juce::Image& image, juce::Rectangle<int> clip)
{
    clip = clip.getIntersection (image.getBounds());
    const auto format = image.getFormat();
    if (clip.isEmpty() || (format != juce::Image::RGB && format != juce::Image::ARGB))
        return false;

    prepare (clip);
    return true;
}

void PathFiller::finish (juce::Image& image, juce::Colour colour)
{
    if (firstRow > lastRow)
        return;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    if (image.getFormat() == juce::Image::RGB)
        render<juce::PixelRGB> (pixels, colour.getPixelARGB());
    else
        render<juce::PixelARGB> (pixels, colour.getPixelARGB());
}

void PathFiller::fill (juce::Image& image, juce::Rectangle<int> clip, const juce::Path& path, juce::Colour colour)
{
    if (path.isEmpty() || ! path.getBounds().getSmallestIntegerContainer().intersects (clip) || ! begin (image, clip))
        return;

    // The same edges as the renderer's flattening of the path.
    juce::PathFlatteningIterator flat (path);
    while (flat.next())
        addEdge (flat.x1, flat.y1, flat.x2, flat.y2);

    finish (image, colour);
}

void PathFiller::fill (juce::Image& image, juce::Rectangle<int> clip, const Polygons& polygons, juce::Colour colour)
{
    if (polygons.vertices.empty() || ! begin (image, clip))
        return;

    // The edges a path of these outlines would give: each side in order, then back to the
    // start unless already there. They are walked in two passes: first every edge's
    // extent and slope, then the steps of each. A step loop then knows how often it runs
    // as soon as it starts, rather than after its edge's division, and the many short
    // edges of a jagged outline no longer each wait out a division before the loop's
    // end is known.
    edges.clear();
    edges.reserve (polygons.vertices.size());
    Reach reach;
    size_t first = 0;
    for (const auto end : polygons.ends)
    {
        for (size_t i = first + 1; i < end; ++i)
            queueEdge (polygons.vertices[i - 1].x, polygons.vertices[i - 1].y, polygons.vertices[i].x, polygons.vertices[i].y, reach);

        const auto last = polygons.vertices[end - 1], start = polygons.vertices[first];
        if (! juce::approximatelyEqual (last.x, start.x) || ! juce::approximatelyEqual (last.y, start.y))
            queueEdge (last.x, last.y, start.x, start.y, reach);
        first = end;
    }

    for (const auto& e : edges)
    {
        if (e.inside)
            addSteps<false> (e, reach);
        else
            addSteps<true> (e, reach);
    }
    widenReach (reach);

    finish (image, colour);
}

void PathFiller::prepare (juce::Rectangle<int> area)
{
    bounds = area;
    words = (area.getWidth() + 63) / 64;

    // Every fill leaves the cells and bits it used cleared, so growing is all there is to do.
    const auto rows = (size_t) area.getHeight();
    if (cells.size() < rows * (size_t) area.getWidth())
        cells.resize (rows * (size_t) area.getWidth(), Cell { 0, 0 });
    if (holdsPoint.size() < rows * (size_t) words)
        holdsPoint.resize (rows * (size_t) words, 0);
    if (fromTheLeft.size() < rows)
        fromTheLeft.resize (rows, 0);

    firstRow = INT_MAX;
    lastRow = -1;
    firstWord = INT_MAX;
    lastWord = -1;
}

// The renderer's edge sampling: each edge is cut at every scanline and, where it runs
// flatter than 45 degrees, into shorter vertical steps, each placed at the x of its
// middle with a winding weight of its height in 1/256 of a scanline. This works out where
// an edge's steps start and end and how they are placed, and widens `reach` by the rows
// they fall in and, for an edge inside the clip's sides, by the pixels they may reach;
// false when the edge has no steps within the clip's rows.
bool PathFiller::edgeSteps (float x1, float y1, float x2, float y2, Edge& e, Reach& reach) const noexcept
{
    const auto scaledY = [] (float y) { return static_cast<std::int64_t> (y * 256.0f + (y >= 0 ? 0.5f : -0.5f)); };

    const auto top = scaledY (y1);
    const auto bottom = scaledY (y2);
    if (top == bottom)
        return false;

    const auto topLimit = subPixels * bounds.getY();
    const auto first = std::max<std::int64_t> (std::min (top, bottom) - topLimit, 0);
    const auto end = std::min<std::int64_t> (std::max (top, bottom) - topLimit, subPixels * bounds.getHeight());
    if (first >= end)
        return false;

    e.startY = top - topLimit;
    e.direction = top > bottom ? 1 : -1;
    e.y = (std::int32_t) first;
    e.end = (std::int32_t) end;
    e.startX = 256.0f * x1;
    e.multiplier = (x2 - x1) / (y2 - y1);
    e.stepSize = (std::int32_t) stepSizeFor (e.multiplier);

    // The steps are sampled at whole 1/256 scanlines, up to one beyond the edge's ends,
    // where a flat edge reaches up to |multiplier| / 256 pixel sideways beyond them. An
    // edge that stays that far and a pixel more inside the clip's sides puts every step
    // inside the clip.
    const double sideways = 1.0 + std::abs (e.multiplier) / 256.0;
    const double leftmost = std::min (x1, x2) - sideways, rightmost = std::max (x1, x2) + sideways;
    e.inside = leftmost >= (double) bounds.getX() && rightmost < (double) bounds.getRight();

    reach.firstRow = std::min (reach.firstRow, (int) (first >> 8));
    reach.lastRow = std::max (reach.lastRow, (int) ((end - 1) >> 8));
    if (e.inside)
    {
        reach.leftmost = std::min (reach.leftmost, (int) leftmost - bounds.getX());
        reach.rightmost = std::max (reach.rightmost, (int) rightmost - bounds.getX());
    }
    return true;
}

void PathFiller::queueEdge (float x1, float y1, float x2, float y2, Reach& reach)
{
    Edge e;
    if (edgeSteps (x1, y1, x2, y2, e, reach))
        edges.push_back (e);
}

void PathFiller::addEdge (float x1, float y1, float x2, float y2) noexcept
{
    Edge e;
    Reach reach;
    if (! edgeSteps (x1, y1, x2, y2, e, reach))
        return;

    if (e.inside)
        addSteps<false> (e, reach);
    else
        addSteps<true> (e, reach);
    widenReach (reach);
}

// A step at x covers the rest of its pixel right of x, and every pixel after it: the
// first part goes to the pixel's own coverage, the whole step to what follows it.
// Steps outside the clip's sides are only looked for when `clipSides` is set.
template <bool clipSides>
forcedinline void PathFiller::addSteps (const Edge& e, Reach& reach) noexcept
{
    auto* const cellData = cells.data();
    auto* const pointBits = holdsPoint.data();
    const auto columnStride = (size_t) bounds.getHeight();
    const auto rowWords = (size_t) words;
    const int left = bounds.getX();
    const auto leftLimit = subPixels * left;
    const auto rightLimit = subPixels * bounds.getRight();
    const std::int64_t end = e.end, stepSize = e.stepSize;
    const double startX = e.startX, multiplier = e.multiplier;
    std::int64_t y = e.y;

    do
    {
        const auto step = std::min (std::min (stepSize, end - y), 256 - (y & 255));
        const auto x = static_cast<std::int64_t> (startX + multiplier * static_cast<double> ((y + (step >> 1)) - e.startY));
        const auto row = (size_t) (y >> 8);
        const auto winding = (std::int32_t) (e.direction * step);
        y += step;

        if (clipSides)
        {
            // Coverage only flows rightwards along a row: a step left of the clip counts
            // from its left edge on, one right of it changes nothing inside. (The renderer
            // clamps both into the clip, which differs only in the image's edge columns.)
            if (x < leftLimit)
            {
                fromTheLeft[row] += winding * 256;
                continue;
            }
            if (x >= rightLimit)
                continue;
        }

        // x is never negative here: it lies inside the clip, which lies inside the image.
        const int cell = (int) (x >> 8) - left;
        const int fraction = (int) (x & 255);
        auto& c = cellData[(size_t) cell * columnStride + row];
        c.own += winding * (256 - fraction);
        c.after += winding * fraction;
        pointBits[row * rowWords + (size_t) (cell >> 6)] |= std::uint64_t { 1 } << (cell & 63);

        if (clipSides)
        {
            reach.leftmost = std::min (reach.leftmost, cell);
            reach.rightmost = std::max (reach.rightmost, cell);
        }
    }
    while (y < end);
}

void PathFiller::widenReach (const Reach& reach) noexcept
{
    firstRow = std::min (firstRow, reach.firstRow);
    lastRow = std::max (lastRow, reach.lastRow);
    if (reach.rightmost >= 0)
    {
        firstWord = std::min (firstWord, std::max (0, reach.leftmost) >> 6);
        lastWord = std::max (lastWord, std::min (bounds.getWidth() - 1, reach.rightmost) >> 6);
    }
}

// The renderer draws a pixel that holds an edge point with the coverage summed over it,
// and the pixels between such points as runs of one level, with the colour's alpha
// scaled by that level first. Both are done here the same way, with JUCE's own pixel
// arithmetic.
template <typename PixelType>
void PathFiller::render (juce::Image::BitmapData& pixels, juce::PixelARGB colour) noexcept
{
    const int width = bounds.getWidth();
    const auto columnStride = (size_t) bounds.getHeight();
    const int pixelStride = pixels.pixelStride;
    auto* const cellData = cells.data();
    auto* const pointData = holdsPoint.data();
    if (runs.size() < (size_t) width)
        runs.resize ((size_t) width);
    auto* const rowRuns = runs.data();

    for (int row = firstRow; row <= lastRow; ++row)
    {
        auto* const line = reinterpret_cast<PixelType*> (pixels.getPixelPointer (bounds.getX(), bounds.getY() + row));
        const auto pixelAt = [line, pixelStride] (int x) { return juce::addBytesToPointer (line, x * pixelStride); };

        const auto fillRun = [&] (const Run& run)
        {
            const int level = std::min (255, std::abs (run.sum) / 256);
            if (level == 0)
                return; // blends nothing in

            auto p = colour;
            p.multiplyAlpha (level);
            if (p.getAlpha() >= 0xff)
                for (int x = run.from; x < run.to; ++x)
                    pixelAt (x)->set (p);
            else
                for (int x = run.from; x < run.to; ++x)
                    pixelAt (x)->blend (p);
        };

        auto* const rowCells = cellData + (size_t) row;
        auto* const rowPoints = pointData + (size_t) row * (size_t) words;
        int sum = std::exchange (fromTheLeft[(size_t) row], 0);
        const bool runsFromTheLeft = sum != 0;
        int runStart = 0; // the first pixel not drawn yet
        int firstPoint = -1;
        size_t numRuns = 0;

        for (int w = firstWord; w <= lastWord; ++w)
        {
            auto bits = rowPoints[w];
            if (bits == 0)
                continue;

            rowPoints[w] = 0;
            if (firstPoint < 0)
                firstPoint = w * 64 + std::countr_zero (bits);

            while (bits != 0)
            {
                const int cell = w * 64 + std::countr_zero (bits);
                bits &= bits - 1;

                // The runs between points are drawn after the row's points: a branch here
                // would wait on the sum, which waits on the cells.
                rowRuns[numRuns] = { runStart, cell, sum };
                numRuns += (sum != 0 && cell > runStart) ? 1 : 0;

                auto& c = rowCells[(size_t) cell * columnStride];
                const int level = std::abs (sum + c.own) / 256;
                sum += c.own + c.after;
                c = { 0, 0 };

                // Full coverage blends the colour as it is, which an extra alpha of 256
                // does too; no coverage leaves the pixel as it is.
                pixelAt (cell)->blend (colour, level >= 255 ? 256u : (juce::uint32) level);
                runStart = cell + 1;
            }
        }

        for (size_t i = 0; i < numRuns; ++i)
            fillRun (rowRuns[i]);

        // Edges right of the clip were left out, so a run may go on to its right edge.
        const bool runsToTheEnd = sum != 0 && runStart < width;
        if (runsToTheEnd)
            fillRun ({ runStart, width, sum });

        if (runsFromTheLeft || firstPoint >= 0)
            widenFootprint (bounds.getY() + row, bounds.getX() + (runsFromTheLeft ? 0 : firstPoint),
                            bounds.getX() + (runsToTheEnd ? width - 1 : runStart - 1));
    }
}

void PathFiller::widenFootprint (int row, int firstPixel, int lastPixel)
{
    if (footprintRows.empty())
        footprintTop = row;

    if (row < footprintTop)
    {
        footprintRows.insert (footprintRows.begin(), (size_t) (footprintTop - row), juce::Range<int>());
        footprintTop = row;
    }

    const auto index = (size_t) (row - footprintTop);
    if (index >= footprintRows.size())
        footprintRows.resize (index + 1);

    const juce::Range<int> drawn (firstPixel, lastPixel + 1);
    auto& span = footprintRows[index];
    span = span.isEmpty() ? drawn : span.getUnionWith (drawn);
}

void PathFiller::takeFootprint (Footprint& into)
{
    into.top = footprintTop;
    into.rows.swap (footprintRows);
    footprintRows.clear();
}

} // namespace velk::gui
