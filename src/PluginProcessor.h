#pragma once

#include "presets/AppInfo.h"
#include "presets/PresetManager.h"
#include "presets/PresettableProcessor.h"
#include "processor/AnalysisFeed.h"
#include "processor/ChannelState.h"
#include "processor/ExciterChain.h"
#include "processor/ParameterTable.h"
#include "processor/SpectrumAnalyser.h"
#include "processor/UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

// Everything the band display draws apart from the spectra.
struct BandDisplayState
{
    bool powered = true;
    float centreHz = 5000.0f;
    float lowHz = 2973.0f;
    float highHz = 8409.0f;
    float maxHz = 20000.0f;
    float activity = 0.0f;
};

// The plug-in as the host sees it. The sound comes from the exciter chain; this class is
// the plumbing around it: parameters into the chain, the spectrum analysis the editor
// shows, the state the host saves, presets and undo.
class VelkExciterAudioProcessor : public juce::AudioProcessor,
                                  public PresettableProcessor,
                                  public juce::AudioProcessorValueTreeState::Listener
{
public:
    using ChannelState = velk::ChannelState;
    using SpectrumAnalyser = velk::SpectrumAnalyser;
    using SpectrumSnapshot = velk::SpectrumSnapshot;
    using BandDisplayState = ::BandDisplayState;

    // Parameter IDs, in host order.
    static constexpr const char* paramPower = velk::params::info (velk::params::power).id;
    static constexpr const char* paramOversampling = velk::params::info (velk::params::oversampling).id;
    static constexpr const char* paramFrequency = velk::params::info (velk::params::frequency).id;
    static constexpr const char* paramWidth = velk::params::info (velk::params::width).id;
    static constexpr const char* paramDrive = velk::params::info (velk::params::drive).id;
    static constexpr const char* paramAmount = velk::params::info (velk::params::amount).id;
    static constexpr const char* paramCharacter = velk::params::info (velk::params::character).id;
    static constexpr const char* paramMix = velk::params::info (velk::params::mix).id;
    static constexpr const char* paramOutput = velk::params::info (velk::params::output).id;
    static const juce::StringArray& parameterIds();

    static constexpr const char* noPresetName = "Presets";
    static constexpr int maxChannels = velk::ExciterChain::maxChannels;

    VelkExciterAudioProcessor();
    ~VelkExciterAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock; // the double-precision one stays JUCE's
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //============================================================================== presets and undo
    juce::StringArray getFactoryPresetNames() const override;
    juce::StringArray getUserPresetNames() const override;
    void applyFactoryPreset (const juce::String& name) override;
    bool saveUserPreset (const juce::String& name) override;
    bool loadUserPreset (const juce::String& name) override;
    bool deleteUserPreset (const juce::String& name) override;
    bool renameUserPreset (const juce::String& oldName, const juce::String& newName) override;
    juce::String getCurrentPresetName() const override;
    juce::String getCurrentPresetDisplayName() const override;
    bool isCurrentPresetUser() const override;
    bool canUndo() const override;
    bool canRedo() const override;
    void performUndo() override;
    void performRedo() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    bool getPowerState() const;
    void setParamValue (const juce::String& parameterID, float plainValue);

    // The oversampling choice 0..3 ("1x" .. "8x") a plain parameter value stands for, and
    // the one the parameter holds now.
    static int oversamplingChoiceFor (float plainValue) noexcept { return velk::params::choiceIndex (plainValue); }
    int getOversamplingChoice() const noexcept { return oversamplingChoiceFor (values[velk::params::oversampling]); }

    juce::ValueTree createFullState();
    void restoreFullState (const juce::ValueTree& state, bool applyPresetInfo);
    void setCurrentPresetInfo (const juce::String& name, bool isUser, bool isModified);

    void beginUndoTransaction (const juce::String& transactionName);
    void commitUndoTransactionIfNeeded();

    // Message thread: runs the analysers over everything the audio thread has measured
    // since the last call and returns the spectra as they now stand.
    const SpectrumSnapshot& takeLatestSnapshot();

    // Message thread: how many times takeLatestSnapshot has found the spectra changed. Each
    // open editor remembers the count it last drew, so however many editors are open, each
    // one sees every measurement.
    std::uint64_t getSnapshotSerial() const noexcept { return snapshotSerial; }

    // The spectrum analysers and the activity meter run only while something shows them.
    // The editor holds one of these for its lifetime; tests and tools that feed audio and
    // then look at the spectra or the meter hold one while they do.
    class ScopedAnalysis
    {
    public:
        explicit ScopedAnalysis (VelkExciterAudioProcessor& p) : processor (p) { processor.analysisClients.fetch_add (1); }
        ~ScopedAnalysis() { processor.analysisClients.fetch_sub (1); }

    private:
        VelkExciterAudioProcessor& processor;
        JUCE_DECLARE_NON_COPYABLE (ScopedAnalysis)
    };

    bool isAnalysisRunning() const noexcept { return analysisClients.load() > 0; }

    BandDisplayState getBandDisplayState() const;

    int getReportedLatency() const noexcept { return chain.getLatencySamples(); }
    int getPreparedBlockSize() const noexcept { return chain.getPreparedBlockSize(); }
    int getActiveOversamplingIndex() const noexcept { return chain.getActiveOversamplingChoice(); }
    int getOversamplerLatency (int choice) const noexcept { return chain.getOversamplerLatency (choice); }
    float getLevelGain() const noexcept { return chain.getLevelGain(); }
    bool isDspResetPending() const noexcept { return dspResetPending.load(); }

    juce::AudioProcessorValueTreeState parameters;
    juce::UndoManager undoManager;
    const AppInfo appInfo;
    PresetManager presetManager;

    std::atomic<bool> savedWindowSizeSet { false };
    std::atomic<float> savedWindowWidth { 1220.0f };
    std::atomic<float> savedWindowHeight { 772.0f };

private:
    class FullStateUndoAction;

    // While one of these lives, parameter changes made on any thread are part of applying
    // a state (a restore, a preset, an undo step) and do not mark the preset as modified.
    // A count rather than a flag: a host restoring on its own thread and an undo on the
    // message thread may overlap.
    struct ScopedStateApplication
    {
        explicit ScopedStateApplication (VelkExciterAudioProcessor& p) : processor (p) { processor.restoringState.fetch_add (1); }
        ~ScopedStateApplication() { processor.restoringState.fetch_sub (1); }
        VelkExciterAudioProcessor& processor;
    };

    // Holds processing off for the lifetime of the object, so the host wrapper outputs
    // silence instead of running the chain on a half-applied state. Counted, because two
    // threads may apply states at once and the first to finish must not resume
    // processing under the other.
    struct ScopedProcessingSuspend
    {
        explicit ScopedProcessingSuspend (VelkExciterAudioProcessor& p);
        ~ScopedProcessingSuspend();
        VelkExciterAudioProcessor& processor;
    };

    velk::ChainSettings readChainSettings() const noexcept;
    void resetDSP();
    void restartAnalysis() noexcept;
    void feedAnalysis (int numSamples) noexcept;
    void writeParameter (const juce::String& parameterID, float plainValue);
    void applyState (const juce::ValueTree& state);
    void applyUndoStep (bool redo);

    // The parameters' plain values, looked up once so the audio thread never searches.
    velk::params::Values values { parameters };

    velk::ExciterChain chain;

    // Written by prepareToPlay, which hosts may call on any thread, and read by the band
    // display on the message thread.
    std::atomic<double> currentSampleRate { 44100.0 };

    // Analysis: the audio thread hands the display's two signals over through the feed;
    // the analysers run where the spectra are taken.
    velk::AnalysisFeed analysisFeed;
    std::atomic<int> analysisClients { 0 };
    bool analysing = false; // audio thread: whether the last block fed the analysers
    SpectrumSnapshot displaySnapshot;
    SpectrumAnalyser processedAnalyser { displaySnapshot.processedDb.data() };
    SpectrumAnalyser harmonicsAnalyser { displaySnapshot.harmonicsDb.data() };
    std::uint64_t snapshotSerial = 0;
    std::atomic<float> activityLevel { 0.0f };

    std::atomic<bool> dspResetPending { false };

    juce::String currentPresetName { noPresetName };
    bool currentPresetIsUser = false;
    juce::CriticalSection presetInfoLock;
    std::atomic<bool> currentPresetModified { false };
    std::atomic<int> restoringState { 0 };
    velk::UndoHistory undoHistory { undoManager };

    juce::CriticalSection suspendLock;
    int suspendDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkExciterAudioProcessor)
};
