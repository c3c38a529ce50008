#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How the tools and the tests bring a processor up before the first block: the way a
// host does it, bus layout first, then the rate and block size, then prepareToPlay.
namespace velk::host
{

inline juce::AudioProcessor::BusesLayout busesLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

// One channel is mono in and out, anything else stereo.
inline juce::AudioChannelSet channelSetFor (int numChannels)
{
    return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

// Returns false, and prepares nothing, when the processor refuses the layout.
inline bool prepareLikeHost (juce::AudioProcessor& processor, double sampleRate, int blockSize, int numChannels = 2)
{
    const auto set = channelSetFor (numChannels);
    if (! processor.setBusesLayout (busesLayout (set, set)))
        return false;

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}

} // namespace velk::host
