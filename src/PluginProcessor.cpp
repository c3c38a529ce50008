#include "PluginProcessor.h"
#include "PluginEditor.h"

#include "dsp/BandMath.h"
#include "dsp/HarmonicGenerator.h"

#include <cmath>
#include <limits>

namespace
{
    // Lanes of controlBuffer: per-sample control values of one block.
    enum Lane
    {
        laneDrive = 0,
        laneAmount,
        laneCharacter,
        laneMix,
        laneOutput,
        lanePostCutoff,
        laneLevelGain,
        laneProcessedTap,
        laneHarmonicsTap
    };

    constexpr double frequencyRampSeconds = 0.04;
    constexpr double widthRampSeconds = 0.04;
    constexpr double driveRampSeconds = 0.03;
    constexpr double amountRampSeconds = 0.03;
    constexpr double characterRampSeconds = 0.04;
    constexpr double mixRampSeconds = 0.03;
    constexpr double outputRampSeconds = 0.03;
    constexpr double powerRampSeconds = 0.02;

    // The band is levelled to -12 dBFS RMS before the drive; quieter than -90 dB counts
    // as silence and is left alone.
    constexpr double levelTargetDb = -12.0;
    constexpr double levelFloorDb = -90.0;
    constexpr double levelMaxBoostDb = 90.0;
    constexpr double levelRiseSeconds = 0.08;
    constexpr double levelFallSeconds = 0.02;

    constexpr float activityDecay = 0.84f;
    constexpr float activityScale = 3.0f;

    float percentToUnit (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v / 100.0f); }
    float onOff (float v) noexcept { return v >= 0.5f ? 1.0f : 0.0f; }
    float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

    // A smoother's values for the next n samples; a resting one gives its target.
    template <typename Smoother>
    void fillLane (Smoother& smoother, float* lane, int n) noexcept
    {
        if (! smoother.isSmoothing())
            std::fill (lane, lane + n, smoother.getTargetValue());
        else
            for (int i = 0; i < n; ++i)
                lane[i] = smoother.getNextValue();
    }

    // Block copies into and out of a delay line of `length` samples, wrapping at its end.
    // A line is at least a block plus the delay longer, so a block written before it is
    // read back never overwrites what that read needs.
    void writeToLine (float* line, int length, int position, const float* source, int count) noexcept
    {
        const int first = std::min (count, length - position);
        std::copy (source, source + first, line + position);
        std::copy (source + first, source + count, line);
    }

    void readFromLine (const float* line, int length, int position, float* dest, int count) noexcept
    {
        const int first = std::min (count, length - position);
        std::copy (line + position, line + position + first, dest);
        std::copy (line, line + (count - first), dest + first);
    }

    int wrapBehind (int position, int distance, int length) noexcept
    {
        int index = position - distance;
        while (index < 0)
            index += length;
        return index;
    }
}

//==============================================================================
const juce::StringArray& VelkExciterAudioProcessor::parameterIds()
{
    static const juce::StringArray ids { paramPower, paramOversampling, paramFrequency, paramWidth, paramDrive,
                                         paramAmount, paramCharacter, paramMix, paramOutput };
    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout VelkExciterAudioProcessor::createParameterLayout()
{
    using juce::ParameterID;
    using Range = juce::NormalisableRange<float>;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (ParameterID { paramPower, 1 }, "Power", true));
    layout.add (std::make_unique<juce::AudioParameterChoice> (ParameterID { paramOversampling, 1 }, "Oversampling",
                                                              juce::StringArray { "1x", "2x", "4x", "8x" }, 2));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { paramFrequency, 1 }, "Frequency",
                                                             Range (20.0f, 20000.0f, 0.0f, 0.33f), 5000.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { paramWidth, 1 }, "Width",
                                                             Range (0.25f, 5.0f, 0.001f, 1.0f), 1.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { paramDrive, 1 }, "Drive",
                                                             Range (0.0f, 24.0f, 0.01f, 1.0f), 6.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { paramAmount, 1 }, "Amount",
                                                             Range (0.0f, 100.0f, 0.01f, 1.0f), 25.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { paramCharacter, 1 }, "Character",
                                                             Range (0.0f, 100.0f, 0.01f, 1.0f), 35.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { paramMix, 1 }, "Mix",
                                                             Range (0.0f, 100.0f, 0.01f, 1.0f), 100.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { paramOutput, 1 }, "Output",
                                                             Range (-12.0f, 12.0f, 0.01f, 1.0f), 0.0f));
    return layout;
}

VelkExciterAudioProcessor::VelkExciterAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout()),
      presetManager (appInfo)
{
    powerValue = parameters.getRawParameterValue (paramPower);
    oversamplingValue = parameters.getRawParameterValue (paramOversampling);
    frequencyValue = parameters.getRawParameterValue (paramFrequency);
    widthValue = parameters.getRawParameterValue (paramWidth);
    driveValue = parameters.getRawParameterValue (paramDrive);
    amountValue = parameters.getRawParameterValue (paramAmount);
    characterValue = parameters.getRawParameterValue (paramCharacter);
    mixValue = parameters.getRawParameterValue (paramMix);
    outputValue = parameters.getRawParameterValue (paramOutput);
    jassert (powerValue && oversamplingValue && frequencyValue && widthValue && driveValue
             && amountValue && characterValue && mixValue && outputValue);

    for (const auto& id : parameterIds())
        parameters.addParameterListener (id, this);
}

VelkExciterAudioProcessor::~VelkExciterAudioProcessor()
{
    for (const auto& id : parameterIds())
        parameters.removeParameterListener (id, this);
}

//==============================================================================
const juce::String VelkExciterAudioProcessor::getName() const { return "Velk Vevudov"; }
void VelkExciterAudioProcessor::releaseResources() {}
double VelkExciterAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelkExciterAudioProcessor::acceptsMidi() const { return false; }
bool VelkExciterAudioProcessor::producesMidi() const { return false; }
bool VelkExciterAudioProcessor::isMidiEffect() const { return false; }
bool VelkExciterAudioProcessor::hasEditor() const { return true; }
int VelkExciterAudioProcessor::getNumPrograms() { return 1; }
int VelkExciterAudioProcessor::getCurrentProgram() { return 0; }
void VelkExciterAudioProcessor::setCurrentProgram (int) {}
const juce::String VelkExciterAudioProcessor::getProgramName (int) { return {}; }
void VelkExciterAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* VelkExciterAudioProcessor::createEditor()
{
    return new VelkExciterAudioProcessorEditor (*this);
}

bool VelkExciterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void VelkExciterAudioProcessor::parameterChanged (const juce::String&, float)
{
    if (! restoringState.load())
        currentPresetModified.exchange (true);
}

bool VelkExciterAudioProcessor::getPowerState() const
{
    return powerValue != nullptr && powerValue->load() >= 0.5f;
}

void VelkExciterAudioProcessor::setParamValue (const juce::String& parameterID, float plainValue)
{
    writeParameter (parameterID, plainValue);
}

void VelkExciterAudioProcessor::writeParameter (const juce::String& parameterID, float plainValue)
{
    if (auto* param = parameters.getParameter (parameterID))
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

//==============================================================================
template <typename Apply>
void VelkExciterAudioProcessor::forEachSmootherTarget (Apply&& apply) noexcept
{
    // One place for the mapping from parameter units to what the chain multiplies by.
    apply (frequencySmoother, std::max (frequencyValue->load(), 20.0f));
    apply (widthSmoother, juce::jlimit (0.25f, 5.0f, widthValue->load()));
    apply (driveSmoother, juce::Decibels::decibelsToGain (driveValue->load()));
    apply (amountSmoother, percentToUnit (amountValue->load()));
    apply (characterSmoother, percentToUnit (characterValue->load()));
    apply (mixSmoother, percentToUnit (mixValue->load()));
    apply (outputSmoother, juce::Decibels::decibelsToGain (outputValue->load()));
}

void VelkExciterAudioProcessor::setSmootherTargetsFromParameters() noexcept
{
    forEachSmootherTarget ([] (auto& smoother, float target) { smoother.setTargetValue (target); });
    powerSmoother.setTargetValue (onOff (powerValue->load()));
}

void VelkExciterAudioProcessor::snapSmoothersToParameters() noexcept
{
    forEachSmootherTarget ([] (auto& smoother, float target) { smoother.setCurrentAndTargetValue (target); });
}

void VelkExciterAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;

    const int largestBlock = std::max (1, samplesPerBlock);
    {
        // JUCE's design of the DC blocker; the channels run it inline.
        const auto design = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, ChannelState::dcBlockerHz);
        const float* c = design->getRawCoefficients();
        dcBlockerCoefficients = { c[0], c[1], c[2], c[3], c[4] };
    }

    bandHighPassTuning.prepare (sampleRate, ChannelState::bandResonance);
    bandLowPassTuning.prepare (sampleRate, ChannelState::bandResonance);
    harmonicHighPassTuning.prepare (sampleRate, ChannelState::harmonicResonance);
    bandFrequency = bandWidth = std::numeric_limits<float>::quiet_NaN(); // nothing cached for this rate yet

    maxBlockSize = largestBlock;
    processChannels = std::max (1, getTotalNumInputChannels());
    isPrepared = false;
    oversamplerLatencies.fill (0);

    for (auto& slot : oversamplers)
        slot.reset();

    for (int order = 1; order <= 3; ++order)
    {
        using OS = juce::dsp::Oversampling<float>;
        auto os = std::make_unique<OS> ((size_t) processChannels, (size_t) order, OS::filterHalfBandFIREquiripple, true, true);
        os->setUsingIntegerLatency (true);
        os->initProcessing ((size_t) maxBlockSize);
        oversamplerLatencies[(size_t) order] = (int) std::lround (os->getLatencyInSamples());
        oversamplers[(size_t) order] = std::move (os);
    }

    bandBuffer.setSize (processChannels, maxBlockSize);
    alignedDryBuffer.setSize (processChannels, maxBlockSize);
    controlBuffer.setSize (numControlLanes, maxBlockSize);

    reportedLatency = std::max ({ 0, oversamplerLatencies[1], oversamplerLatencies[2], oversamplerLatencies[3] });

    currentOversamplingIndex = getOversamplingChoice();
    currentLatency = oversamplerLatencies[(size_t) currentOversamplingIndex];

    delayLength = std::max (504, reportedLatency + maxBlockSize) + 8;
    dryDelayBuffer.setSize (processChannels, delayLength);
    wetDelayBuffer.setSize (processChannels, delayLength);
    dryDelayBuffer.clear();
    wetDelayBuffer.clear();
    dryWritePosition = wetWritePosition = 0;

    resetAnalysers();
    isPrepared = true;
    setLatencySamples (reportedLatency);

    frequencySmoother.reset (sampleRate, frequencyRampSeconds);
    widthSmoother.reset (sampleRate, widthRampSeconds);
    driveSmoother.reset (sampleRate, driveRampSeconds);
    amountSmoother.reset (sampleRate, amountRampSeconds);
    characterSmoother.reset (sampleRate, characterRampSeconds);
    mixSmoother.reset (sampleRate, mixRampSeconds);
    outputSmoother.reset (sampleRate, outputRampSeconds);
    powerSmoother.reset (sampleRate, powerRampSeconds);

    resetDSP();
}

void VelkExciterAudioProcessor::resetDSP()
{
    for (auto& os : oversamplers)
        if (os != nullptr)
            os->reset();

    bandBuffer.clear();
    alignedDryBuffer.clear();
    dryDelayBuffer.clear();
    wetDelayBuffer.clear();

    resetAnalysers();

    dryWritePosition = wetWritePosition = 0;

    for (auto& state : channelStates)
        state.reset();

    snapSmoothersToParameters();

    currentOversamplingIndex = getOversamplingChoice();
    currentLatency = isPrepared ? oversamplerLatencies[(size_t) currentOversamplingIndex] : 0;

    powerSmoother.setCurrentAndTargetValue (onOff (powerValue->load()));

    levelGain = 1.0f;
    activityLevel.store (0.0f);
}

//==============================================================================
void VelkExciterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numIn = getTotalNumInputChannels();
    const int numSamples = buffer.getNumSamples();

    for (int c = numIn; c < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, numSamples);

    // Anything we were not prepared for goes through untouched rather than past the end
    // of a buffer: an empty or oversized block, no inputs, or more inputs than prepared.
    if (numIn <= 0 || numSamples <= 0 || numSamples > maxBlockSize
        || numIn > processChannels || numIn > maxChannels || numIn > buffer.getNumChannels())
        return;

    if (dspResetPending.exchange (false))
        resetDSP();

    const int N = numSamples;
    const double sr = currentSampleRate;
    const float bandMax = velk::dsp::bandMaxForSampleRate (sr);

    //------------------------------------------------------------------ oversampling choice
    if (const int choice = getOversamplingChoice(); choice != currentOversamplingIndex)
    {
        currentOversamplingIndex = choice;
        currentLatency = isPrepared ? oversamplerLatencies[(size_t) choice] : 0;

        if (auto& os = oversamplers[(size_t) choice])
            os->reset();

        dryDelayBuffer.clear();
        wetDelayBuffer.clear();
        dryWritePosition = wetWritePosition = 0;
    }

    setSmootherTargetsFromParameters();

    float* lanes[numControlLanes];
    for (int i = 0; i < numControlLanes; ++i)
        lanes[i] = controlBuffer.getWritePointer (i);

    // Channel pointers, looked up once: AudioBuffer's accessors mark the buffer as not
    // clear on every write, which would otherwise happen in every inner loop.
    float* io[maxChannels] {};
    float* bandData[maxChannels] {};
    float* alignedDry[maxChannels] {};
    float* dryLine[maxChannels] {};
    float* wetLine[maxChannels] {};
    for (int c = 0; c < numIn; ++c)
    {
        io[c] = buffer.getWritePointer (c);
        bandData[c] = bandBuffer.getWritePointer (c);
        alignedDry[c] = alignedDryBuffer.getWritePointer (c);
        dryLine[c] = dryDelayBuffer.getWritePointer (c);
        wetLine[c] = wetDelayBuffer.getWritePointer (c);
    }

    //------------------------------------------------------------------ dry alignment
    {
        const int readPosition = wrapBehind (dryWritePosition, reportedLatency, delayLength);
        for (int c = 0; c < numIn; ++c)
        {
            writeToLine (dryLine[c], delayLength, dryWritePosition, io[c], N);
            readFromLine (dryLine[c], delayLength, readPosition, alignedDry[c], N);
        }
        dryWritePosition = (dryWritePosition + N) % delayLength;
    }

    //------------------------------------------------------------------ controls and band
    double bandEnergy = 0.0;

    fillLane (driveSmoother, lanes[laneDrive], N);
    fillLane (amountSmoother, lanes[laneAmount], N);
    fillLane (characterSmoother, lanes[laneCharacter], N);
    fillLane (mixSmoother, lanes[laneMix], N);
    fillLane (outputSmoother, lanes[laneOutput], N);

    // Frequency and Width rest most of the time; the band only moves while they ramp.
    const bool bandMoves = frequencySmoother.isSmoothing() || widthSmoother.isSmoothing()
                        || ! juce::exactlyEqual (frequencySmoother.getTargetValue(), bandFrequency)
                        || ! juce::exactlyEqual (widthSmoother.getTargetValue(), bandWidth);

    for (int n = 0; n < N; ++n)
    {
        if (bandMoves)
        {
            const float f = frequencySmoother.getNextValue();
            const float w = widthSmoother.getNextValue();
            if (! juce::exactlyEqual (f, bandFrequency) || ! juce::exactlyEqual (w, bandWidth))
            {
                band = velk::dsp::computeBandEdges (f, w, bandMax);
                harmonicCutoff = velk::dsp::harmonicHighPassCutoff (band, bandMax);
                bandFrequency = f;
                bandWidth = w;
            }
        }
        lanes[lanePostCutoff][n] = harmonicCutoff;

        const auto& highPass = bandHighPassTuning.forCutoff (band.lowHz);
        const auto& lowPass = bandLowPassTuning.forCutoff (band.highHz);

        for (int c = 0; c < numIn; ++c)
        {
            const float x = io[c][n];
            auto& state = channelStates[(size_t) c];

            // A NaN or infinity must not get into the filters: their state would stay
            // non-finite and silence this channel's harmonics until the next reset.
            const float y = state.bandLowPass.lowPass (lowPass, state.bandHighPass.highPass (highPass, finiteOrZero (x)));

            float bandSample = y;
            if (! std::isfinite (y))
            {
                // Finite input can still overflow; start the band filters afresh.
                state.bandHighPass.reset();
                state.bandLowPass.reset();
                bandSample = 0.0f;
            }

            bandData[c][n] = bandSample;
            bandEnergy += (double) bandSample * (double) bandSample;
        }
    }

    //------------------------------------------------------------------ band level normaliser
    {
        const double rms = std::sqrt (bandEnergy / (double) std::max (1, N * numIn));
        double target = 1.0;

        if (rms > 0.0)
        {
            const double level = 20.0 * std::log10 (rms);
            if (level > levelFloorDb)
                target = std::pow (10.0, juce::jlimit (0.0, levelMaxBoostDb, levelTargetDb - level) / 20.0);
        }

        const double tau = target > (double) levelGain ? levelRiseSeconds : levelFallSeconds;
        const double coefficient = std::exp (-(double) N / (std::max (sr, 1.0) * tau));
        const float newGain = (float) (target + ((double) levelGain - target) * coefficient);

        for (int i = 0; i < N; ++i)
            lanes[laneLevelGain][i] = levelGain + (newGain - levelGain) * (float) (i + 1) / (float) N;

        for (int c = 0; c < numIn; ++c)
        {
            float* data = bandData[c];
            for (int i = 0; i < N; ++i)
                data[i] = finiteOrZero (data[i] * (lanes[laneDrive][i] * lanes[laneLevelGain][i]));
        }

        levelGain = newGain;
    }

    //------------------------------------------------------------------ harmonic generation
    {
        const float* character = lanes[laneCharacter];

        if (currentOversamplingIndex == 0 || oversamplers[(size_t) currentOversamplingIndex] == nullptr)
        {
            for (int c = 0; c < numIn; ++c)
                velk::dsp::generateHarmonicsBlock (bandData[c], N, 1, character);
        }
        else
        {
            auto& os = *oversamplers[(size_t) currentOversamplingIndex];
            const int factor = 1 << currentOversamplingIndex;

            juce::dsp::AudioBlock<float> block (bandBuffer);
            auto baseBlock = block.getSubBlock (0, (size_t) N);
            auto upBlock = os.processSamplesUp (baseBlock);
            jassert ((int) upBlock.getNumSamples() == N * factor);

            for (size_t ch = 0; ch < upBlock.getNumChannels(); ++ch)
                velk::dsp::generateHarmonicsBlock (upBlock.getChannelPointer (ch), N, factor, character);

            os.processSamplesDown (baseBlock);
        }

        // The normaliser's gain only serves the shaping; take it back out of the
        // harmonics (the drive stays in).
        for (int c = 0; c < numIn; ++c)
        {
            float* data = bandData[c];
            for (int i = 0; i < N; ++i)
                data[i] /= std::max (1.0f, lanes[laneLevelGain][i]);
        }
    }

    //------------------------------------------------------------------ wet alignment
    {
        const int extra = std::max (0, reportedLatency - currentLatency);
        const int readPosition = wrapBehind (wetWritePosition, extra, delayLength);

        for (int c = 0; c < numIn; ++c)
        {
            writeToLine (wetLine[c], delayLength, wetWritePosition, bandData[c], N);
            readFromLine (wetLine[c], delayLength, readPosition, bandData[c], N);
        }
        wetWritePosition = (wetWritePosition + N) % delayLength;
    }

    //------------------------------------------------------------------ output
    float peak = 0.0f;
    const float channelScale = 1.0f / (float) std::max (1, numIn);

    for (int n = 0; n < N; ++n)
    {
        const float p = powerSmoother.getNextValue();
        const float a = lanes[laneAmount][n];
        const float m = lanes[laneMix][n];
        const float g = lanes[laneOutput][n];
        const auto& harmonicHighPass = harmonicHighPassTuning.forCutoff (lanes[lanePostCutoff][n]);

        float processedTap = 0.0f;
        float harmonicsTap = 0.0f;

        for (int c = 0; c < numIn; ++c)
        {
            auto& state = channelStates[(size_t) c];
            const float d = alignedDry[c][n];

            float h = state.dcBlocker.process (dcBlockerCoefficients, state.harmonicHighPass.highPass (harmonicHighPass, bandData[c][n]));
            if (! std::isfinite (h))
            {
                state.harmonicHighPass.reset();
                state.dcBlocker.reset();
                h = 0.0f;
            }

            const float out = d + p * ((d + m * a * h) * g - d);
            io[c][n] = finiteOrZero (out);

            processedTap += d + p * a * h;
            harmonicsTap += p * a * h;
            peak = std::max (peak, std::abs (a * h));
        }

        // A non-finite dry sample would poison a whole analyser frame; the display
        // shows it as silence instead.
        lanes[laneProcessedTap][n] = finiteOrZero (processedTap * channelScale);
        lanes[laneHarmonicsTap][n] = finiteOrZero (harmonicsTap * channelScale);
    }

    //------------------------------------------------------------------ analysers
    // Both taps are fed in step, in pieces that end where a frame is due, so that a
    // snapshot always holds two frames of the same samples.
    for (int start = 0; start < N;)
    {
        const int count = std::min (N - start, processedAnalyser.samplesUntilFrame());
        const bool ranFrame = processedAnalyser.pushSamples (lanes[laneProcessedTap] + start, count);
        harmonicsAnalyser.pushSamples (lanes[laneHarmonicsTap] + start, count);
        start += count;

        if (ranFrame)
        {
            workingSnapshot.sampleRate = currentSampleRate;
            publishSnapshot();
        }
    }

    const float activity = juce::jlimit (0.0f, 1.0f, std::max (activityLevel.load() * activityDecay, peak * activityScale));
    activityLevel.exchange (activity);
}

//==============================================================================
void VelkExciterAudioProcessor::resetAnalysers()
{
    processedAnalyser.reset();
    harmonicsAnalyser.reset();
    workingSnapshot.clear (currentSampleRate);
    publishSnapshot();
}

void VelkExciterAudioProcessor::publishSnapshot() noexcept
{
    int start1, size1, start2, size2;
    snapshotFifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 + size2 < 1)
        return; // the display is not keeping up: drop this one, never wait

    snapshotSlots[(size_t) (size1 > 0 ? start1 : start2)] = workingSnapshot;
    snapshotFifo.finishedWrite (1);
}

const VelkExciterAudioProcessor::SpectrumSnapshot& VelkExciterAudioProcessor::takeLatestSnapshot()
{
    const int ready = snapshotFifo.getNumReady();
    if (ready == 0)
        return displaySnapshot;

    int start1, size1, start2, size2;
    snapshotFifo.prepareToRead (ready, start1, size1, start2, size2);
    const int newest = size2 > 0 ? start2 + size2 - 1 : start1 + size1 - 1;
    displaySnapshot = snapshotSlots[(size_t) newest];
    snapshotFifo.finishedRead (size1 + size2);
    ++snapshotSerial;
    return displaySnapshot;
}

BandDisplayState VelkExciterAudioProcessor::getBandDisplayState() const
{
    BandDisplayState state;
    state.maxHz = velk::dsp::bandMaxForSampleRate (currentSampleRate);

    const auto edges = velk::dsp::computeBandEdges (frequencyValue->load(), widthValue->load(), state.maxHz);
    state.lowHz = edges.lowHz;
    state.highHz = edges.highHz;
    state.centreHz = edges.centreHz;
    state.powered = getPowerState();
    state.activity = juce::jlimit (0.0f, 1.0f, activityLevel.load());
    return state;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelkExciterAudioProcessor();
}
