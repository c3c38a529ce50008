#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace velk
{

// A delay line per channel that takes and gives whole blocks: each block is written in
// at the current position, then the samples `delay` behind each written one are read
// back. The line is at least a block plus the delay long, so a block written before it is
// read back never overwrites what that read needs, and input and output may be the same
// memory.
class BlockDelay
{
public:
    // Allocates numChannels lines of `length` samples, cleared.
    void prepare (int numChannels, int length)
    {
        lines.setSize (std::max (1, numChannels), std::max (1, length));
        clear();
    }

    // Silence, from position 0.
    void clear() noexcept
    {
        lines.clear();
        position = 0;
    }

    int getLength() const noexcept { return lines.getNumSamples(); }

    void process (const float* const* input, float* const* output, int numChannels, int numSamples, int delay) noexcept
    {
        const int length = lines.getNumSamples();
        int readPosition = position - delay;
        while (readPosition < 0)
            readPosition += length;

        for (int c = 0; c < numChannels; ++c)
        {
            float* line = lines.getWritePointer (c);
            write (line, length, position, input[c], numSamples);
            read (line, length, readPosition, output[c], numSamples);
        }
        position = (position + numSamples) % length;
    }

private:
    static void write (float* line, int length, int at, const float* source, int count) noexcept
    {
        const int first = std::min (count, length - at);
        std::copy (source, source + first, line + at);
        std::copy (source + first, source + count, line);
    }

    static void read (const float* line, int length, int at, float* dest, int count) noexcept
    {
        const int first = std::min (count, length - at);
        std::copy (line + at, line + at + first, dest);
        std::copy (line, line + (count - first), dest + first);
    }

    juce::AudioBuffer<float> lines;
    int position = 0;
};

} // namespace velk
