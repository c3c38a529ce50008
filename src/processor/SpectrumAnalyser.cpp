#include "processor/SpectrumAnalyser.h"

#include "dsp/Decibels.h"

#include <algorithm>
#include <cmath>

namespace velk
{

SpectrumAnalyser::SpectrumAnalyser (float* spectrumDb) : spectrum (spectrumDb)
{
    jassert (spectrum != nullptr);
}

bool SpectrumAnalyser::pushSample (float x) noexcept
{
    fifo[(size_t) fifoIndex] = x;

    if (++fifoIndex < fftSize)
        return false;

    runFrame();
    return true;
}

bool SpectrumAnalyser::pushSamples (const float* samples, int count) noexcept
{
    jassert (count >= 0 && count <= samplesUntilFrame());
    count = std::clamp (count, 0, samplesUntilFrame());

    std::copy (samples, samples + count, fifo.begin() + fifoIndex);
    fifoIndex += count;

    if (fifoIndex < fftSize)
        return false;

    runFrame();
    return true;
}

void SpectrumAnalyser::reset() noexcept
{
    fifo.fill (0.0f);
    fftData.fill (0.0f);
    fifoIndex = 0;
}

void SpectrumAnalyser::runFrame() noexcept
{
    std::copy (fifo.begin(), fifo.end(), fftData.begin());
    window.multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);

    // Only bins 0..numBins-1 are shown, so the negative frequencies are never filled
    // in, and the levels come from the squared magnitudes: no square root, and a plain
    // sum of squares where std::abs would call hypot for every bin.
    fft.performRealOnlyForwardTransform (fftData.data(), true);

    constexpr float scale = 1.0f / (float) fftSize;
    constexpr float powerScale = scale * scale;
    constexpr float floorPower = 1.0e-18f;  // magnitude 1e-9: -180 dB, well below the floor
    constexpr float ceilingPower = 1.0e6f;  // +60 dB, well above the ceiling

    // Three passes that each vectorise; folded into one loop, the selects become
    // branches around the division and nothing does.
    const float* bins = fftData.data();
    float* db = frameDb.data();

    for (int k = 0; k < SpectrumSnapshot::numBins; ++k)
    {
        const float re = bins[2 * k];
        const float im = bins[2 * k + 1];

        // A NaN fails the first test and reads as the floor, an infinity as the ceiling.
        float power = (re * re + im * im) * powerScale;
        power = power >= floorPower ? power : floorPower;
        db[k] = power <= ceilingPower ? power : ceilingPower;
    }

    for (int k = 0; k < SpectrumSnapshot::numBins; ++k)
        db[k] = dsp::powerToDecibels (db[k]);

    for (int k = 0; k < SpectrumSnapshot::numBins; ++k)
    {
        const float target = std::clamp (db[k], SpectrumSnapshot::floorDb, SpectrumSnapshot::ceilingDb);
        const float level = spectrum[k];
        spectrum[k] = level + (target - level) * (target > level ? riseRate : fallRate);
    }

    // Keep the newest three quarters for the next frame: 75 % overlap, hop 2048.
    std::copy (fifo.begin() + hopSize, fifo.end(), fifo.begin());
    std::fill (fifo.begin() + (fftSize - hopSize), fifo.end(), 0.0f);
    fifoIndex = fftSize - hopSize;
}

} // namespace velk
