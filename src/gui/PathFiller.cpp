#include "gui/PathFiller.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace velk::gui
{

namespace
{
    constexpr std::int64_t subPixels = 256; // the renderer's edge positions are 1/256 pixel
}

bool PathFiller::begin (juce::Image& image, juce::Rectangle<int> clip, juce::Rectangle<float> shapeBounds)
{
    clip = clip.getIntersection (image.getBounds());
    const auto format = image.getFormat();
    if (clip.isEmpty() || ! shapeBounds.getSmallestIntegerContainer().intersects (clip)
        || (format != juce::Image::RGB && format != juce::Image::ARGB))
        return false;

    prepare (clip);
    return true;
}

void PathFiller::finish (juce::Image& image, juce::Colour colour)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    if (image.getFormat() == juce::Image::RGB)
        render<juce::PixelRGB> (pixels, colour.getPixelARGB());
    else
        render<juce::PixelARGB> (pixels, colour.getPixelARGB());
}

void PathFiller::fill (juce::Image& image, juce::Rectangle<int> clip, const juce::Path& path, juce::Colour colour)
{
    if (path.isEmpty() || ! begin (image, clip, path.getBounds()))
        return;

    // The same edges as the renderer's flattening of the path, walked element by element:
    // most are straight, and only the few curves go through a flattening of their own.
    juce::Path::Iterator element (path);
    float x = 0.0f, y = 0.0f, startX = 0.0f, startY = 0.0f;
    while (element.next())
    {
        switch (element.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                x = startX = element.x1;
                y = startY = element.y1;
                break;

            case juce::Path::Iterator::lineTo:
                addEdge (x, y, element.x1, element.y1);
                x = element.x1;
                y = element.y1;
                break;

            case juce::Path::Iterator::quadraticTo:
            case juce::Path::Iterator::cubicTo:
            {
                juce::Path curve;
                curve.startNewSubPath (x, y);
                if (element.elementType == juce::Path::Iterator::quadraticTo)
                    curve.quadraticTo (element.x1, element.y1, element.x2, element.y2);
                else
                    curve.cubicTo (element.x1, element.y1, element.x2, element.y2, element.x3, element.y3);

                juce::PathFlatteningIterator flat (curve, juce::AffineTransform());
                while (flat.next())
                    addEdge (flat.x1, flat.y1, flat.x2, flat.y2);
                x = flat.x2;
                y = flat.y2;
                break;
            }

            case juce::Path::Iterator::closePath:
                if (! juce::approximatelyEqual (x, startX) || ! juce::approximatelyEqual (y, startY))
                {
                    addEdge (x, y, startX, startY);
                    x = startX;
                    y = startY;
                }
                break;
        }
    }

    finish (image, colour);
}

void PathFiller::fill (juce::Image& image, juce::Rectangle<int> clip, const Polygons& polygons, juce::Colour colour)
{
    if (polygons.vertices.empty() || ! begin (image, clip, juce::Rectangle<float>::findAreaContainingPoints (polygons.vertices.data(), (int) polygons.vertices.size())))
        return;

    // The edges a path of these outlines would give: each side in order, then back to the
    // start unless already there.
    size_t first = 0;
    for (const auto end : polygons.ends)
    {
        for (size_t i = first + 1; i < end; ++i)
            addEdge (polygons.vertices[i - 1].x, polygons.vertices[i - 1].y, polygons.vertices[i].x, polygons.vertices[i].y);

        const auto last = polygons.vertices[end - 1], start = polygons.vertices[first];
        if (! juce::approximatelyEqual (last.x, start.x) || ! juce::approximatelyEqual (last.y, start.y))
            addEdge (last.x, last.y, start.x, start.y);
        first = end;
    }

    finish (image, colour);
}

void PathFiller::prepare (juce::Rectangle<int> area)
{
    bounds = area;
    stride = area.getWidth() + 1;
    words = (stride + 63) / 64;

    // Every fill leaves the cells and bits it used cleared, so growing is all there is to do.
    const auto rows = (size_t) area.getHeight();
    if (cells.size() < rows * (size_t) stride)
        cells.resize (rows * (size_t) stride, 0);
    if (touched.size() < rows * (size_t) words)
    {
        touched.resize (rows * (size_t) words, 0);
        holdsPoint.resize (rows * (size_t) words, 0);
    }
    if (firstWord.size() < rows)
    {
        firstWord.resize (rows, INT_MAX);
        lastWord.resize (rows, -1);
    }
}

// A step at x covers the rest of its pixel right of x, and every pixel after it: the
// first part goes to the step's own cell, the remainder to the next, so that a running
// sum along the row gives each pixel its covered area.
inline void PathFiller::addEdgePoint (std::int64_t x, int row, int winding) noexcept
{
    // x is never negative here: it is clamped into the clip, which lies inside the image.
    const int cell = (int) (x >> 8) - bounds.getX();
    const int fraction = (int) (x & 255);

    auto* rowCells = cells.data() + (size_t) row * (size_t) stride;
    rowCells[cell] += winding * (256 - fraction);
    rowCells[cell + 1] += winding * fraction;

    auto* rowTouched = touched.data() + (size_t) row * (size_t) words;
    rowTouched[cell >> 6] |= std::uint64_t { 1 } << (cell & 63);
    rowTouched[(cell + 1) >> 6] |= std::uint64_t { 1 } << ((cell + 1) & 63);
    holdsPoint[(size_t) row * (size_t) words + (size_t) (cell >> 6)] |= std::uint64_t { 1 } << (cell & 63);

    firstWord[(size_t) row] = std::min (firstWord[(size_t) row], cell >> 6);
    lastWord[(size_t) row] = std::max (lastWord[(size_t) row], (cell + 1) >> 6);
}

// A step left of the clip covers all of the clip's first pixel and everything after it,
// without being a point in that pixel: the pixel is drawn as part of a run, as it would be
// unclipped.
inline void PathFiller::addCoverageFromTheLeft (int row, int winding) noexcept
{
    cells[(size_t) row * (size_t) stride] += winding * 256;
    touched[(size_t) row * (size_t) words] |= 1;
    firstWord[(size_t) row] = 0;
    lastWord[(size_t) row] = std::max (lastWord[(size_t) row], 0);
}

// The renderer's edge sampling: each edge is cut at every scanline and, where it runs
// flatter than 45 degrees, into shorter vertical steps, each placed at the x of its
// middle with a winding weight of its height in 1/256 of a scanline.
inline void PathFiller::addEdge (float x1f, float y1f, float x2f, float y2f) noexcept
{
    const auto leftLimit = subPixels * bounds.getX();
    const auto topLimit = subPixels * bounds.getY();
    const auto rightLimit = subPixels * bounds.getRight();
    const auto heightLimit = subPixels * bounds.getHeight();

    const auto scaledY = [] (float y) { return static_cast<std::int64_t> (y * 256.0f + (y >= 0 ? 0.5f : -0.5f)); };

    auto y1 = scaledY (y1f);
    auto y2 = scaledY (y2f);
    if (y1 == y2)
        return;

    y1 -= topLimit;
    y2 -= topLimit;
    const auto startY = y1;
    int direction = -1;

    if (y1 > y2)
    {
        std::swap (y1, y2);
        direction = 1;
    }

    y1 = std::max<std::int64_t> (y1, 0);
    y2 = std::min (y2, heightLimit);
    if (y1 >= y2)
        return;

    const double startX = 256.0f * x1f;
    const double multiplier = (x2f - x1f) / (y2f - y1f);
    const auto stepSize = (std::int64_t) juce::jlimit (1, 256, 256 / (1 + (int) std::abs (multiplier)));

    do
    {
        const auto step = std::min (std::min (stepSize, y2 - y1), 256 - (y1 & 255));
        const auto x = static_cast<std::int64_t> (startX + multiplier * static_cast<double> ((y1 + (step >> 1)) - startY));
        // Coverage only flows rightwards along a row: a step left of the clip counts
        // from its left edge on, one right of it changes nothing inside. (The renderer
        // clamps both into the clip, which differs only in the image's edge columns.)
        if (x < leftLimit)
            addCoverageFromTheLeft ((int) (y1 >> 8), (int) (direction * step));
        else if (x < rightLimit)
            addEdgePoint (x, (int) (y1 >> 8), (int) (direction * step));
        y1 += step;
    }
    while (y1 < y2);
}

// The renderer draws a pixel that holds an edge point with the coverage summed over it,
// and the pixels between such points as runs of one level, with the colour's alpha
// scaled by that level first. Both are done here the same way, with JUCE's own pixel
// arithmetic.
template <typename PixelType>
void PathFiller::render (juce::Image::BitmapData& pixels, juce::PixelARGB colour) noexcept
{
    const int width = bounds.getWidth();

    for (int row = 0; row < bounds.getHeight(); ++row)
    {
        if (firstWord[(size_t) row] > lastWord[(size_t) row])
            continue;

        auto* line = reinterpret_cast<PixelType*> (pixels.getPixelPointer (bounds.getX(), bounds.getY() + row));
        const auto pixelAt = [&] (int cell) { return juce::addBytesToPointer (line, cell * pixels.pixelStride); };

        const auto fillRun = [&] (int from, int count, int level)
        {
            auto p = colour;
            p.multiplyAlpha (level);
            if (p.getAlpha() >= 0xff)
                for (int i = 0; i < count; ++i)
                    pixelAt (from + i)->set (p);
            else
                for (int i = 0; i < count; ++i)
                    pixelAt (from + i)->blend (p);
        };

        auto* rowCells = cells.data() + (size_t) row * (size_t) stride;
        auto* rowTouched = touched.data() + (size_t) row * (size_t) words;
        auto* rowPoints = holdsPoint.data() + (size_t) row * (size_t) words;
        int sum = 0, previous = -1;

        for (int w = firstWord[(size_t) row]; w <= lastWord[(size_t) row]; ++w)
        {
            auto bits = rowTouched[w];
            const auto points = rowPoints[w];
            rowTouched[w] = 0;
            rowPoints[w] = 0;

            while (bits != 0)
            {
                const int cell = w * 64 + std::countr_zero (bits);
                bits &= bits - 1;

                if (sum != 0 && cell > previous + 1)
                    fillRun (previous + 1, cell - previous - 1, std::min (255, std::abs (sum) / 256));

                sum += rowCells[cell];
                rowCells[cell] = 0;

                if (cell < width)
                {
                    if (((points >> (cell & 63)) & 1) != 0)
                    {
                        const int level = std::abs (sum) / 256;
                        if (level >= 255)
                            pixelAt (cell)->blend (colour);
                        else if (level > 0)
                            pixelAt (cell)->blend (colour, (juce::uint32) level);
                    }
                    else if (sum != 0)
                    {
                        fillRun (cell, 1, std::min (255, std::abs (sum) / 256));
                    }
                }

                previous = cell;
            }
        }

        // Edges right of the clip were left out, so a run may go on to its right edge.
        if (sum != 0 && previous < width - 1)
            fillRun (previous + 1, width - 1 - previous, std::min (255, std::abs (sum) / 256));

        firstWord[(size_t) row] = INT_MAX;
        lastWord[(size_t) row] = -1;
    }
}

} // namespace velk::gui
