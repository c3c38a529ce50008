#pragma once

#include "gui/PathFiller.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velk::gui
{

// Outlines a line through a run of points, stroked with round joints and round ends, for
// the PathFiller: the outline juce::PathStrokeType (thickness, curved, rounded) makes, with
// the same sides, the same corners where the sides of two segments cross and the same end
// caps, built straight into a list of vertices instead of a juce::Path.
//
// Where the sides of two segments part at a bend, JUCE rounds the bend with a chord every
// 0.1 radian. A measured spectrum bends sharply at almost every point, so those chords
// are most of the outline, and each is an edge the filler must walk. Here the chords are
// longer, straying from the circle by at most `maxChordGap` of a pixel, and their corners
// lie a little outside it, so that they enclose as much as the circle does: the picture
// differs from JUCE's by a level of coverage or two at the outermost pixels of a bend.
class RoundStroke
{
public:
    static constexpr float maxChordGap = 0.0135f;

    // The outline of the line through (xs[i], ys[i]), i = 0 .. count - 1, replacing what
    // `outline` held. Nothing for fewer than two points or a thickness of 0.
    void outline (const float* xs, const float* ys, size_t count, float thickness, PathFiller::Polygons& outline);

private:
    struct Section
    {
        float x1, y1, x2, y2;     // the segment
        float lx1, ly1, lx2, ly2; // its left side, forwards
        float rx1, ry1, rx2, ry2; // its right side, backwards
    };

    struct Side
    {
        float x1, y1, x2, y2;
    };

    void addJoint (PathFiller::Polygons& out, Side from, Side to, float midX, float midY) const;
    void addArc (PathFiller::Polygons& out, float midX, float midY, float x2, float y2, float x3, float y3) const;
    void addRoundEnd (PathFiller::Polygons& out, float x1, float y1, float x2, float y2);

    float halfWidth = 0.0f;
    float arcStep = 0.1f, stepCos = 1.0f, stepSin = 0.0f, chordCornerScale = 1.0f; // for this width
    std::vector<Section> sections;
    juce::Path cap; // each end cap's two cubics, flattened as the filler flattens curves
};

} // namespace velk::gui
