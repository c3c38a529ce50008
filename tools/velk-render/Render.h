#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

class VelkExciterAudioProcessor;

namespace velk::render
{
    struct Levels
    {
        double peak = 0.0;
        double sumSquares = 0.0;
        std::uint64_t count = 0;

        void add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
        double peakDb() const noexcept;
        double rmsDb() const noexcept; // over all channels together
    };

    struct RenderResult
    {
        int latency = 0;
        std::int64_t processedFrames = 0; // fed to the processor, including any zero padding
        std::int64_t writtenFrames = 0;
        double processorCpuSeconds = 0.0; // spent in processBlock only
        Levels input, output;
    };

    // Sets the bus layout and prepares the processor as a host would before playback.
    // Throws RenderError when the processor refuses the layout.
    void prepareProcessor (VelkExciterAudioProcessor& processor, int numChannels, double sampleRate, int blockSize);

    // Streams the whole reader through the prepared processor into the writer.
    // Throws RenderError when reading or writing fails.
    RenderResult renderFile (VelkExciterAudioProcessor& processor,
                             juce::AudioFormatReader& reader,
                             juce::AudioFormatWriter& writer,
                             int blockSize,
                             bool trimLatency,
                             bool showProgress);
}
