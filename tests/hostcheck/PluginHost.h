#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

// What a JUCE-based host does with a plug-in bundle, reduced to the calls the checks need.
namespace velk::hostcheck
{
    enum class Format { vst3, lv2 };

    juce::String formatName (Format);

    struct Paths
    {
        juce::File vst3, lv2, render, scratch;
    };

    Paths& paths();

    // main() owns the manager, so that it is gone before JUCE shuts down.
    void setFormatManager (juce::AudioPluginFormatManager*);

    // Loads the built bundle of that format; on failure, returns nullptr and says why.
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format, double sampleRate, int blockSize, juce::String& error);

    // Runs the message loop, which carries parameter changes to a VST3 controller and
    // latency changes back to the host.
    void pumpMessages (int milliseconds);

    // The host's parameters in the host's order, any bypass switch the wrapper adds included.
    std::vector<juce::AudioProcessorParameter*> parametersOf (juce::AudioPluginInstance&);
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& name);

    // Sets a parameter as a person types it in the host, in the plug-in's own units.
    void setFromText (juce::AudioProcessorParameter&, const juce::String& text);

    // Plays silent blocks and runs the message loop: parameter changes reach the
    // plug-in, and what the plug-in reports (LV2 latency, parameter echoes) reaches the host.
    void settle (juce::AudioPluginInstance&, int blockSize);

    void prepareStereo (juce::AudioPluginInstance&, double sampleRate, int blockSize);

    // The latency the plug-in itself states, asked the way a VST3 host may ask before it
    // activates the plug-in: IAudioProcessor::getLatencySamples on the component, with
    // JUCE's host instance's own figure (which it only takes at prepareToPlay) bypassed.
    // Empty for formats without such a question: LV2 states its latency only through an
    // output port that run() writes.
    std::optional<int> latencyAskedBeforeActivation (juce::AudioPluginInstance&, Format);

    // Plays the whole input through the instance in blocks of blockSize, the last one shorter.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance&, const juce::AudioBuffer<float>& input, int blockSize);

    // A tone, a second tone high enough to sit in the exciter's band, and a little noise,
    // different on each channel.
    juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate, juce::int64 seed);

    bool writeFloatWav (const juce::File&, const juce::AudioBuffer<float>&, double sampleRate);
    bool readWav (const juce::File&, juce::AudioBuffer<float>& out, double& sampleRate);

    // Runs a program to completion, keeping its standard output; exit code or -1.
    int runProgram (const juce::StringArray& command, juce::String& output);
}
