/*
 * Prepares the stages, with one delay length for both alignment lines, then resets them. process
 * runs a block in order: follow the oversampling choice, advance the controls, delay the dry
 * signal, isolate and level the band into bandBuffer, turn it into harmonics with the character
 * lane and the leveller's ramp, and sum into io.
 */
#include "processor/ExciterChain.h"

namespace velk
{

void ExciterChain::prepare (double newSampleRate, int numChannels, int newMaxBlockSize, const ChainSettings& current)
{
    sampleRate = newSampleRate;
    maxBlockSize = std::max (1, newMaxBlockSize);
    numPrepared = juce::jlimit (1, maxChannels, numChannels);

    // For example, latency 40 and blocks of 512 give max (504, 552) + 8 = 560 samples.
    const int delayLength = delayLengthFor (getLatencySamples(), maxBlockSize);
    controls.prepare (sampleRate, maxBlockSize);
    band.prepare (maxBlockSize);
    harmonics.prepare (sampleRate, numPrepared, maxBlockSize, delayLength);
    mixer.prepare (numPrepared, maxBlockSize, delayLength);
    bandBuffer.setSize (numPrepared, maxBlockSize);

    reset (current);
}

void ExciterChain::reset (const ChainSettings& current) noexcept
{
    harmonics.reset();
    mixer.reset();
    bandBuffer.clear();
    for (auto& state : channelStates)
        state.reset();

    controls.snapTo (current);
    harmonics.select (current.oversampling);
    band.reset();
}

bool ExciterChain::canProcess (int numChannels, int numSamples) const noexcept
{
    // Prepared for 2 channels and 512 samples, a block of 3 channels or 513 samples is refused.
    return numChannels > 0 && numChannels <= numPrepared && numSamples > 0 && numSamples <= maxBlockSize;
}

void ExciterChain::followOversamplingChoice (int choice) noexcept
{
    if (choice == harmonics.getActiveChoice())
        return;

    // The host's latency stays; both lines restart empty, which leaves a silent stretch
    // on the dry part rather than a jump in alignment.
    harmonics.select (choice);
    harmonics.clearAlignment();
    mixer.clearDryLine();
}

void ExciterChain::process (float* const* io, int numChannels, int numSamples, const ChainSettings& targets,
                            bool withTaps) noexcept
{
    jassert (canProcess (numChannels, numSamples));
    float* const* bandData = bandBuffer.getArrayOfWritePointers();

    // Handled before anything else runs, so the whole block uses a single choice.
    followOversamplingChoice (targets.oversampling);
    controls.advance (targets, numSamples);

    mixer.delayDry (io, numChannels, numSamples, getLatencySamples());
    // Reads the input from io; io is written only by mixer.sum, the last step.
    band.process (io, bandData, numChannels, numSamples, sampleRate, controls, channelStates.data());
    harmonics.process (bandData, numChannels, numSamples, controls.lane (ChainControls::character), band.levelLane(),
                       controls.harmonicHighPass(), channelStates.data());
    mixer.sum (io, bandData, numChannels, numSamples, controls, withTaps);
}

} // namespace velk
