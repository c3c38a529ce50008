/*
 * Wraps one processor for tests. prepare sets it up as a host would and records the block size,
 * set changes plain parameter values, and run feeds a whole multi-channel signal through
 * processBlock one block at a time, returning a processed copy. An analysis scope is held open by
 * default so the analysers run as they would with an editor open, and showAnalysis opens or closes
 * it. The static helpers build sine and noise signals and check an output for non-finite samples.
 */
#pragma once

#include "PluginProcessor.h"
#include "PrepareLikeHost.h"

#include <cmath>
#include <optional>
#include <vector>

// A processor prepared like a host would, plus helpers to push whole signals through it.
struct TestRig
{
    using Signal = std::vector<std::vector<float>>; // [channel][sample]

    VelkExciterAudioProcessor proc;

    // As with an editor open: the analysers and the activity meter run, until a test
    // closes it with showAnalysis (false).
    std::optional<VelkExciterAudioProcessor::ScopedAnalysis> analysis { std::in_place, proc };

    void showAnalysis (bool shown)
    {
        if (shown && ! analysis)
            analysis.emplace (proc);
        else if (! shown)
            analysis.reset();
    }

    void prepare (double sampleRate, int blockSize, int channels = 2)
    {
        velk::host::prepareLikeHost (proc, sampleRate, blockSize, channels);
        block = blockSize;
    }

    void set (const char* id, float plainValue) { proc.setParamValue (id, plainValue); }

    // Processes the signal in blocks of the prepared size (the last one shorter).
    Signal run (const Signal& input)
    {
        // Copying the input gives the output its shape; every sample of it is then overwritten
        // from the buffer.
        Signal output = input;
        const int channels = (int) input.size();
        // The input must have at least one channel, and every channel is taken to be as long as
        // the first.
        const int length = (int) input[0].size();
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += block)
        {
            const int n = std::min (block, length - start);
            // The last true avoids reallocating, so a short final block costs no allocation; 1000
            // samples at block 512 run as 512 then 488.
            buffer.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);
            proc.processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, output[(size_t) c].begin() + start);
        }
        return output;
    }

    static Signal sine (int channels, int length, double hz, double sampleRate, float amplitude)
    {
        Signal s ((size_t) channels, std::vector<float> ((size_t) length));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                s[(size_t) c][(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate + 0.3 * c);
        return s;
    }

    static Signal noise (int channels, int length, float amplitude, int seed = 1)
    {
        // A fixed seed makes the same noise on every run.
        juce::Random random (seed);
        Signal s ((size_t) channels, std::vector<float> ((size_t) length));
        for (auto& ch : s)
            for (auto& v : ch)
                v = amplitude * (2.0f * random.nextFloat() - 1.0f);
        return s;
    }

    static bool allFinite (const Signal& s)
    {
        for (const auto& ch : s)
            for (float v : ch)
                if (! std::isfinite (v))
                    return false;
        return true;
    }

    // The block size run uses, 512 until prepare sets it.
    int block = 512;
};
