/*
 * Tests the processor's host-facing surface apart from presets: parameter order, ranges and
 * defaults, fixed host answers, accepted bus layouts, the power threshold, how setParamValue turns
 * plain values into normalised host notifications, and the band display state. The last test uses
 * TestRig to prepare the processor at a chosen sample rate.
 */
#include "TestRig.h"

#include <gtest/gtest.h>

namespace
{
    // Mirrors the fields of a NormalisableRange, with the default as a plain value. An interval of
    // 0 marks a continuous range.
    struct ParamSpec
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
    };

    // Listed in the order getParameters must return them. The tests below rely on that order for
    // power at index 0, oversampling at 1 and frequency at 2.
    const ParamSpec expectedParams[] = {
        { "power", "Power", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "oversampling", "Oversampling", 0.0f, 3.0f, 1.0f, 1.0f, 2.0f },
        { "frequency", "Frequency", 20.0f, 20000.0f, 0.0f, 0.33f, 5000.0f },
        { "width", "Width", 0.25f, 5.0f, 0.001f, 1.0f, 1.5f },
        { "drive", "Drive", 0.0f, 24.0f, 0.01f, 1.0f, 6.0f },
        { "amount", "Amount", 0.0f, 100.0f, 0.01f, 1.0f, 25.0f },
        { "character", "Character", 0.0f, 100.0f, 0.01f, 1.0f, 35.0f },
        { "mix", "Mix", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f },
        { "output", "Output", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f },
    };
}

TEST (Processor, ParametersInHostOrderWithTheirRangesAndDefaults)
{
    VelkExciterAudioProcessor proc;
    const auto& params = proc.getParameters();
    ASSERT_EQ (params.size(), 9);

    for (int i = 0; i < 9; ++i)
    {
        const auto& e = expectedParams[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (64), e.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->getLabel().isEmpty());
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start) << e.id;
        EXPECT_FLOAT_EQ (range.end, e.end) << e.id;
        EXPECT_FLOAT_EQ (range.interval, e.interval) << e.id;
        EXPECT_FLOAT_EQ (range.skew, e.skew) << e.id;
        EXPECT_FALSE (range.symmetricSkew);
        // getDefaultValue is normalised, so it is converted back to a plain value before
        // comparison.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue) << e.id;
        EXPECT_FLOAT_EQ (proc.parameters.getRawParameterValue (e.id)->load(), e.defaultValue) << e.id;
    }

    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (params[1]);
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->choices, juce::StringArray ({ "1x", "2x", "4x", "8x" }));
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[0]), nullptr);
}

TEST (Processor, HostFacingAnswers)
{
    VelkExciterAudioProcessor proc;
    EXPECT_EQ (proc.getName(), "Velk Vevudov");
    EXPECT_EQ (proc.getNumPrograms(), 1);
    EXPECT_EQ (proc.getCurrentProgram(), 0);
    EXPECT_TRUE (proc.getProgramName (0).isEmpty());
    EXPECT_EQ (proc.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (proc.acceptsMidi());
    EXPECT_FALSE (proc.producesMidi());
    EXPECT_FALSE (proc.isMidiEffect());
    EXPECT_TRUE (proc.hasEditor());
    EXPECT_EQ (proc.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (proc.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (proc.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (proc.getMainBusNumOutputChannels(), 2);
}

TEST (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    VelkExciterAudioProcessor proc;
    using Set = juce::AudioChannelSet;
    const Set sets[] = { Set::disabled(), Set::mono(), Set::stereo(), Set::createLCR(), Set::quadraphonic(), Set::create5point1() };

    for (const auto& in : sets)
        for (const auto& out : sets)
        {
            // Only identical input and output sets that are mono or stereo are accepted. A
            // disabled-to-disabled layout is refused.
            const bool expected = in == out && (out == Set::mono() || out == Set::stereo());
            EXPECT_EQ (proc.checkBusesLayoutSupported (velk::host::busesLayout (in, out)), expected)
                << in.getDescription() << " -> " << out.getDescription();
        }
}

TEST (Processor, PowerStateIsOnFromOneHalf)
{
    VelkExciterAudioProcessor proc;
    EXPECT_TRUE (proc.getPowerState());
    proc.parameters.getRawParameterValue ("power")->store (0.5f);
    EXPECT_TRUE (proc.getPowerState());
    proc.parameters.getRawParameterValue ("power")->store (0.49f);
    EXPECT_FALSE (proc.getPowerState());
}

namespace
{
    // Records the index and normalised value of the last parameter change the processor reported
    // to its listeners.
    struct HostSpy : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            lastIndex = index;
            lastValue = value;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int lastIndex = -1;
        float lastValue = -1.0f;
    };
}

TEST (Processor, SetParamValueTakesPlainValuesAndTellsTheHost)
{
    VelkExciterAudioProcessor proc;
    HostSpy spy;
    proc.addListener (&spy);

    proc.setParamValue ("frequency", 1000.0f);
    EXPECT_NEAR (proc.parameters.getRawParameterValue ("frequency")->load(), 1000.0f, 0.01f);
    // Skewed range: 1000 Hz is std::pow ((1000 - 20) / 19980, 0.33) of the way.
    EXPECT_EQ (spy.lastIndex, 2);
    // Worked: (980 / 19980)^0.33 is about 0.37, well above the linear fraction of about 0.049, so
    // the host receives the skewed position.
    EXPECT_NEAR (spy.lastValue, std::pow ((1000.0 - 20.0) / 19980.0, 0.33), 1.0e-5);

    proc.setParamValue ("oversampling", 3.0f);
    EXPECT_EQ (proc.parameters.getRawParameterValue ("oversampling")->load(), 3.0f);

    spy.lastIndex = -1;
    // An unknown id produces no notification at all.
    proc.setParamValue ("no-such-parameter", 1.0f);
    EXPECT_EQ (spy.lastIndex, -1);

    proc.removeListener (&spy);
}

TEST (Processor, BandDisplayStateFollowsParametersAndSampleRate)
{
    TestRig rig;
    auto state = rig.proc.getBandDisplayState();
    // With the defaults, the edges sit symmetric in ratio around the centre: 5000 / 2973 and 8409
    // / 5000 are both about 1.68.
    EXPECT_NEAR (state.lowHz, 2973.0f, 0.5f);
    EXPECT_NEAR (state.highHz, 8409.0f, 0.5f);
    EXPECT_NEAR (state.centreHz, 5000.0f, 0.1f);
    EXPECT_FLOAT_EQ (state.maxHz, 20000.0f);
    EXPECT_TRUE (state.powered);
    EXPECT_EQ (state.activity, 0.0f);

    rig.prepare (32000.0, 256);
    rig.set ("frequency", 20000.0f);
    rig.set ("power", 0.0f);
    state = rig.proc.getBandDisplayState();
    // At 32 kHz the top of the band is 15680 Hz, which is 0.49 of the rate. A 20 kHz centre pushes
    // the high edge up to that limit.
    EXPECT_NEAR (state.maxHz, 15680.0f, 0.01f);
    EXPECT_FLOAT_EQ (state.highHz, state.maxHz);
    EXPECT_FALSE (state.powered);
}
