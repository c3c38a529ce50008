/*
 * Runs the host-facing side of the exciter. The constructor listens to every parameter, so any
 * change made outside a state application marks the current preset modified. prepareToPlay and
 * processBlock drive the chain with settings read afresh from the plain parameter values on each
 * call. A reset requested through dspResetPending is carried out at the start of the next block
 * the chain can process. Analysis spans two threads: the audio thread pushes the chain's two taps
 * into analysisFeed and updates a decaying activity level, while takeLatestSnapshot on the message
 * thread drains the feed into the two analysers and counts each change.
 */
#include "PluginProcessor.h"
#include "PluginEditor.h"

#include "dsp/BandMath.h"

namespace
{
    // Per processed block the activity keeps 84% of its last value unless the scaled harmonic peak
    // is higher, so its fall time depends on the block size.
    constexpr float activityDecay = 0.84f;
    // A harmonic peak of 0.2 shows as 0.6, then decays to 0.504 and 0.423 over the next two blocks
    // if no larger peak arrives.
    constexpr float activityScale = 3.0f;
}

//==============================================================================
const juce::StringArray& VelkExciterAudioProcessor::parameterIds()
{
    // Built once, on the first call, in the parameter table's order; the constructor and the
    // destructor walk the same list, so every listener added is removed.
    static const juce::StringArray ids = [] {
        juce::StringArray list;
        for (const auto& p : velk::params::table)
            list.add (p.id);
        return list;
    }();
    return ids;
}

VelkExciterAudioProcessor::VelkExciterAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), velk::params::createLayout()),
      presetManager (appInfo)
{
    // The latency depends only on the oversamplers' filters, which the chain has designed
    // already: a host that asks before preparing (some align the track by that answer)
    // gets the value prepareToPlay will report.
    setLatencySamples (chain.getLatencySamples());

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
    // Only mono or stereo output is accepted, and the input must have the same layout as the
    // output.
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void VelkExciterAudioProcessor::parameterChanged (const juce::String&, float)
{
    // Changes made while a state is being applied (count above zero) leave the modified flag
    // alone.
    if (restoringState.load() == 0)
        currentPresetModified.exchange (true);
}

bool VelkExciterAudioProcessor::getPowerState() const
{
    // Power counts as on from a plain value of 0.5 upward.
    return values.chainValue (velk::params::power) >= 0.5f;
}

void VelkExciterAudioProcessor::setParamValue (const juce::String& parameterID, float plainValue)
{
    writeParameter (parameterID, plainValue);
}

// Takes a plain value, converts it to the 0..1 range and tells the host; an unknown ID does
// nothing.
void VelkExciterAudioProcessor::writeParameter (const juce::String& parameterID, float plainValue)
{
    if (auto* param = parameters.getParameter (parameterID))
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

//==============================================================================
velk::ChainSettings VelkExciterAudioProcessor::readChainSettings() const noexcept
{
    using namespace velk::params;
    velk::ChainSettings s;
    s.frequency = values.chainValue (frequency);
    s.width = values.chainValue (width);
    s.drive = values.chainValue (drive);
    s.amount = values.chainValue (amount);
    s.character = values.chainValue (character);
    s.mix = values.chainValue (mix);
    s.output = values.chainValue (output);
    s.power = values.chainValue (power);
    // The plain oversampling value is truncated to its integer choice.
    s.oversampling = (int) values.chainValue (oversampling);
    return s;
}

void VelkExciterAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Stored before restartAnalysis, so the feed's reset carries the new rate.
    currentSampleRate = sampleRate;
    // A prepared chain starts from silence, so only the display is left to start afresh.
    chain.prepare (sampleRate, std::max (1, getTotalNumInputChannels()), std::max (1, samplesPerBlock), readChainSettings());
    // Reported again from the chain as it has just been prepared.
    setLatencySamples (chain.getLatencySamples());
    restartAnalysis();
}

void VelkExciterAudioProcessor::resetDSP()
{
    chain.reset (readChainSettings());
    restartAnalysis();
}

void VelkExciterAudioProcessor::restartAnalysis() noexcept
{
    // Cleared spectra at the current rate.
    analysing = isAnalysisRunning();
    // The feed is told of the reset only when something is showing the analysis; the meter is
    // zeroed either way.
    if (analysing)
        analysisFeed.markReset (currentSampleRate);
    activityLevel.store (0.0f);
}

//==============================================================================
void VelkExciterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numIn = getTotalNumInputChannels();
    const int numSamples = buffer.getNumSamples();

    // Output channels past the inputs, up to the buffer's channel count, are cleared so they carry
    // no leftover data.
    for (int c = numIn; c < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, numSamples);

    // Anything the chain was not prepared for goes through untouched rather than past the
    // end of a buffer: an empty or oversized block, no inputs, or more inputs than prepared.
    if (numIn > buffer.getNumChannels() || ! chain.canProcess (numIn, numSamples))
        return;

    // exchange reads and clears the request in one step, so each request resets the chain once,
    // here on the audio thread before processing.
    if (dspResetPending.exchange (false))
        resetDSP();

    const bool wantsAnalysis = isAnalysisRunning();
    // When analysis has just started, the feed is marked reset so the message thread clears
    // spectra left over from the last time it ran.
    if (wantsAnalysis && ! analysing)
        analysisFeed.markReset (currentSampleRate);
    analysing = wantsAnalysis;

    // The chain is told whether to produce the analysis taps for this block.
    chain.process (buffer.getArrayOfWritePointers(), numIn, numSamples, readChainSettings(), analysing);

    feedAnalysis (numSamples);
}

void VelkExciterAudioProcessor::feedAnalysis (int numSamples) noexcept
{
    // Without analysis the meter reads zero rather than holding its last value.
    if (! analysing)
    {
        activityLevel.store (0.0f);
        return;
    }

    analysisFeed.push (chain.processedTap(), chain.harmonicsTap(), numSamples);

    const float activity = juce::jlimit (0.0f, 1.0f, std::max (activityLevel.load() * activityDecay,
                                                               chain.harmonicPeak() * activityScale));
    activityLevel.exchange (activity);
}

//==============================================================================
const VelkExciterAudioProcessor::SpectrumSnapshot& VelkExciterAudioProcessor::takeLatestSnapshot()
{
    // Becomes true only when the processed analyser reports a new frame, or when the feed reports
    // a reset.
    bool changed = false;

    analysisFeed.drain (
        [&] (const float* processed, const float* harmonics, int numSamples)
        {
            // Both analysers are fed in step, in pieces that end where a frame is due, so
            // the spectra always hold two frames of the same samples.
            for (int start = 0; start < numSamples;)
            {
                // Each piece ends at the processed analyser's next frame, and the same count goes
                // to both analysers so they stay aligned.
                const int count = std::min (numSamples - start, processedAnalyser.samplesUntilFrame());
                changed |= processedAnalyser.pushSamples (processed + start, count);
                harmonicsAnalyser.pushSamples (harmonics + start, count);
                start += count;
            }
        },
        [&] (velk::AnalysisFeed::Event event, double sampleRate)
        {
            // Every feed event restarts both analysers, but only a reset also clears the shown
            // spectra at the new rate and counts as a change.
            processedAnalyser.reset();
            harmonicsAnalyser.reset();
            if (event == velk::AnalysisFeed::Event::reset)
            {
                displaySnapshot.clear (sampleRate);
                changed = true;
            }
        });

    // Editors compare this serial with the one they last drew to see whether the spectra changed.
    if (changed)
        ++snapshotSerial;
    return displaySnapshot;
}

BandDisplayState VelkExciterAudioProcessor::getBandDisplayState() const
{
    using namespace velk::params;
    BandDisplayState state;
    // The band's upper limit follows the current sample rate, and the band edges come from the
    // frequency and width parameters within it.
    state.maxHz = velk::dsp::bandMaxForSampleRate (currentSampleRate);

    const auto band = velk::dsp::computeBandEdges (values[frequency], values[width], state.maxHz);
    state.lowHz = band.lowHz;
    state.highHz = band.highHz;
    state.centreHz = band.centreHz;
    state.powered = getPowerState();
    state.activity = juce::jlimit (0.0f, 1.0f, activityLevel.load());
    return state;
}

//==============================================================================
VelkExciterAudioProcessor::ScopedProcessingSuspend::ScopedProcessingSuspend (VelkExciterAudioProcessor& p) : processor (p)
{
    // The lock guards the depth: only the first suspender turns processing off and only the last
    // one to leave turns it back on.
    const juce::ScopedLock lock (processor.suspendLock);
    if (processor.suspendDepth++ == 0)
        processor.suspendProcessing (true);
}

VelkExciterAudioProcessor::ScopedProcessingSuspend::~ScopedProcessingSuspend()
{
    const juce::ScopedLock lock (processor.suspendLock);
    if (--processor.suspendDepth == 0)
        processor.suspendProcessing (false);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host's entry point for creating the plug-in.
    return new VelkExciterAudioProcessor();
}
