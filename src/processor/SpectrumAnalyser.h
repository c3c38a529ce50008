#pragma once

#include <juce_dsp/juce_dsp.h>
#include <array>

namespace velk
{

// One measurement of both analyser taps, made on the message thread from what the audio
// thread handed over, and read whole by the band display. A plain value: copied, never
// shared.
struct SpectrumSnapshot
{
    static constexpr int numBins = 4096; // bins 0..4095 of an 8192-point transform
    static constexpr float floorDb = -96.0f;
    static constexpr float ceilingDb = 12.0f;

    SpectrumSnapshot() { clear (44100.0); }

    void clear (double rate) noexcept
    {
        processedDb.fill (floorDb);
        harmonicsDb.fill (floorDb);
        sampleRate = rate;
    }

    std::array<float, numBins> processedDb;
    std::array<float, numBins> harmonicsDb;
    double sampleRate = 44100.0;
};

// Short-time spectrum of one tap: 8192-point Hann-windowed transforms with a hop of 2048,
// each bin's dB level smoothed per frame (fast rise, slow fall) into a spectrum the
// caller owns. Everything is allocated in the constructor; pushSample never allocates.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 13;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hopSize = 2048;
    static constexpr float riseRate = 0.18f;
    static constexpr float fallRate = 0.07f;

    // spectrumDb: the 4096 values this analyser smooths its frames into.
    explicit SpectrumAnalyser (float* spectrumDb);

    // Appends one sample; runs a frame when the buffer is full. Returns true when it did.
    bool pushSample (float x) noexcept;

    // Appends `count` samples, at most samplesUntilFrame() of them, so that a frame can
    // only run after the last. Returns true when one did.
    bool pushSamples (const float* samples, int count) noexcept;

    int samplesUntilFrame() const noexcept { return fftSize - fifoIndex; }

    // Zeroes the sample buffer, the work buffer and the fill count.
    void reset() noexcept;

    int getFifoIndex() const noexcept { return fifoIndex; }

private:
    void runFrame() noexcept;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false };
    std::array<float, fftSize> fifo {};
    std::array<float, 2 * fftSize> fftData {};
    std::array<float, SpectrumSnapshot::numBins> frameDb {};
    int fifoIndex = 0;
    float* spectrum;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
};

} // namespace velk
