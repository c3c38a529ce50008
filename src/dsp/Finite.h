#pragma once

#include <cmath>

namespace velk::dsp
{

// NaN and infinity stop here: a filter fed one would carry it for ever, and a host must
// never be handed one.
inline float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

} // namespace velk::dsp
