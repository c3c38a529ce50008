#pragma once

namespace velk
{

// What the exciter chain is told at the start of every block: each parameter already in
// the chain's own units (Hz, octaves, gains, 0..1), as the smoothers' targets.
struct ChainSettings
{
    float frequency = 5000.0f;  // Hz, at least 20
    float width = 1.5f;         // octaves, 0.25..5
    float drive = 1.0f;         // gain
    float amount = 0.25f;       // 0..1
    float character = 0.35f;    // 0..1, soft .. hard
    float mix = 1.0f;           // 0..1
    float output = 1.0f;        // gain
    float power = 1.0f;         // 0 or 1
    int oversampling = 2;       // choice 0..3: 1x, 2x, 4x, 8x
};

} // namespace velk
