// velk-bench: what the exciter costs, as a fraction of one core.
//
// For every oversampling choice, mono and stereo, 44.1/48/96 kHz and blocks of 32, 128,
// 512 and 2048 it measures the thread CPU time of
//   - processBlock with an editor open (the display's signals handed over, the activity
//     meter kept), and the analysis the open editor runs when it takes the spectra,
//   - processBlock with no editor open,
//   - the harmonic generator alone, over as many values as the chain shapes,
//   - JUCE's oversampler and ours alone (up and down), for the oversampled choices,
//   - our half-band oversampler alone, which gives the same bits, doing the same,
// and divides by the duration of the audio processed: 1.00 % means one core spends 10 ms
// on every second of audio. Each figure is the median of several runs. Then come the
// rows with Frequency and Width automated and the spread of single 64-sample blocks. At
// the end come the editor's drawing costs, per frame, with audio running between frames
// so that every frame shows a new measurement:
//   - the band display at the main panel's default size and at the 150 % display size:
//     taking the newest measurement and band state (refresh), then painting all of it;
//   - a whole editor frame at 100 %: one tick of the main panel's timer, then painting
//     the window wherever that tick invalidated it, as the window system would ask.
// --drawing prints these alone, which keeps a profile of the drawing free of the rest.
//
// A benchmark, not a test: it prints figures and never fails on them.

#include "../common/PrepareLikeHost.h"
#include "../common/RecordingWindow.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/HarmonicGenerator.h"
#include "gui/BandDisplay.h"
#include "gui/VelkExciterGUI.h"
#include "processor/SpectrumAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    struct Options
    {
        double seconds = 1.0; // of audio per run
        int runs = 5;
        bool quick = false;   // only the stereo 48 kHz, block-512 rows
        bool drawingOnly = false; // only the editor's drawing figures
    };

    double threadSeconds() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }

    // Runs `block` (which processes one block of `blockSize` samples) often enough to
    // cover `seconds` of audio, `runs` times, and returns the median CPU time per second
    // of audio as a percentage of one core.
    double percentOfCore (const Options& o, double sampleRate, int blockSize, const std::function<void()>& block)
    {
        const int blocks = std::max (1, (int) std::lround (o.seconds * sampleRate / blockSize));
        const double audioSeconds = (double) blocks * blockSize / sampleRate;

        // Warm-up: caches, branch predictors, and the analysers' first full buffer.
        for (int k = 0; k < std::max (1, (int) (0.25 * sampleRate / blockSize)); ++k)
            block();

        std::vector<double> results;
        for (int r = 0; r < o.runs; ++r)
        {
            const double start = threadSeconds();
            for (int k = 0; k < blocks; ++k)
                block();
            results.push_back (100.0 * (threadSeconds() - start) / audioSeconds);
        }
        return median (results);
    }

    // Programme-like input: two tones near the default band and some noise, looped.
    juce::AudioBuffer<float> makeInput (int channels, double sampleRate)
    {
        const int length = (int) sampleRate;
        juce::AudioBuffer<float> buffer (channels, length);
        juce::Random random (17);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            const double tones = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t)
                               + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 4000.0 * t);
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i, (float) tones + 0.05f * (2.0f * random.nextFloat() - 1.0f));
        }
        return buffer;
    }

    // Hands out consecutive blocks of the looped input.
    struct InputCursor
    {
        const juce::AudioBuffer<float>& source;
        int position = 0;

        void copyNext (juce::AudioBuffer<float>& dest, int numSamples)
        {
            if (position + numSamples > source.getNumSamples())
                position = 0;
            for (int c = 0; c < dest.getNumChannels(); ++c)
                dest.copyFrom (c, 0, source, c, position, numSamples);
            position += numSamples;
        }
    };

    // What the chain costs on the audio thread, and, with an editor open, what the
    // analysis costs where the editor takes the spectra (every 33 ms of audio, as its
    // timer does), each as % of one core.
    struct ChainFigures
    {
        double audio = 0.0, analysis = 0.0;
    };

    enum class Editor { open, closed };

    struct ChainRun
    {
        ChainRun (int choice, int channels, double rate, int blockSize, Editor editor)
            : sampleRate (rate), block (blockSize), input (makeInput (channels, rate)), buffer (channels, blockSize)
        {
            if (editor == Editor::open)
                analysis.emplace (proc);
            proc.setParamValue (VelkExciterAudioProcessor::paramOversampling, (float) choice);
            velk::host::prepareLikeHost (proc, rate, blockSize, channels);
        }

        // One block of audio, with Frequency and Width swept when `automate`.
        void processBlock (bool automate)
        {
            if (automate)
            {
                // A slow sweep of Frequency and Width, so the smoothers never rest and
                // the band filters get new cut-offs on every sample.
                const float phase = (float) (++count % 400) / 400.0f;
                const float tri = phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
                proc.setParamValue (VelkExciterAudioProcessor::paramFrequency, 1000.0f + 8000.0f * tri);
                proc.setParamValue (VelkExciterAudioProcessor::paramWidth, 0.5f + 2.0f * tri);
            }
            cursor.copyNext (buffer, block);
            proc.processBlock (buffer, midi);
        }

        // What an open editor's timer does about the spectra: returns the seconds it took
        // when it was due (every 33 ms of audio), else 0.
        double takeSpectraIfDue()
        {
            sinceSpectra += block;
            if (! analysis || sinceSpectra < (int) (0.033 * sampleRate))
                return 0.0;
            sinceSpectra = 0;
            const double start = threadSeconds();
            proc.takeLatestSnapshot();
            return threadSeconds() - start;
        }

        VelkExciterAudioProcessor proc;
        std::optional<VelkExciterAudioProcessor::ScopedAnalysis> analysis;
        double sampleRate;
        int block;
        juce::AudioBuffer<float> input;
        InputCursor cursor { input };
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        int count = 0, sinceSpectra = 0;
    };

    ChainFigures measureChain (const Options& o, int choice, int channels, double sampleRate, int blockSize, bool automate,
                               Editor editor = Editor::open)
    {
        ChainRun run (choice, channels, sampleRate, blockSize, editor);
        const int blocks = std::max (1, (int) std::lround (o.seconds * sampleRate / blockSize));
        const double audioSeconds = (double) blocks * blockSize / sampleRate;

        // Warm-up: caches, branch predictors, and the analysers' first full buffer.
        for (int k = 0; k < std::max (1, (int) (0.25 * sampleRate / blockSize)); ++k)
        {
            run.processBlock (automate);
            run.takeSpectraIfDue();
        }

        std::vector<double> audio, analysis;
        for (int r = 0; r < o.runs; ++r)
        {
            double spectra = 0.0;
            const double start = threadSeconds();
            for (int k = 0; k < blocks; ++k)
            {
                run.processBlock (automate);
                spectra += run.takeSpectraIfDue();
            }
            const double total = threadSeconds() - start;
            audio.push_back (100.0 * (total - spectra) / audioSeconds);
            analysis.push_back (100.0 * spectra / audioSeconds);
        }
        return { median (audio), median (analysis) };
    }

    // The cost of single blocks with an editor open: the median block and the dearest, to
    // show whether any block carries more than its share (the analysers' transforms once
    // did, on the audio thread). The editor takes the spectra on a thread of its own, as
    // on a host's message thread. The same blocks of the same input run several times, and
    // each block counts with its cheapest run: what a block costs by its own work stays,
    // while the machine's interruptions, which strike a different block each run, drop out.
    // The single dearest block of any run is given too.
    struct BlockSpread
    {
        double medianMicroseconds = 0.0, worstMicroseconds = 0.0, worstOfAnyRunMicroseconds = 0.0;
    };

    BlockSpread measureBlockSpread (const Options& o, int choice, int blockSize)
    {
        constexpr double sampleRate = 48000.0;
        const int blocks = std::max (1000, (int) (o.seconds * sampleRate / blockSize));
        std::vector<double> cheapest ((size_t) blocks, 1.0e30);
        double worstOfAnyRun = 0.0;

        for (int r = 0; r < std::max (3, o.runs); ++r)
        {
            ChainRun run (choice, 2, sampleRate, blockSize, Editor::open);
            std::atomic<bool> stop { false };
            std::thread editor ([&]
            {
                while (! stop.load())
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    run.proc.takeLatestSnapshot();
                }
            });

            for (int k = 0; k < (int) (0.5 * sampleRate / blockSize); ++k) // warm-up
                run.processBlock (false);

            for (int k = 0; k < blocks; ++k)
            {
                const double start = threadSeconds();
                run.processBlock (false);
                const double cost = 1.0e6 * (threadSeconds() - start);
                cheapest[(size_t) k] = std::min (cheapest[(size_t) k], cost);
                worstOfAnyRun = std::max (worstOfAnyRun, cost);
            }

            stop.store (true);
            editor.join();
        }

        std::sort (cheapest.begin(), cheapest.end());
        return { cheapest[cheapest.size() / 2], cheapest.back(), worstOfAnyRun };
    }

    // The waveshaper, as the chain runs it, over as many values as the chain gives it:
    // factor x block per channel, with the character lane held at the default 35 %.
    double measureGenerator (const Options& o, int choice, int channels, double sampleRate, int blockSize)
    {
        const int factor = 1 << choice;
        const int numUp = blockSize * factor;

        // Levelled band material: the normaliser brings the band to about -12 dBFS RMS,
        // and the drive (6 dB by default) raises it further.
        juce::AudioBuffer<float> source (channels, numUp * 8);
        juce::Random random (5);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < source.getNumSamples(); ++i)
                source.setSample (c, i, 0.7f * std::sin (0.05f * (float) i) + 0.3f * (2.0f * random.nextFloat() - 1.0f));

        juce::AudioBuffer<float> work (channels, numUp);
        std::vector<float> character ((size_t) blockSize, 0.35f);
        int offset = 0;

        return percentOfCore (o, sampleRate, blockSize, [&]
        {
            offset = (offset + numUp) % source.getNumSamples();
            for (int c = 0; c < channels; ++c)
            {
                work.copyFrom (c, 0, source, c, offset, numUp);
                velk::dsp::generateHarmonicsBlock (work.getWritePointer (c), blockSize, factor, character.data());
            }
        });
    }

    // An oversampler as the processor sets it up, up and down with nothing between: the
    // part of the oversampled chain that is not the generator.
    template <typename Oversampler>
    double measureUpAndDown (const Options& o, Oversampler& os, int channels, double sampleRate, int blockSize)
    {
        os.initProcessing ((size_t) blockSize);

        const auto input = makeInput (channels, sampleRate);
        InputCursor cursor { input };
        juce::AudioBuffer<float> buffer (channels, blockSize);

        return percentOfCore (o, sampleRate, blockSize, [&]
        {
            cursor.copyNext (buffer, blockSize);
            juce::dsp::AudioBlock<float> block (buffer);
            os.processSamplesUp (block);
            os.processSamplesDown (block);
        });
    }

    double measureJuceOversampler (const Options& o, int choice, int channels, double sampleRate, int blockSize)
    {
        using OS = juce::dsp::Oversampling<float>;
        OS os ((size_t) channels, (size_t) choice, OS::filterHalfBandFIREquiripple, true, true);
        os.setUsingIntegerLatency (true);
        return measureUpAndDown (o, os, channels, sampleRate, blockSize);
    }

    double measureOurOversampler (const Options& o, int choice, int channels, double sampleRate, int blockSize)
    {
        velk::dsp::HalfBandOversampler os (channels, choice);
        return measureUpAndDown (o, os, channels, sampleRate, blockSize);
    }

    //==============================================================================
    // Audio for the drawing figures: the analysers measure once per 2048 samples, so four
    // blocks of 512 bring one new measurement, about what arrives between two ticks of
    // the panel's 33 ms timer at 48 kHz.
    struct AudioFeed
    {
        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 512;

        explicit AudioFeed (VelkExciterAudioProcessor& p) : proc (p)
        {
            proc.setParamValue (VelkExciterAudioProcessor::paramAmount, 100.0f);
            velk::host::prepareLikeHost (proc, sampleRate, blockSize, 2);
        }

        // Takes each measurement as it comes, as an open editor does, so the display
        // shows the newest spectra rather than the first few that filled the queue.
        void blocks (int count)
        {
            for (int k = 0; k < count; ++k)
            {
                cursor.copyNext (buffer, blockSize);
                proc.processBlock (buffer, midi);
                proc.takeLatestSnapshot();
            }
        }

        VelkExciterAudioProcessor& proc;
        juce::AudioBuffer<float> input = makeInput (2, sampleRate);
        InputCursor cursor { input };
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
    };

    struct PaintFigures
    {
        int width = 0, height = 0;
        double msPerFrame = 0.0;
        double areaShare = 1.0; // of the measured component's pixels painted per frame
    };

    // Times `frame` (CPU time of this thread) once per frame, with `between` run untimed
    // before each; median of the runs' averages.
    template <typename Between, typename Frame>
    double msPerFrame (const Options& o, Between&& between, Frame&& frame)
    {
        const int frames = std::max (10, (int) (30 * o.seconds));
        std::vector<double> results;
        for (int r = -1; r < o.runs; ++r) // the first run warms up glyph caches and images
        {
            double total = 0.0;
            for (int k = 0; k < frames; ++k)
            {
                between();
                const double start = threadSeconds();
                frame();
                total += threadSeconds() - start;
            }
            if (r >= 0)
                results.push_back (1000.0 * total / frames);
        }
        return median (results);
    }

    // Builds with and without the display's own refresh step, so the same measurement runs
    // on earlier versions, whose paint took the measurement itself.
    template <typename Display>
    void refreshIfSeparate (Display& display)
    {
        if constexpr (requires { display.refresh(); })
            display.refresh();
    }

    // The band display as the main panel holds it, when the panel is panelW x panelH,
    // painted whole into an opaque image as the window system gives an opaque window.
    // With `newMeasurements`, four blocks of audio run and are analysed before each frame;
    // without, every frame repaints the same measurement.
    PaintFigures measureBandDisplay (const Options& o, int panelW, int panelH, bool newMeasurements)
    {
        VelkExciterAudioProcessor proc;
        const VelkExciterAudioProcessor::ScopedAnalysis analysis (proc);
        AudioFeed feed (proc);
        feed.blocks (100); // real spectra, so the curve and the glow are drawn as in use

        VelkExciterGUI panel (proc);
        panel.setSize (panelW, panelH);
        auto& display = panel.getBandDisplay();

        PaintFigures figures { display.getWidth(), display.getHeight(), 0.0, 1.0 };
        juce::Image image (juce::Image::RGB, figures.width, figures.height, true);

        figures.msPerFrame = msPerFrame (o,
                                         [&]
                                         {
                                             if (newMeasurements)
                                             {
                                                 feed.blocks (4);
                                                 // The spectra are analysed untimed: that is
                                                 // the analysis column above, not drawing.
                                                 proc.takeLatestSnapshot();
                                             }
                                         },
                                         [&]
                                         {
                                             refreshIfSeparate (display);
                                             juce::Graphics g (image);
                                             display.paint (g);
                                         });
        return figures;
    }

    // One tick of the main panel's timer and the paint of what it invalidated, into an
    // opaque image as an X11 window of an opaque editor gets.
    PaintFigures measureEditorFrame (const Options& o)
    {
        VelkExciterAudioProcessor proc;
        AudioFeed feed (proc);
        std::unique_ptr<juce::AudioProcessorEditor> editorOwner (proc.createEditor());
        auto& editor = dynamic_cast<VelkExciterAudioProcessorEditor&> (*editorOwner);

        // The window as it opens at 100 % on a 1920 x 1055 work area.
        editor.workAreaProvider = [] { return juce::Rectangle<int> (0, 0, 1920, 1055); };
        editor.getMenuBar().onGuiScalePresetChanged (MenuBar::scale100);

        velk::test::RecordingWindow window (editor);
        auto* peer = window.getRecordingPeer();

        feed.blocks (100);
        editor.getMainPanel().runTimerTickForTesting();

        juce::Image frame (juce::Image::RGB, window.getWidth(), window.getHeight(), true);
        double paintedPixels = 0.0;
        long frames = 0;

        PaintFigures figures { window.getWidth(), window.getHeight(), 0.0, 0.0 };
        figures.msPerFrame = msPerFrame (o, [&] { feed.blocks (4); },
                                         [&]
                                         {
                                             editor.getMainPanel().runTimerTickForTesting();
                                             const auto region = peer != nullptr ? peer->takeInvalidRegion()
                                                                                 : juce::RectangleList<int> (window.getLocalBounds());
                                             if (region.isEmpty())
                                                 return;

                                             juce::Graphics g (frame);
                                             g.reduceClipRegion (region);
                                             window.paintEntireComponent (g, true);

                                             for (const auto& r : region)
                                                 paintedPixels += (double) r.getWidth() * r.getHeight();
                                             ++frames;
                                         });

        figures.areaShare = frames > 0 ? paintedPixels / (double) frames / ((double) window.getWidth() * window.getHeight()) : 0.0;
        return figures;
    }

    const char* fftEngineName()
    {
       #if JUCE_DSP_USE_STATIC_FFTW || JUCE_DSP_USE_SHARED_FFTW
        return "FFTW (single precision)";
       #else
        return "JUCE fallback";
       #endif
    }

    void printUsage()
    {
        std::printf ("Usage: velk-bench [--quick] [--drawing] [--seconds S] [--runs R]\n"
                     "\n"
                     "Prints the CPU cost of the exciter as a percentage of one core (thread CPU\n"
                     "time per second of audio; median of R runs over S seconds of audio each,\n"
                     "default 5 runs of 1 s). --quick measures only stereo, 48 kHz, blocks of 512.\n"
                     "--drawing measures only the editor's drawing (handy under a profiler).\n");
    }

    bool parse (int argc, char** argv, Options& o)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string a = argv[i];
            if (a == "--quick")
                o.quick = true;
            else if (a == "--drawing")
                o.drawingOnly = true;
            else if ((a == "--seconds" || a == "--runs") && i + 1 < argc)
            {
                const double v = std::atof (argv[++i]);
                if (! (v > 0.0))
                    return false;
                if (a == "--seconds")
                    o.seconds = v;
                else
                    o.runs = std::max (1, (int) v);
            }
            else
                return false;
        }
        return true;
    }

    void printAudioFigures (const Options& o)
    {
        const char* names[] = { "1x", "2x", "4x", "8x" };
        std::vector<int> channelCounts { 1, 2 }, blockSizes { 32, 128, 512, 2048 };
        std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
        if (o.quick)
        {
            channelCounts = { 2 };
            blockSizes = { 512 };
            rates = { 48000.0 };
        }

        std::printf ("Velk Vevudov CPU cost, %% of one core (thread CPU time per second of audio, median of %d x %.2g s)\n",
                     o.runs, o.seconds);
        std::printf ("CPU: %s; FFT engine: %s\n\n", juce::SystemStats::getCpuModel().toRawUTF8(), fftEngineName());
        std::printf ("Audio thread: processBlock with an editor open (the display's signals handed over, the meter kept)\n"
                     "and with none; analysis: the analysers, run where the open editor takes the spectra every 33 ms.\n\n");
        std::printf ("%-4s %-6s %6s %6s | %9s %9s %9s | %9s | %9s %11s %9s\n", "OS", "ch", "kHz", "block", "audio", "analysis",
                     "total", "closed", "generator", "JUCE OS", "our OS");
        std::printf ("-------------------------------+-------------------------------+-----------+--------------------------------\n");

        for (int choice = 0; choice < 4; ++choice)
            for (int channels : channelCounts)
                for (double rate : rates)
                    for (int block : blockSizes)
                    {
                        const auto open = measureChain (o, choice, channels, rate, block, false, Editor::open);
                        const auto closed = measureChain (o, choice, channels, rate, block, false, Editor::closed);
                        const double generator = measureGenerator (o, choice, channels, rate, block);
                        std::printf ("%-4s %-6s %6.1f %6d | %8.3f%% %8.3f%% %8.3f%% | %8.3f%% | %8.3f%%", names[choice],
                                     channels == 1 ? "mono" : "stereo", rate / 1000.0, block, open.audio, open.analysis,
                                     open.audio + open.analysis, closed.audio, generator);
                        if (choice > 0)
                        {
                            const double juceOversampler = measureJuceOversampler (o, choice, channels, rate, block);
                            const double ourOversampler = measureOurOversampler (o, choice, channels, rate, block);
                            std::printf ("   %8.3f%% %8.3f%%", juceOversampler, ourOversampler);
                        }
                        std::printf ("\n");
                        std::fflush (stdout);
                    }

        // With the band moving, the filters' cut-offs change on every sample.
        std::printf ("\n%-4s %-6s %6s %6s | %9s %9s %9s | %s\n", "OS", "ch", "kHz", "block", "audio", "analysis", "total",
                     "automated / static audio");
        for (int choice = 0; choice < 4; ++choice)
        {
            const auto still = measureChain (o, choice, 2, 48000.0, 512, false);
            const auto moving = measureChain (o, choice, 2, 48000.0, 512, true);
            std::printf ("%-4s %-6s %6.1f %5d* | %8.3f%% %8.3f%% %8.3f%% | %.2f\n", names[choice], "stereo", 48.0, 512, moving.audio,
                         moving.analysis, moving.audio + moving.analysis, moving.audio / still.audio);
            std::fflush (stdout);
        }
        std::printf ("* Frequency and Width automated (a slow sweep), so the band filters are retuned every sample.\n");
        std::printf ("JUCE OS: juce::dsp::Oversampling up and down; our OS: velk::dsp::HalfBandOversampler (%s), the same bits.\n\n",
                     velk::dsp::HalfBandOversampler::hasWideBuild() ? "AVX2" : "baseline SSE2");

        for (int choice : { 2, 0 })
        {
            const auto spread = measureBlockSpread (o, choice, 64);
            std::printf ("Blocks of 64 at %s, stereo, 48 kHz, editor open: median %.2f us, worst %.2f us (%.2f x the median); "
                         "dearest single block of any run %.2f us\n", names[choice], spread.medianMicroseconds, spread.worstMicroseconds,
                         spread.worstMicroseconds / spread.medianMicroseconds, spread.worstOfAnyRunMicroseconds);
        }
        std::printf ("\n");
    }

    void printDrawingFigures (const Options& o)
    {
        // Main panel sizes of the editor at 100 % and at 150 % on a 1920 x 1055 work area.
        std::printf ("Editor drawing, per frame (CPU time; audio runs between frames, so each shows a new measurement;\n"
                     "the band display's spectra are analysed before its paint starts, the editor frame's within its tick):\n");
        const struct { const char* name; int panelW, panelH; } displaySizes[] = { { "100 %", 1121, 626 }, { "150 %", 1682, 940 } };
        for (const auto& size : displaySizes)
        {
            const auto fresh = measureBandDisplay (o, size.panelW, size.panelH, true);
            const auto same = measureBandDisplay (o, size.panelW, size.panelH, false);
            std::printf ("  band display %-6s %4d x %3d: %.3f ms per paint with a new measurement (%.2f %% of one core at"
                         " 30 frames per second); %.3f ms repainting the same one\n",
                         size.name, fresh.width, fresh.height, fresh.msPerFrame, fresh.msPerFrame * 30.0 / 10.0, same.msPerFrame);
            std::fflush (stdout);
        }

        const auto frame = measureEditorFrame (o);
        std::printf ("  editor frame 100 %% %4d x %3d: %.3f ms per timer tick; %.2f %% of one core at 30 ticks per second"
                     " (%.0f %% of the window painted per tick)\n",
                     frame.width, frame.height, frame.msPerFrame, frame.msPerFrame * 30.0 / 10.0, 100.0 * frame.areaShare);
    }
}

int main (int argc, char** argv)
{
    Options o;
    if (! parse (argc, argv, o))
    {
        printUsage();
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;

    if (! o.drawingOnly)
        printAudioFigures (o);
    printDrawingFigures (o);
    return 0;
}
