// velk-render: renders a WAV file through the exciter processor from the command line.
// See printUsage() in CommandLine.cpp for the interface.

#include "CommandLine.h"
#include "Errors.h"
#include "OutputFile.h"
#include "ParameterSettings.h"
#include "Paths.h"
#include "PluginProcessor.h"
#include "PresetsAndState.h"
#include "Render.h"
#include "WavProbe.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace velk::render
{
    namespace
    {
        // Shorter inputs render quickly enough that a progress line would only flash.
        constexpr double progressMinimumSeconds = 10.0;

        // Keeps the probed header and the JUCE reader for the same file together; the render reads
        // through the reader, and the summary and checks use info.
        struct InputFile
        {
            std::string path;
            wav::Info info;
            std::unique_ptr<juce::AudioFormatReader> reader;

            // 480000 frames at 48000 Hz give 10.0 s, which is not above progressMinimumSeconds, so
            // no progress line is drawn.
            double seconds() const { return (double) info.frames() / (double) info.sampleRate; }
        };

        // Probes the header first to give an exact reason for a refusal. It checks format, channel
        // count and completeness before JUCE ever opens the file. JUCE's reading of the header
        // must then agree with the probe.
        InputFile openInput (const std::string& path)
        {
            InputFile input;
            input.path = path;
            const auto named = "input '" + path + "' ";

            try
            {
                input.info = wav::probe (path);
            }
            catch (const wav::ProbeError& e)
            {
                // The probe's message completes the sentence, as in "input 'x.wav' is not a WAV
                // file (no RIFF/WAVE header)".
                throw RenderError (named + e.what());
            }

            const auto& info = input.info;
            // Only 16- and 24-bit integer PCM and 32-bit float are accepted; 8-bit PCM and 64-bit
            // float are refused along with every compressed format.
            const bool supported = (info.encoding == wav::Encoding::integerPcm && (info.bitsPerSample == 16 || info.bitsPerSample == 24))
                                || (info.encoding == wav::Encoding::ieeeFloat && info.bitsPerSample == 32);
            if (! supported)
                throw RenderError (named + "has an unsupported sample format, " + info.describeEncoding()
                                   + " (velk-render reads 16- or 24-bit integer PCM and 32-bit float)");

            if (info.channels != 1 && info.channels != 2)
                throw RenderError (named + "has " + std::to_string (info.channels)
                                   + " channels; velk-render processes mono or stereo files only");

            // JUCE would read the missing part as silence, which would pass unnoticed.
            if (info.isTruncated())
                throw RenderError (named + "is truncated: its data chunk needs " + std::to_string (info.dataBytes)
                                   + " bytes but the file ends " + std::to_string (info.fileBytes - std::min (info.fileBytes, info.dataOffset))
                                   + " bytes into it");

            // The reader is given ownership of the stream with the true flag; release() hands it
            // over so the unique_ptr does not delete it as well.
            auto stream = std::make_unique<juce::FileInputStream> (toJuceFile (path));
            if (stream->failedToOpen())
                throw RenderError (named + "cannot be opened: " + stream->getStatus().getErrorMessage().toStdString());

            juce::WavAudioFormat format;
            input.reader.reset (format.createReaderFor (stream.release(), true));
            if (input.reader == nullptr)
                throw RenderError (named + "could not be decoded as WAV");

            // If JUCE and the probe disagree on channels, rate or length, the render would not
            // match what the probe reported, so the run stops here.
            if ((int) input.reader->numChannels != info.channels || ! juce::exactlyEqual (input.reader->sampleRate, (double) info.sampleRate)
                || (std::uint64_t) input.reader->lengthInSamples != info.frames())
                throw RenderError (named + "has a WAV header that JUCE and velk-render read differently");

            return input;
        }

        // The writer is asked for 32 bits, and verifyWrittenFile later checks that the file came
        // out as 32-bit float.
        std::unique_ptr<juce::AudioFormatWriter> createFloatWriter (const std::string& path, double sampleRate, int numChannels)
        {
            auto stream = std::make_unique<juce::FileOutputStream> (toJuceFile (path));
            if (stream->failedToOpen())
                throw RenderError ("cannot open '" + path + "' for writing: " + stream->getStatus().getErrorMessage().toStdString());

            juce::WavAudioFormat format;
            // Only get() is passed, so if no writer is created, the unique_ptr still deletes the
            // stream.
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                                    (unsigned int) numChannels, 32, {}, 0));
            if (writer == nullptr)
                throw RenderError ("cannot create a 32-bit float WAV writer");

            stream.release(); // the writer owns it now
            return writer;
        }

        // Reads back the header of what was written: a short write that went unreported
        // (a full disk, a vanished directory) must not be renamed into place.
        void verifyWrittenFile (const std::string& path, const InputFile& input, std::int64_t expectedFrames)
        {
            // The written file must be 32-bit float, have the input's channels and rate, and hold
            // exactly the frames that renderFile reports writing.
            wav::Info written;
            try
            {
                written = wav::probe (path);
            }
            catch (const wav::ProbeError& e)
            {
                throw RenderError (std::string ("the written output ") + e.what());
            }

            if (written.encoding != wav::Encoding::ieeeFloat || written.bitsPerSample != 32
                || written.channels != input.info.channels || written.sampleRate != input.info.sampleRate
                || written.frames() != (std::uint64_t) expectedFrames || written.isTruncated())
                throw RenderError ("the written output is incomplete or has the wrong format");
        }

        // -6.0206 prints as "-6.02 dBFS"; minus infinity prints as "-inf dBFS".
        std::string formatDb (double db)
        {
            if (! std::isfinite (db))
                return "-inf dBFS";
            char text[32];
            std::snprintf (text, sizeof (text), "%.2f dBFS", db);
            return text;
        }

        void printSummary (std::ostream& out, const Options& options, const InputFile& input,
                           VelkExciterAudioProcessor& processor, const RenderResult& result)
        {
            const double rate = (double) input.info.sampleRate;
            const double processedSeconds = (double) result.processedFrames / rate;
            char text[128];

            const auto line = [&out] (const char* key, const std::string& value)
            {
                // Values start at column 19: "input:" has 6 characters and gets 13 spaces. A key
                // of 18 or more characters still gets one space.
                out << key << std::string (19 - std::min<std::size_t> (18, std::char_traits<char>::length (key)), ' ') << value << '\n';
            };

            line ("input:", input.path);
            line ("output:", options.outputPath);
            line ("sample rate:", std::to_string (input.info.sampleRate) + " Hz");
            line ("channels:", std::to_string (input.info.channels));
            // The length shown is the probed input length, without the latency padding.
            std::snprintf (text, sizeof (text), "%llu samples (%.3f s)", (unsigned long long) input.info.frames(), input.seconds());
            line ("length:", text);
            line ("block size:", std::to_string (options.blockSize));
            // 64 samples at 48000 Hz show as 1.33 ms.
            std::snprintf (text, sizeof (text), "%d samples (%.2f ms), %s", result.latency, 1000.0 * result.latency / rate,
                           options.trimLatency ? "trimmed" : "not trimmed");
            line ("latency:", text);
            line ("oversampling:", currentValueText (processor, VelkExciterAudioProcessor::paramOversampling));

            std::string parameters;
            // Every parameter is printed as id=value, separated by spaces, in the form --set
            // accepts.
            for (const auto& id : VelkExciterAudioProcessor::parameterIds())
                parameters.append (parameters.empty() ? "" : " ").append (id.toStdString()).append ("=").append (currentValueText (processor, id));
            line ("parameters:", parameters);

            line ("input peak:", formatDb (result.input.peakDb()));
            line ("input RMS:", formatDb (result.input.rmsDb()));
            line ("output peak:", formatDb (result.output.peakDb()));
            line ("output RMS:", formatDb (result.output.rmsDb()));

            std::snprintf (text, sizeof (text), "%.3f s for %.3f s of audio", result.processorCpuSeconds, processedSeconds);
            line ("processor CPU:", text);

            // 2 s of CPU time for 20 s of audio gives "0.1000 (10.0x faster than real time)". A
            // factor of 0 prints alone, to avoid dividing by zero.
            if (processedSeconds > 0.0)
            {
                const double factor = result.processorCpuSeconds / processedSeconds;
                if (factor > 0.0)
                    std::snprintf (text, sizeof (text), "%.4f (%.1fx faster than real time)", factor, 1.0 / factor);
                else
                    std::snprintf (text, sizeof (text), "%.4f", factor);
                line ("real-time factor:", text);
            }
            else
            {
                line ("real-time factor:", "n/a (no audio)");
            }
        }

        // The help and list actions return before any file is read or written. A render checks
        // settings, input, output path and state path before changing the processor or creating
        // output. The output is committed only after the written file has been verified.
        int run (const std::vector<std::string>& args)
        {
            const auto options = parseCommandLine (args);

            if (options.action == Action::help)
            {
                printUsage (std::cout);
                return 0;
            }

            auto processor = std::make_unique<VelkExciterAudioProcessor>();

            if (options.action == Action::listParameters)
            {
                printParameterList (*processor, std::cout);
                return 0;
            }

            if (options.action == Action::listPresets)
            {
                printPresetList (*processor, std::cout);
                return 0;
            }

            // Everything that can be refused is checked before the output is created.
            const auto settings = resolveSettings (*processor, options.settings);
            auto input = openInput (options.inputPath);
            checkOutputPath (options.inputPath, options.outputPath);
            checkStateOutPath (options);

            // Presets and state go in first, then the --set values. Both come before
            // prepareProcessor, so the processor is prepared, and reports its latency, with the
            // parameters it will render with.
            const double sampleRate = (double) input.info.sampleRate;
            applyPresetsAndState (*processor, options);
            applySettings (*processor, settings);
            prepareProcessor (*processor, input.info.channels, sampleRate, options.blockSize);

            PendingOutput output (options.outputPath);
            auto writer = createFloatWriter (output.temporaryPath(), sampleRate, input.info.channels);

            // The progress line needs --progress, a terminal on stderr, and an input longer than
            // progressMinimumSeconds.
            const bool showProgress = options.progress && ::isatty (STDERR_FILENO) == 1
                                   && input.seconds() > progressMinimumSeconds;

            const auto result = renderFile (*processor, *input.reader, *writer, options.blockSize,
                                            options.trimLatency, showProgress);

            // The WAV header gets its final sizes only when the writer is destroyed.
            writer.reset();
            // Verification reads the header that writer.reset() has just finalised, so the order
            // of these two lines matters.
            verifyWrittenFile (output.temporaryPath(), input, result.writtenFrames);
            output.commit();

            // The state is taken after the whole render, and after the output is committed, so a
            // failure here still leaves the committed output in place.
            if (! options.stateOutPath.empty())
                writeState (*processor, options.stateOutPath);

            if (options.summary)
                printSummary (std::cout, options, input, *processor, result);

            std::cout.flush();
            // The exit code is 1 if writing to standard output failed at any point, even when the
            // render itself succeeded.
            return std::cout ? 0 : 1;
        }

        // One line, whatever the message holds (a file name may contain a newline).
        void reportError (const std::string& message)
        {
            // Control bytes, including newline and tab, become spaces, so "a\nb.wav" prints as "a
            // b.wav". Bytes of 0x80 and above are kept, so UTF-8 text survives.
            std::string line = message;
            for (auto& ch : line)
                if ((unsigned char) ch < 0x20 || ch == 0x7f)
                    ch = ' ';
            std::cerr << "velk-render: error: " << line << std::endl;
        }
    }
}

// Exit codes: 0 on success, 2 for a UsageError, 1 for any other std::exception or a failed write
// to stdout. UsageError is caught before std::exception so it keeps its own code.
int main (int argc, char** argv)
{
    // The processor's parameter tree and preset code use message-thread classes.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // argv[0], the program name, is left out, so args holds only the user's arguments.
    const std::vector<std::string> args (argv + 1, argv + argc);

    try
    {
        return velk::render::run (args);
    }
    catch (const velk::render::UsageError& e)
    {
        velk::render::reportError (e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        velk::render::reportError (e.what());
        return 1;
    }
}
