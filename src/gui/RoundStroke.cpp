#include "gui/RoundStroke.h"

#include <cmath>

namespace velk::gui
{

namespace
{
    using juce::approximatelyEqual;

    struct Crossing
    {
        float x, y;
        bool withinBoth;
    };

    // Where the line through the side (x1, y1)-(x2, y2) meets the line through the side
    // (x3, y3)-(x4, y4), and whether that point lies on both sides: JUCE's arithmetic, so
    // the corners come out exactly where its stroker puts them. (The distance beyond the
    // first side that JUCE also works out matters only for mitred joints.)
    Crossing crossingOf (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) noexcept
    {
        if (approximatelyEqual (x2, x3) && approximatelyEqual (y2, y3))
            return { x2, y2, true };

        const float dx1 = x2 - x1;
        const float dy1 = y2 - y1;
        const float dx2 = x4 - x3;
        const float dy2 = y4 - y3;
        const float divisor = dx1 * dy2 - dx2 * dy1;

        if (approximatelyEqual (divisor, 0.0f))
        {
            // Parallel sides: a crossing only where one of them is level or upright.
            if (! ((approximatelyEqual (dx1, 0.0f) && approximatelyEqual (dy1, 0.0f))
                   || (approximatelyEqual (dx2, 0.0f) && approximatelyEqual (dy2, 0.0f))))
            {
                if (approximatelyEqual (dy1, 0.0f) && ! approximatelyEqual (dy2, 0.0f))
                {
                    const float along = (y1 - y3) / dy2;
                    return { x3 + along * dx2, y1, along >= 0 && along <= 1.0f };
                }

                if (approximatelyEqual (dy2, 0.0f) && ! approximatelyEqual (dy1, 0.0f))
                {
                    const float along = (y3 - y1) / dy1;
                    return { x1 + along * dx1, y3, along >= 0 && along <= 1.0f };
                }

                if (approximatelyEqual (dx1, 0.0f) && ! approximatelyEqual (dx2, 0.0f))
                {
                    const float along = (x1 - x3) / dx2;
                    return { x1, y3 + along * dy2, along >= 0 && along <= 1.0f };
                }

                if (approximatelyEqual (dx2, 0.0f) && ! approximatelyEqual (dx1, 0.0f))
                {
                    const float along = (x3 - x1) / dx1;
                    return { x3, y1 + along * dy1, along >= 0 && along <= 1.0f };
                }
            }

            return { 0.5f * (x2 + x3), 0.5f * (y2 + y3), false };
        }

        const float along = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
        const float x = x1 + along * dx1;
        const float y = y1 + along * dy1;

        if (along >= 0 && along <= 1.0f)
        {
            const float along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
            if (along2 >= 0 && along2 <= 1.0f)
                return { x, y, true };
        }

        return { x, y, false };
    }

} // namespace

void RoundStroke::outline (const float* xs, const float* ys, size_t count, float thickness, PathFiller::Polygons& out)
{
    out.clear();
    sections.clear();
    if (count < 2 || ! (thickness > 0.0f))
        return;

    halfWidth = 0.5f * thickness;

    // A chord of a circle of radius r spanning a radians strays about r a^2 / 8 from it:
    // the angle keeps that to the same small fraction of a pixel at every width, and the
    // chords' corners are set out by the factor that makes them enclose as much as the
    // circle does.
    arcStep = std::clamp (std::sqrt (8.0f * maxChordGap / halfWidth), 0.1f, 0.5f);
    stepCos = std::cos (arcStep);
    stepSin = std::sin (arcStep);
    chordCornerScale = std::sqrt (arcStep / stepSin);

    // Both sides of every segment. Segments shorter than 0.01 pixel join the next one,
    // as in JUCE, except the last.
    Section l {};
    l.x1 = xs[0];
    l.y1 = ys[0];

    for (size_t i = 1; i < count; ++i)
    {
        l.x2 = xs[i];
        l.y2 = ys[i];
        float dx = l.x2 - l.x1;
        float dy = l.y2 - l.y1;
        const float lengthSquared = dx * dx + dy * dy;

        if (lengthSquared > 0.0001f || i + 1 == count)
        {
            const float length = std::sqrt (lengthSquared);

            if (approximatelyEqual (length, 0.0f))
            {
                l.rx1 = l.rx2 = l.lx1 = l.lx2 = l.x1;
                l.ry1 = l.ry2 = l.ly1 = l.ly2 = l.y1;
            }
            else
            {
                const float offset = halfWidth / length;
                dx *= offset;
                dy *= offset;

                l.rx2 = l.x1 - dy;
                l.ry2 = l.y1 + dx;
                l.lx1 = l.x1 + dy;
                l.ly1 = l.y1 - dx;

                l.lx2 = l.x2 + dy;
                l.ly2 = l.y2 - dx;
                l.rx1 = l.x2 - dy;
                l.ry1 = l.y2 + dx;
            }

            sections.push_back (l);
            l.x1 = xs[i];
            l.y1 = ys[i];
        }
    }

    // Out along the left side, round the far end, back along the right side.
    const auto leftSide = [] (const Section& s) { return Side { s.lx1, s.ly1, s.lx2, s.ly2 }; };
    const auto rightSide = [] (const Section& s) { return Side { s.rx1, s.ry1, s.rx2, s.ry2 }; };

    auto side = leftSide (sections.front());
    out.startNewSubPath (sections.front().rx2, sections.front().ry2);
    addRoundEnd (out, sections.front().rx2, sections.front().ry2, side.x1, side.y1);

    for (size_t i = 1; i < sections.size(); ++i)
    {
        const auto next = leftSide (sections[i]);
        addJoint (out, side, next, sections[i].x1, sections[i].y1);
        side = next;
    }

    const auto& last = sections.back();
    out.lineTo (side.x2, side.y2);
    addRoundEnd (out, side.x2, side.y2, last.rx1, last.ry1);

    side = rightSide (last);
    for (size_t i = sections.size() - 1; i-- > 0;)
    {
        const auto next = rightSide (sections[i]);
        addJoint (out, side, next, sections[i].x2, sections[i].y2);
        side = next;
    }

    out.lineTo (side.x2, side.y2);
    out.closeSubPath();
}

// From the side (x1, y1)-(x2, y2) to the side (x3, y3)-(x4, y4) round the point between
// the two segments: the sides' crossing where they cross, otherwise an arc from one
// side's end to the other's start.
void RoundStroke::addJoint (PathFiller::Polygons& out, Side from, Side to, float midX, float midY) const
{
    const float x1 = from.x1, y1 = from.y1, x2 = from.x2, y2 = from.y2;
    const float x3 = to.x1, y3 = to.y1, x4 = to.x2, y4 = to.y2;

    if ((approximatelyEqual (x3, x4) && approximatelyEqual (y3, y4)) || (approximatelyEqual (x1, x2) && approximatelyEqual (y1, y2)))
    {
        out.lineTo (x2, y2);
        out.lineTo (x3, y3);
        return;
    }

    const auto crossing = crossingOf (x1, y1, x2, y2, x3, y3, x4, y4);
    if (crossing.withinBoth)
    {
        out.lineTo (crossing.x, crossing.y);
        return;
    }

    out.lineTo (x2, y2);
    addArc (out, midX, midY, x2, y2, x3, y3);
    out.lineTo (x3, y3);
}

// The corners of the chords between (x2, y2) and (x3, y3) round (midX, midY), the short
// way, without trigonometry: a fixed rotation per chord, and no corner once the turn has
// reached the far end.
void RoundStroke::addArc (PathFiller::Polygons& out, float midX, float midY, float x2, float y2, float x3, float y3) const
{
    // Both ends lie half the width from the point (the sides' ends), so the chords'
    // corners are the first end turned and set out a little.
    const float ux = x2 - midX, uy = y2 - midY;
    const float vx = x3 - midX, vy = y3 - midY;
    const float turn = ux * vy - uy * vx;
    const float sine = turn < 0.0f ? -stepSin : stepSin;
    float px = ux * chordCornerScale, py = uy * chordCornerScale;

    // At most half a turn, the short way round.
    for (int k = 1; (float) k * arcStep < juce::MathConstants<float>::pi; ++k)
    {
        const float nx = px * stepCos - py * sine;
        const float ny = px * sine + py * stepCos;
        px = nx;
        py = ny;

        // Past the far end once the far end no longer lies ahead in the direction of turn.
        const float ahead = px * vy - py * vx;
        if (turn < 0.0f ? ahead >= 0.0f : ahead <= 0.0f)
            break;

        out.lineTo (midX + px, midY + py);
    }
}

// A round end from (x1, y1) to (x2, y2), the two ends of the sides, as JUCE draws it with
// two cubics, flattened.
void RoundStroke::addRoundEnd (PathFiller::Polygons& out, float x1, float y1, float x2, float y2)
{
    float offx1, offy1, offx2, offy2;

    float dx = x2 - x1;
    float dy = y2 - y1;
    const float length = juce::juce_hypot (dx, dy);

    if (approximatelyEqual (length, 0.0f))
    {
        offx1 = offx2 = x1;
        offy1 = offy2 = y1;
    }
    else
    {
        const float offset = halfWidth / length;
        dx *= offset;
        dy *= offset;

        offx1 = x1 + dy;
        offy1 = y1 - dx;
        offx2 = x2 + dy;
        offy2 = y2 - dx;
    }

    const float midx = (offx1 + offx2) * 0.5f;
    const float midy = (offy1 + offy2) * 0.5f;

    // Each cubic flattened on its own from where the outline stands, as the filler
    // flattens the curves of a path.
    const auto flatten = [&] (float startX, float startY, float cx1, float cy1, float cx2, float cy2, float endX, float endY)
    {
        cap.clear();
        cap.startNewSubPath (startX, startY);
        cap.cubicTo (cx1, cy1, cx2, cy2, endX, endY);
        juce::PathFlatteningIterator flat (cap, juce::AffineTransform());
        while (flat.next())
            out.lineTo (flat.x2, flat.y2);
    };

    flatten (x1, y1, x1 + (offx1 - x1) * 0.55f, y1 + (offy1 - y1) * 0.55f, offx1 + (midx - offx1) * 0.45f,
             offy1 + (midy - offy1) * 0.45f, midx, midy);
    flatten (midx, midy, midx + (offx2 - midx) * 0.55f, midy + (offy2 - midy) * 0.55f, offx2 + (x2 - offx2) * 0.45f,
             offy2 + (y2 - offy2) * 0.45f, x2, y2);
}

} // namespace velk::gui
