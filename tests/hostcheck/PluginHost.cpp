/*
 * Loads a built VST3 or LV2 bundle through a JUCE format manager and drives it the way the host
 * checks need: preparing, setting parameters, playing audio and running the message loop.
 * setFormatManager must be called before loadPlugin, and paths() holds the shared bundle, renderer
 * and scratch locations that loadPlugin and the tests read. A test loads an instance, calls
 * prepareStereo, sets parameters with setFromText, then calls settle so the changes reach the
 * plug-in before render plays a signal through it. writeFloatWav, readWav and runProgram let the
 * same signal pass through an external renderer for comparison.
 */
#include "PluginHost.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cmath>

namespace velk::hostcheck
{
    namespace
    {
        // Set by setFormatManager and only borrowed here, never deleted; while it is null,
        // loadPlugin refuses to load anything.
        juce::AudioPluginFormatManager* manager = nullptr;
    }

    juce::String formatName (Format format)
    {
        return format == Format::vst3 ? "VST3" : "LV2";
    }

    Paths& paths()
    {
        // A function-local static made on first call, so every caller reads and writes the same
        // set of paths.
        static Paths p;
        return p;
    }

    void setFormatManager (juce::AudioPluginFormatManager* m)
    {
        manager = m;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format, double sampleRate, int blockSize, juce::String& error)
    {
        // An unset path compares equal to a default juce::File, which is how a bundle that was
        // never given is told apart.
        const auto bundle = format == Format::vst3 ? paths().vst3 : paths().lv2;
        if (manager == nullptr || bundle == juce::File())
        {
            error = "no " + formatName (format) + " bundle given";
            return nullptr;
        }

        if (! bundle.isDirectory())
        {
            error = "not a bundle: " + bundle.getFullPathName();
            return nullptr;
        }

        for (auto* pluginFormat : manager->getFormats())
        {
            // Matched by display name, so the strings formatName returns must equal the names
            // JUCE's formats report.
            if (pluginFormat->getName() != formatName (format))
                continue;

            juce::OwnedArray<juce::PluginDescription> found;
            pluginFormat->findAllTypesForFile (found, bundle.getFullPathName());

            // Both zero and several descriptions fail, since the check could not tell which
            // plug-in it is testing; e.g. "2 plug-ins found in …".
            if (found.size() != 1)
            {
                error = juce::String (found.size()) + " plug-ins found in " + bundle.getFullPathName();
                return nullptr;
            }

            // Returns from the first format whose name matches, so any later format with the same
            // name is never tried.
            return manager->createPluginInstance (*found[0], sampleRate, blockSize, error);
        }

        error = "the host has no " + formatName (format) + " format";
        return nullptr;
    }

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    std::vector<juce::AudioProcessorParameter*> parametersOf (juce::AudioPluginInstance& instance)
    {
        const auto& params = instance.getParameters();
        return { params.begin(), params.end() };
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        // Names are compared cut to 64 characters, and the first match in host order wins.
        for (auto* p : instance.getParameters())
            if (p->getName (64) == name)
                return p;
        return nullptr;
    }

    void setFromText (juce::AudioProcessorParameter& parameter, const juce::String& text)
    {
        // The parameter's own parser turns the text into a normalised value, which is then set
        // through the host path so the plug-in hears of the change.
        parameter.setValueNotifyingHost (parameter.getValueForText (text));
    }

    void settle (juce::AudioPluginInstance& instance, int blockSize)
    {
        const int channels = std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        // At least one channel, so the buffer is never empty even when the instance reports no
        // channels.
        juce::AudioBuffer<float> buffer (std::max (1, channels), blockSize);
        juce::MidiBuffer midi;

        // Four silent blocks, each followed by 20 ms of the message loop, about 80 ms in all.
        for (int i = 0; i < 4; ++i)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
            pumpMessages (20);
        }
    }

    std::optional<int> latencyAskedBeforeActivation (juce::AudioPluginInstance& instance, Format format)
    {
        if (format != Format::vst3)
            return std::nullopt;

        struct ComponentOf final : juce::ExtensionsVisitor
        {
            // Only a VST3 client reaches this; for any other instance the component stays null and
            // the function returns empty.
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;
        instance.getExtensions (visitor);
        auto* component = visitor.component;
        if (component == nullptr)
            return std::nullopt;

        Steinberg::Vst::IAudioProcessor* processor = nullptr;
        const Steinberg::TUID iid = INLINE_UID_FROM_FUID (Steinberg::Vst::IAudioProcessor::iid);
        // A successful queryInterface hands back a counted reference, which is why release follows
        // the read.
        if (component->queryInterface (iid, reinterpret_cast<void**> (&processor)) != Steinberg::kResultOk || processor == nullptr)
            return std::nullopt;

        const auto latency = (int) processor->getLatencySamples();
        processor->release();
        return latency;
    }

    void prepareStereo (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
    {
        // Releasing first lets an instance that is already running be prepared again, as the tests
        // do after changing settings.
        instance.releaseResources();
        instance.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, int blockSize)
    {
        const int channels = input.getNumChannels();
        const int total = input.getNumSamples();
        juce::AudioBuffer<float> output (channels, total);
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            // The last block may be shorter: 48000 samples in blocks of 256 leave 128;
            // avoidReallocating keeps the buffer's memory while it shrinks.
            block.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                block.copyFrom (c, 0, input, c, start, n);

            midi.clear();
            instance.processBlock (block, midi);

            // processBlock works in place, so the block now holds the output for this stretch.
            for (int c = 0; c < channels; ++c)
                output.copyFrom (c, start, block, c, 0, n);
        }

        return output;
    }

    juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate, juce::int64 seed)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        juce::Random random (seed);
        const double twoPi = juce::MathConstants<double>::twoPi;

        for (int c = 0; c < numChannels; ++c)
        {
            auto* data = buffer.getWritePointer (c);
            // Each channel starts a quarter cycle later than the one before, and the high tone
            // moves by twice that, so channel 1 starts the low tone at 90 degrees.
            const double phase = 0.25 * twoPi * c;
            for (int n = 0; n < numSamples; ++n)
            {
                const double t = n / sampleRate;
                const double low = 0.3 * std::sin (twoPi * 220.0 * t + phase);
                const double high = 0.15 * std::sin (twoPi * 3100.0 * t + 2.0 * phase);
                // Noise lies in [-0.02, 0.02) and comes from the seeded generator, so one seed
                // always gives the same signal.
                const double noise = 0.02 * (2.0 * random.nextDouble() - 1.0);
                data[n] = (float) (low + high + noise);
            }
        }

        return buffer;
    }

    bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        // Deleted first, since a FileOutputStream opened on an existing file writes onto what is
        // already there.
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return false;

        // JUCE's WAV writer stores 32-bit samples as IEEE floats.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            return false;

        // Released only once the writer exists, so if createWriterFor fails the unique_ptr still
        // deletes the stream.
        stream.release(); // the writer owns it now
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    bool readWav (const juce::File& file, juce::AudioBuffer<float>& out, double& sampleRate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return false;

        sampleRate = reader->sampleRate;
        out.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        return reader->read (&out, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    int runProgram (const juce::StringArray& command, juce::String& output)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;

        // All output is read before the wait, so the program's pipe is drained while it runs.
        output = process.readAllProcessOutput();
        // A program still running after 60 seconds counts as failed with -1, like one that never
        // started.
        if (! process.waitForProcessToFinish (60000))
            return -1;

        return (int) process.getExitCode();
    }
}
