#include "processor/SpectrumAnalyser.h"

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

void SpectrumAnalyser::reset() noexcept
{
    fifo.fill (0.0f);
    fftData.fill (0.0f);
    fifoIndex = 0;
}

void SpectrumAnalyser::runFrame() noexcept
{
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    std::copy (fifo.begin(), fifo.end(), fftData.begin());

    window.multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (fftData.data(), false);

    constexpr float scale = 1.0f / (float) fftSize;

    for (int k = 0; k < SpectrumSnapshot::numBins; ++k)
    {
        const float magnitude = fftData[(size_t) k] * scale;
        float target = 20.0f * std::log10 (std::max (magnitude, 1.0e-9f));

        if (std::isnan (target))
            target = SpectrumSnapshot::floorDb;

        target = std::clamp (target, SpectrumSnapshot::floorDb, SpectrumSnapshot::ceilingDb);

        float& level = spectrum[k];
        level += (target - level) * (target > level ? riseRate : fallRate);
    }

    // Keep the newest three quarters for the next frame: 75 % overlap, hop 2048.
    std::copy (fifo.begin() + hopSize, fifo.end(), fifo.begin());
    std::fill (fifo.begin() + (fftSize - hopSize), fifo.end(), 0.0f);
    fifoIndex = fftSize - hopSize;
}

} // namespace velk
