#pragma once

#include <cmath>

namespace velk
{

// Nearest integer with halves away from zero. The layout rules are written in these
// terms; juce::roundToInt rounds halves to even and would move some edges by a pixel.
inline int roundHalfAway (double v) noexcept
{
    return (int) std::round (v);
}

} // namespace velk
