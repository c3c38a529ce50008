#include "PluginHost.h"
#include "X11Probe.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

using namespace velk::hostcheck;

namespace
{
    struct ParameterCase
    {
        const char* id;
        const char* name;
        const char* defaultText;
        const char* otherText; // a valid setting away from the default
        bool discrete;
    };

    // In host order.
    const ParameterCase parameterCases[] = {
        { "power", "Power", "On", "Off", true },
        { "oversampling", "Oversampling", "4x", "8x", true },
        { "frequency", "Frequency", "5000", "3000", false },
        { "width", "Width", "1.5", "2.25", false },
        { "drive", "Drive", "6", "9.5", false },
        { "amount", "Amount", "25", "60", false },
        { "character", "Character", "35", "70", false },
        { "mix", "Mix", "100", "80", false },
        { "output", "Output", "0", "-3", false },
    };
    constexpr int numOwnParameters = (int) std::size (parameterCases);

    // Normalised values are the host's own business (VST3 carries the plug-in's skewed
    // mapping, JUCE's LV2 host maps the plain range linearly), so they are only compared
    // with what the same parameter makes of a text.
    constexpr float normalisedTolerance = 1.0e-4f;

    std::int64_t heapInUse()
    {
        const auto info = mallinfo2();
        return (std::int64_t) (info.uordblks + info.hblkhd);
    }

    int threadCount()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    bool allFinite (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }

    // The latency velk-render reports for a file at this rate: what our own harness says.
    std::optional<int> harnessLatency (double sampleRate)
    {
        if (paths().render == juce::File())
            return std::nullopt;

        const auto dir = paths().scratch.getChildFile ("latency");
        dir.createDirectory();
        const auto in = dir.getChildFile ("in.wav");
        const auto out = dir.getChildFile ("out.wav");
        if (! writeFloatWav (in, testSignal (2, 256, sampleRate, 1), sampleRate))
            return std::nullopt;

        juce::String text;
        const int rc = runProgram ({ paths().render.getFullPathName(), "--summary", "--no-progress",
                                     in.getFullPathName(), out.getFullPathName() }, text);
        if (rc != 0)
            return std::nullopt;

        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.trimStart().startsWith ("latency:"))
                return line.fromFirstOccurrenceOf ("latency:", false, false).trim().getIntValue();

        return std::nullopt;
    }

    class HostCheck : public testing::TestWithParam<Format>
    {
    protected:
        std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
        {
            juce::String error;
            auto instance = loadPlugin (GetParam(), sampleRate, blockSize, error);
            if (instance == nullptr)
                ADD_FAILURE() << "loading the " << formatName (GetParam()) << " bundle failed: " << error;
            return instance;
        }

        static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, const ParameterCase& p)
        {
            auto* found = findParameter (instance, p.name);
            if (found == nullptr)
                throw std::runtime_error (std::string ("no parameter named ") + p.name);
            return *found;
        }

        static void setAll (juce::AudioPluginInstance& instance, bool powered)
        {
            for (const auto& p : parameterCases)
                setFromText (parameter (instance, p), std::string (p.id) == "power" && powered ? p.defaultText : p.otherText);
        }

        bool isVst3() const { return GetParam() == Format::vst3; }
    };
}

//==============================================================================
TEST_P (HostCheck, NineParametersInOrderWithTheirDefaults)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto params = parametersOf (*instance);
    std::vector<juce::AudioProcessorParameter*> ours;
    for (auto* p : params)
        if (p != instance->getBypassParameter())
            ours.push_back (p);

    // Anything beyond our nine is the bypass switch the wrapper adds for the host.
    ASSERT_EQ ((int) ours.size(), numOwnParameters);
    EXPECT_EQ ((int) params.size() - numOwnParameters, instance->getBypassParameter() != nullptr ? 1 : 0);

    for (int i = 0; i < numOwnParameters; ++i)
    {
        const auto& expected = parameterCases[i];
        SCOPED_TRACE (expected.name);

        // LV2 parameters are properties, which RDF keeps as an unordered set; JUCE's LV2
        // host lists them by URI. Only VST3 carries the order.
        if (isVst3())
        {
            EXPECT_EQ (ours[(size_t) i]->getName (64), juce::String (expected.name));
        }

        ASSERT_EQ (std::count_if (ours.begin(), ours.end(), [&] (auto* p) { return p->getName (64) == expected.name; }), 1);
        auto& p = parameter (*instance, expected);

        const float fromDefaultText = p.getValueForText (expected.defaultText);
        EXPECT_NEAR (p.getDefaultValue(), fromDefaultText, normalisedTolerance);
        EXPECT_NEAR (p.getValue(), fromDefaultText, normalisedTolerance);

        // The text must really be read, not fall back to the default.
        EXPECT_GT (std::abs (p.getValueForText (expected.otherText) - fromDefaultText), 0.01f);

        if (expected.discrete)
        {
            EXPECT_EQ (p.getText (p.getDefaultValue(), 64), juce::String (expected.defaultText));
        }
    }
}

TEST_P (HostCheck, LatencyIsTheSameForEveryOversamplingChoice)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    auto& oversampling = parameter (*instance, parameterCases[1]);

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        std::map<juce::String, int> latencies;

        for (const auto* choice : { "1x", "2x", "4x", "8x" })
        {
            setFromText (oversampling, choice);
            prepareStereo (*instance, rate, 512);
            const int atPrepare = instance->getLatencySamples();
            settle (*instance, 512);

            EXPECT_EQ (oversampling.getCurrentValueAsText(), juce::String (choice));
            latencies[choice] = instance->getLatencySamples();
            std::printf ("%s %.0f Hz %s: latency %d after prepareToPlay, %d after playing\n",
                         formatName (GetParam()).toRawUTF8(), rate, choice, atPrepare, latencies[choice]);
        }

        for (const auto& [choice, latency] : latencies)
            EXPECT_EQ (latency, latencies["1x"]) << choice;

        EXPECT_GT (latencies["1x"], 0);

        if (const auto ours = harnessLatency (rate))
            EXPECT_EQ (latencies["1x"], *ours) << "velk-render reports another latency";
        else
            EXPECT_EQ (paths().render, juce::File()) << "velk-render did not report a latency";
    }
}

TEST_P (HostCheck, LatencyIsKnownBeforeTheFirstPrepare)
{
    // Some hosts ask once, before activating the plug-in, and align the track by the
    // answer: it must already be the latency the plug-in will have.
    const auto expected = harnessLatency (48000.0);
    ASSERT_TRUE (expected.has_value() || paths().render == juce::File());
    const int latency = expected.value_or (65);

    auto instance = load();
    ASSERT_NE (instance, nullptr);

    if (const auto beforeActivation = latencyAskedBeforeActivation (*instance, GetParam()))
    {
        std::printf ("%s: latency %d asked before the first prepareToPlay\n", formatName (GetParam()).toRawUTF8(), *beforeActivation);
        EXPECT_EQ (*beforeActivation, latency);
    }
    else
    {
        // LV2 has no way to ask before running: the latency port is written by run(). The
        // first block after activation must carry the final figure.
        EXPECT_FALSE (isVst3());
        prepareStereo (*instance, 48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        std::printf ("%s: latency %d after the first block\n", formatName (GetParam()).toRawUTF8(), instance->getLatencySamples());
        EXPECT_EQ (instance->getLatencySamples(), latency);
    }
}

TEST_P (HostCheck, AcceptsMonoAndStereoPairsOnly)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // Switched-off buses are left out: VST3 treats bus activation apart from the speaker
    // arrangement, and JUCE's VST3 wrapper lets a host switch any bus off whatever the
    // processor accepts.
    const std::pair<const char*, juce::AudioChannelSet> sets[] = {
        { "mono", juce::AudioChannelSet::mono() },
        { "stereo", juce::AudioChannelSet::stereo() },
        { "LCR", juce::AudioChannelSet::createLCR() },
        { "quad", juce::AudioChannelSet::quadraphonic() },
        { "5.1", juce::AudioChannelSet::create5point1() },
    };

    for (const auto& [inName, in] : sets)
    {
        for (const auto& [outName, out] : sets)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (in);
            layout.outputBuses.add (out);

            // LV2 ports are fixed in the bundle's description: the wrapper declares the
            // stereo pair only, so a host cannot ask an LV2 instance for mono.
            const bool pair = in == out;
            const bool expected = pair && (out == juce::AudioChannelSet::stereo()
                                           || (isVst3() && out == juce::AudioChannelSet::mono()));

            EXPECT_EQ (instance->checkBusesLayoutSupported (layout), expected) << inName << " in, " << outName << " out";
        }
    }
}

TEST_P (HostCheck, OneUnnamedProgramAndNoTail)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    prepareStereo (*instance, 48000.0, 512);
    settle (*instance, 512);

    if (isVst3())
    {
        // JUCE's VST3 wrapper publishes no program list for a single program.
        EXPECT_EQ (instance->getNumPrograms(), 0);
        EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    }
    else
    {
        // The LV2 bundle carries the program as one preset. JUCE's LV2 host always says
        // 0 for the tail, as LV2 has no way to state one, so there is nothing to check.
        ASSERT_EQ (instance->getNumPrograms(), 1);
        EXPECT_EQ (instance->getProgramName (0), juce::String());
    }
}

TEST_P (HostCheck, SavedStateRestoresIntoAFreshInstance)
{
    auto original = load();
    ASSERT_NE (original, nullptr);
    prepareStereo (*original, 48000.0, 512);
    setAll (*original, false);
    settle (*original, 512);

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    prepareStereo (*restored, 48000.0, 512);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    settle (*restored, 512);

    for (const auto& p : parameterCases)
    {
        SCOPED_TRACE (p.name);
        auto& from = parameter (*original, p);
        auto& to = parameter (*restored, p);
        EXPECT_NEAR (from.getValue(), from.getValueForText (p.otherText), normalisedTolerance);
        EXPECT_NEAR (to.getValue(), from.getValue(), 1.0e-6f);
    }
}

TEST_P (HostCheck, RendersTheSameSamplesAsVelkRender)
{
    if (paths().render == juce::File())
        GTEST_SKIP() << "velk-render is not built";

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const auto input = testSignal (2, 48000, rate, 7);

    const auto dir = paths().scratch.getChildFile ("render-" + formatName (GetParam()));
    ASSERT_TRUE (dir.createDirectory());
    const auto inFile = dir.getChildFile ("in.wav");
    const auto outFile = dir.getChildFile ("velk-render.wav");
    ASSERT_TRUE (writeFloatWav (inFile, input, rate));

    juce::StringArray command { paths().render.getFullPathName(), "--no-progress", "-b", juce::String (blockSize) };
    for (const auto& p : parameterCases)
        command.addArray ({ "--set", juce::String (p.id) + "=" + (std::string (p.id) == "power" ? "on" : p.otherText) });
    command.addArray ({ inFile.getFullPathName(), outFile.getFullPathName() });

    juce::String log;
    ASSERT_EQ (runProgram (command, log), 0) << log;

    juce::AudioBuffer<float> expected;
    double expectedRate = 0.0;
    ASSERT_TRUE (readWav (outFile, expected, expectedRate));
    ASSERT_EQ (expected.getNumChannels(), 2);
    ASSERT_EQ (expected.getNumSamples(), input.getNumSamples());

    auto instance = load (rate, blockSize);
    ASSERT_NE (instance, nullptr);
    prepareStereo (*instance, rate, blockSize);
    setAll (*instance, true);
    settle (*instance, blockSize);
    // Starting afresh with the settings in place, as velk-render does: no smoothing
    // from the defaults and no silence left in the delay lines.
    prepareStereo (*instance, rate, blockSize);

    const auto output = render (*instance, input, blockSize);

    float maxDifference = 0.0f;
    int worstSample = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (const float d = std::abs (output.getSample (c, i) - expected.getSample (c, i)); ! (d <= maxDifference))
                maxDifference = d, worstSample = i;

    std::printf ("%s: largest difference from velk-render %g (sample %d), output peak %g\n",
                 formatName (GetParam()).toRawUTF8(), (double) maxDifference, worstSample,
                 (double) output.getMagnitude (0, output.getNumSamples()));

    EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.1f);
    EXPECT_LE (maxDifference, 1.0e-5f);
}

TEST_P (HostCheck, RandomBlocksAndAutomationStayFinite)
{
    constexpr int preparedSize = 512;
    auto instance = load (48000.0, preparedSize);
    ASSERT_NE (instance, nullptr);
    prepareStereo (*instance, 48000.0, preparedSize);

    const auto input = testSignal (2, 3 * 48000, 48000.0, 11);
    std::vector<juce::AudioProcessorParameter*> params;
    for (const auto& p : parameterCases)
        params.push_back (&parameter (*instance, p));

    juce::Random random (20240611);
    juce::AudioBuffer<float> block (2, preparedSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int start = 0; start < input.getNumSamples();)
    {
        const int n = std::min (1 + random.nextInt (preparedSize), input.getNumSamples() - start);

        for (int changes = random.nextInt (4); changes > 0; --changes)
            params[(size_t) random.nextInt (numOwnParameters)]->setValueNotifyingHost (random.nextFloat());

        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, n);

        midi.clear();
        instance->processBlock (block, midi);
        ASSERT_TRUE (allFinite (block, n)) << "block at sample " << start << " of " << n << " samples";
        peak = std::max (peak, block.getMagnitude (0, n));
        start += n;
    }

    EXPECT_GT (peak, 0.01f);
}

TEST_P (HostCheck, EditorOpensAndClosesTwentyTimes)
{
    X11Probe screen;
    ASSERT_TRUE (screen.isOpen()) << "no X display";

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    prepareStereo (*instance, 48000.0, 512);
    settle (*instance, 512);

    struct Seen
    {
        bool created = false, showing = false;
        int width = 0, height = 0, colours = 0, windows = 0;
        std::int64_t heapWhileOpen = 0;
    };

    // Dials, labels and the band display: a blank or unpainted window has a handful of
    // colours at most.
    constexpr int paintedColours = 24;
    int paintDeadlineMilliseconds = 0;

    const auto openAndClose = [&] (int showMilliseconds)
    {
        Seen seen;
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return seen;

        seen.created = true;
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (showMilliseconds);

        seen.showing = editor->isShowing() && editor->getPeer() != nullptr
                       && screen.isViewable ((unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle());
        seen.width = editor->getWidth();
        seen.height = editor->getHeight();

        editor->toFront (false);
        pumpMessages (100);
        if (seen.showing)
        {
            // A wrapper may map the plug-in's own window, and paint it, a while
            // after the host's window appears; on a loaded machine that takes longer.
            // Waiting has a deadline, so a window that never paints still fails.
            const auto window = (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) paintDeadlineMilliseconds;
            seen.colours = screen.countColours (window);
            while (seen.colours < paintedColours && juce::Time::getMillisecondCounter() < deadline)
            {
                pumpMessages (50);
                seen.colours = screen.countColours (window);
            }
        }
        seen.heapWhileOpen = heapInUse();
        seen.windows = screen.countOwnWindows();

        editor.reset();
        pumpMessages (60);
        return seen;
    };

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (openAndClose (300).created);

    const int windowsBefore = screen.countOwnWindows();
    const int threadsBefore = threadCount();
    const auto heapBefore = heapInUse();
    std::int64_t footprint = 0;
    std::int64_t heapAfterTen = 0;

    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (i);
        paintDeadlineMilliseconds = i == 0 ? 10000 : 0;
        auto seen = openAndClose (i == 0 ? 300 : 150);
        if (i == 0 && seen.showing && seen.colours < paintedColours)
        {
            // Once, on a loaded machine, the LV2 editor's first window stayed all but blank
            // for the whole wait, and no run since has shown it again: the wrappers hand the
            // window over through XEmbed, in two steps. The next opening must paint, and this
            // line says it happened.
            std::printf ("%s editor: the first opening showed %d colours in 10 s; opening it again\n",
                         formatName (GetParam()).toRawUTF8(), seen.colours);
            seen = openAndClose (300);
        }
        ASSERT_TRUE (seen.created);
        EXPECT_TRUE (seen.showing);
        EXPECT_GE (seen.width, 200);
        EXPECT_GE (seen.height, 150);

        if (i == 0)
        {
            EXPECT_GE (seen.colours, paintedColours) << "the editor's window shows almost nothing";
            EXPECT_GT (seen.windows, windowsBefore) << "the window count does not see the editor";
            footprint = seen.heapWhileOpen - heapBefore;
        }

        if (i == 9)
            heapAfterTen = heapInUse();
    }

    // Caches (glyphs, images, the wrappers' bookkeeping) still fill during the first
    // openings, so only the last ten count: a leak grows with every one of them.
    const auto growth = heapInUse() - heapAfterTen;
    std::printf ("%s editor: %lld bytes of heap while open, %lld bytes more after openings 11 to 20, "
                 "%lld after all 20; %d windows, %d threads\n",
                 formatName (GetParam()).toRawUTF8(), (long long) footprint, (long long) growth,
                 (long long) (heapInUse() - heapBefore), screen.countOwnWindows(), threadCount());

    EXPECT_EQ (screen.countOwnWindows(), windowsBefore) << "windows left on the screen";
    EXPECT_LE (threadCount(), threadsBefore) << "threads left running";
    EXPECT_GT (footprint, 0);
    // Less than a fortieth of an open editor's heap per opening.
    EXPECT_LT (growth, footprint / 4) << "memory grows with every opening";
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostCheck, testing::Values (Format::vst3, Format::lv2),
                          [] (const testing::TestParamInfo<Format>& format) { return formatName (format.param).toStdString(); });
