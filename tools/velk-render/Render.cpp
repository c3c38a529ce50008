/*
 * Streams a whole input file through a prepared processor into a writer, measuring on the way. It
 * reads large chunks made of whole blocks and calls processBlock in place on each block. It then
 * writes the result, so the CPU time of the calling thread is counted around processing only. When
 * latency trimming is on, latency-many zero frames are appended after the input and the same
 * number are dropped from the start of the output. Peak and RMS of the real input and of the
 * written output are gathered in Levels, and a progress line on stderr is updated once per chunk.
 */
#include "Render.h"

#include "Errors.h"
#include "PluginProcessor.h"
#include "../common/PrepareLikeHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace velk::render
{
    namespace
    {
        // Uses the CPU time of the calling thread, not wall time, so time spent waiting on disk or
        // other threads is not counted.
        double threadCpuSeconds() noexcept
        {
            timespec ts {};
            ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
            return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
        }

        // Amplitude to decibels: 1.0 gives 0 dB, 0.5 about -6.02 dB. Zero, silence, gives minus
        // infinity, which formatDb prints as "-inf dBFS".
        double toDb (double linear) noexcept
        {
            return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
        }

        // Redraws only when the whole percentage changes, so a short block size does not
        // turn the render into terminal output.
        class ProgressBar
        {
        public:
            // The rate converts frame counts into the seconds shown on the line.
            ProgressBar (bool enabled, double sampleRate) : active (enabled), rate (sampleRate) {}

            ~ProgressBar()
            {
                // Clears the line rather than leaving it, so that an error message or
                // the summary starts on a clean line.
                if (drawn)
                    std::fprintf (stderr, "\r%*s\r", lineWidth, "");
            }

            // Frame counts include any latency padding, so the bar reaches 100% only when the last
            // padded frame is processed.
            void update (std::int64_t done, std::int64_t total)
            {
                if (! active || total <= 0)
                    return;

                // The integer division truncates: 3 of 7 frames gives 42, and 100 appears only
                // when done equals total.
                const int percent = (int) (100 * done / total);
                if (percent == lastPercent)
                    return;

                lastPercent = percent;
                constexpr int barWidth = 40;
                // With 42%, 40 * 42 / 100 = 16 cells are drawn as '#' and the other 24 as '.'.
                const int filled = barWidth * percent / 100;

                char bar[barWidth + 1];
                for (int i = 0; i < barWidth; ++i)
                    bar[i] = i < filled ? '#' : '.';
                bar[barWidth] = '\0';

                std::fprintf (stderr, "\rrendering [%s] %3d%%  %.1f / %.1f s", bar, percent,
                              (double) done / rate, (double) total / rate);
                std::fflush (stderr);
                drawn = true;
            }

        private:
            // This is the number of blanks the destructor writes to wipe the drawn line.
            static constexpr int lineWidth = 79;
            bool active;
            double rate;
            // It starts at -1, so the first update, even at 0%, always draws.
            int lastPercent = -1;
            bool drawn = false;
        };
    }

    // Every channel goes into the same peak and sum, and count grows by channels × frames. For
    // example, 1000 stereo frames add 2000 to count, so the RMS covers both channels together.
    void Levels::add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const float* data = buffer.getReadPointer (c, startSample);
            for (int i = 0; i < numSamples; ++i)
            {
                const double x = data[i];
                peak = std::max (peak, std::abs (x));
                sumSquares += x * x;
            }
        }
        count += (std::uint64_t) buffer.getNumChannels() * (std::uint64_t) numSamples;
    }

    double Levels::peakDb() const noexcept
    {
        return toDb (peak);
    }

    double Levels::rmsDb() const noexcept
    {
        // With no samples the result is minus infinity, not a division by zero. A full-scale sine,
        // with RMS of about 0.707, gives about -3.01 dB.
        return count > 0 ? toDb (std::sqrt (sumSquares / (double) count)) : toDb (0.0);
    }

    // A false return from prepareLikeHost is taken to mean that the requested channel count was
    // refused.
    void prepareProcessor (VelkExciterAudioProcessor& processor, int numChannels, double sampleRate, int blockSize)
    {
        if (! velk::host::prepareLikeHost (processor, sampleRate, blockSize, numChannels))
            throw RenderError ("the processor does not accept " + std::to_string (numChannels) + " channel(s)");
    }

    // The latency is read from the processor after it has been prepared. For example, with 100000
    // input frames and a latency of 64 under trimming, 100064 frames are processed, the first 64
    // output frames are dropped, and 100000 are written.
    RenderResult renderFile (VelkExciterAudioProcessor& processor,
                             juce::AudioFormatReader& reader,
                             juce::AudioFormatWriter& writer,
                             int blockSize,
                             bool trimLatency,
                             bool showProgress)
    {
        RenderResult result;
        result.latency = processor.getReportedLatency();

        const int numChannels = (int) reader.numChannels;
        const std::int64_t inputFrames = reader.lengthInSamples;
        const std::int64_t padding = trimLatency ? result.latency : 0;
        const std::int64_t totalFrames = inputFrames + padding;
        std::int64_t framesToDrop = padding;

        // File I/O happens a chunk of whole blocks at a time, so that the CPU clock is
        // read around runs of processBlock calls and never includes reading or writing.
        const int chunkFrames = blockSize * std::max (1, (1 << 16) / blockSize);
        // The chunk holds chunkFrames. A block size of 512 gives 128 × 512 = 65536. A block size
        // of 1000 gives 65000. A block size above 65536 gives a chunk of exactly one block.
        juce::AudioBuffer<float> chunk (numChannels, chunkFrames);
        // The buffer is cleared after every block, so any events processBlock leaves in it are not
        // fed into the next block.
        juce::MidiBuffer midi;
        ProgressBar progress (showProgress, reader.sampleRate);

        for (std::int64_t position = 0; position < totalFrames;)
        {
            const int numFrames = (int) std::min<std::int64_t> (chunkFrames, totalFrames - position);
            // This is how many of this chunk's frames still come from the file, and it is 0 in the
            // padded tail. In the example above, the second chunk has 34528 frames, of which 34464
            // are read and 64 are zeros.
            const int fromFile = (int) std::clamp<std::int64_t> (inputFrames - position, 0, numFrames);

            if (fromFile > 0)
            {
                if (! reader.read (chunk.getArrayOfWritePointers(), numChannels, position, fromFile))
                    throw RenderError ("reading the input failed");
                // Only frames read from the file count toward the input levels, never the zero
                // padding.
                result.input.add (chunk, 0, fromFile);
            }

            // Without this clear, the processed audio left from the previous chunk would be fed in
            // again as padding.
            if (fromFile < numFrames)
                chunk.clear (fromFile, numFrames - fromFile);

            const double cpuStart = threadCpuSeconds();

            for (int offset = 0; offset < numFrames; offset += blockSize)
            {
                const int n = std::min (blockSize, numFrames - offset);
                // This buffer refers to the chunk's own memory from offset onwards, so
                // processBlock works in place. After the loop the chunk holds output.
                juce::AudioBuffer<float> block (chunk.getArrayOfWritePointers(), numChannels, offset, n);
                processor.processBlock (block, midi);
                midi.clear();
            }

            result.processorCpuSeconds += threadCpuSeconds() - cpuStart;

            // A latency longer than a chunk is dropped across several chunks, with framesToDrop
            // carrying the remainder forward.
            const int dropped = (int) std::min<std::int64_t> (framesToDrop, numFrames);
            framesToDrop -= dropped;

            if (const int toWrite = numFrames - dropped; toWrite > 0)
            {
                if (! writer.writeFromAudioSampleBuffer (chunk, dropped, toWrite))
                    throw RenderError ("writing the output failed (disk full?)");
                result.output.add (chunk, dropped, toWrite);
                result.writtenFrames += toWrite;
            }

            position += numFrames;
            // processedFrames includes the padding, and the summary bases its real-time factor on
            // it.
            result.processedFrames = position;
            progress.update (position, totalFrames);
        }

        return result;
    }
}
