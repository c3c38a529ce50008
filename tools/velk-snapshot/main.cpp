// velk-snapshot: runs audio through the processor, then draws the editor (or the main
// panel alone) into a PNG, so that the spectrum curve and the harmonic glow show real
// data. Works without a screen: everything is painted into an image.

#include "../velk-render/CommandLine.h"
#include "../velk-render/Errors.h"
#include "../velk-render/ParameterSettings.h"
#include "../velk-render/Paths.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
    struct Options
    {
        std::string out, input, view = "editor";
        int width = 0, height = 0;
        std::vector<velk::render::ParameterSetting> settings;
    };

    void printUsage()
    {
        std::cout << "Usage: velk-snapshot --out FILE.png [--width W] [--height H] [--input FILE.wav]\n"
                     "                     [--set id=value]... [--view editor|panel]\n"
                     "\n"
                     "Runs the input (or, without --input, 4 s of a generated tone-and-noise mix at\n"
                     "48 kHz) through the processor and draws the editor into a PNG. The default size\n"
                     "is the editor's 100 % size (1121 x 696); --view panel draws the main panel alone\n"
                     "(default 1121 x 626). --set takes the same ID=VALUE as velk-render.\n";
    }

    int parsePositive (const std::string& what, const std::string& value)
    {
        const auto v = juce::String (value).getIntValue();
        if (v < 16 || v > 8192 || juce::String (v) != juce::String (value))
            throw velk::render::UsageError (what + " must be a whole number from 16 to 8192, not '" + value + "'");
        return v;
    }

    Options parse (const std::vector<std::string>& args)
    {
        Options o;
        for (size_t i = 0; i < args.size(); ++i)
        {
            const auto& a = args[i];
            auto next = [&] () -> const std::string& {
                if (i + 1 >= args.size())
                    throw velk::render::UsageError ("option " + a + " needs a value");
                return args[++i];
            };

            if (a == "--help" || a == "-h") { printUsage(); std::exit (0); }
            else if (a == "--out") o.out = next();
            else if (a == "--input") o.input = next();
            else if (a == "--width") o.width = parsePositive ("--width", next());
            else if (a == "--height") o.height = parsePositive ("--height", next());
            else if (a == "--view") o.view = next();
            else if (a == "--set")
            {
                const auto& s = next();
                const auto eq = s.find ('=');
                if (eq == std::string::npos || eq == 0)
                    throw velk::render::UsageError ("--set needs ID=VALUE, not '" + s + "'");
                o.settings.push_back ({ s.substr (0, eq), s.substr (eq + 1) });
            }
            else
                throw velk::render::UsageError ("unknown argument '" + a + "' (see --help)");
        }
        if (o.out.empty())
            throw velk::render::UsageError ("missing --out FILE.png");
        if (o.view != "editor" && o.view != "panel")
            throw velk::render::UsageError ("--view must be editor or panel, not '" + o.view + "'");
        return o;
    }

    // A stand-in for programme material: three tones and some noise, so the processed
    // curve has peaks and the harmonics have something to grow from.
    juce::AudioBuffer<float> generatedSignal (double sampleRate)
    {
        const int length = (int) (4.0 * sampleRate);
        juce::AudioBuffer<float> buffer (2, length);
        juce::Random random (7);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            const double tones = 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                               + 0.12 * std::sin (2.0 * juce::MathConstants<double>::pi * 1100.0 * t)
                               + 0.08 * std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * t);
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, (float) tones + 0.03f * (2.0f * random.nextFloat() - 1.0f));
        }
        return buffer;
    }

    juce::AudioBuffer<float> readInput (const std::string& path, double& sampleRate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (velk::render::toJuceFile (path)));
        if (reader == nullptr)
            throw velk::render::RenderError ("input '" + path + "' is missing or not a readable audio file");
        if (reader->numChannels < 1 || reader->numChannels > 2)
            throw velk::render::RenderError ("input '" + path + "' must be mono or stereo");
        const auto frames = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (60.0 * reader->sampleRate));
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, frames);
        reader->read (&buffer, 0, frames, 0, true, reader->numChannels > 1);
        sampleRate = reader->sampleRate;
        return buffer;
    }

    int run (const std::vector<std::string>& args)
    {
        const auto options = parse (args);
        VelkExciterAudioProcessor processor;
        const auto settings = velk::render::resolveSettings (processor, options.settings);

        double sampleRate = 48000.0;
        auto signal = options.input.empty() ? generatedSignal (sampleRate) : readInput (options.input, sampleRate);
        const int channels = signal.getNumChannels();

        velk::render::applySettings (processor, settings);

        juce::AudioProcessor::BusesLayout layout;
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        constexpr int block = 512;
        processor.setRateAndBufferSizeDetails (sampleRate, block);
        processor.prepareToPlay (sampleRate, block);

        // Drain the snapshot queue as an open editor would, so the newest spectrum wins.
        juce::MidiBuffer midi;
        for (int start = 0; start < signal.getNumSamples(); start += block)
        {
            const int n = std::min (block, signal.getNumSamples() - start);
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), channels, start, n);
            processor.processBlock (view, midi);
            processor.takeLatestSnapshot();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto* editorComponent = dynamic_cast<VelkExciterAudioProcessorEditor*> (editor.get());
        if (editorComponent == nullptr)
            throw velk::render::RenderError ("the processor did not create its editor");

        juce::Component* target = editorComponent;
        int w = VelkExciterAudioProcessorEditor::defaultWidth, h = VelkExciterAudioProcessorEditor::defaultHeight;
        if (options.view == "panel")
        {
            target = &editorComponent->getMainPanel();
            h = 626;
        }
        w = options.width > 0 ? options.width : w;
        h = options.height > 0 ? options.height : h;
        if (options.width > 0 && options.height == 0)
            h = juce::roundToInt ((float) w / (options.view == "panel" ? 1121.0f / 626.0f : 1121.0f / 696.0f));

        if (target == editorComponent)
            editorComponent->setSize (w, h);
        else
            target->setSize (w, h);

        const auto image = target->createComponentSnapshot (target->getLocalBounds(), true, 1.0f);

        const auto file = velk::render::toJuceFile (options.out);
        const auto temp = file.getSiblingFile ("." + file.getFileName() + ".tmp");
        {
            juce::FileOutputStream stream (temp);
            if (! stream.openedOk())
                throw velk::render::RenderError ("cannot write '" + options.out + "'");
            stream.setPosition (0);
            stream.truncate();
            juce::PNGImageFormat png;
            if (! png.writeImageToStream (image, stream))
                throw velk::render::RenderError ("PNG encoding failed");
        }
        if (! temp.moveFileTo (file))
        {
            temp.deleteFile();
            throw velk::render::RenderError ("cannot write '" + options.out + "'");
        }

        std::cout << options.out << ": " << w << " x " << h << ", " << options.view << '\n';
        return 0;
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    try
    {
        return run (std::vector<std::string> (argv + 1, argv + argc));
    }
    catch (const velk::render::UsageError& e)
    {
        std::cerr << "velk-snapshot: error: " << e.what() << '\n';
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "velk-snapshot: error: " << e.what() << '\n';
        return 1;
    }
}
