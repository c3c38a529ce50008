#pragma once

#include "dsp/BandMath.h"
#include "dsp/TptFilter.h"
#include "presets/AppInfo.h"
#include "presets/PresetManager.h"
#include "presets/PresettableProcessor.h"
#include "processor/ChannelState.h"
#include "processor/SpectrumAnalyser.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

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
    static constexpr const char* paramPower = "power";
    static constexpr const char* paramOversampling = "oversampling";
    static constexpr const char* paramFrequency = "frequency";
    static constexpr const char* paramWidth = "width";
    static constexpr const char* paramDrive = "drive";
    static constexpr const char* paramAmount = "amount";
    static constexpr const char* paramCharacter = "character";
    static constexpr const char* paramMix = "mix";
    static constexpr const char* paramOutput = "output";
    static const juce::StringArray& parameterIds();

    static constexpr const char* noPresetName = "Presets";
    static constexpr int maxChannels = 2;
    static constexpr int numControlLanes = 9;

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

    // The oversampling choice 0..3 ("1x" .. "8x") a plain parameter value stands for, and
    // the one the parameter holds now.
    static int oversamplingChoiceFor (float plainValue) noexcept { return juce::jlimit (0, 3, (int) std::lround (plainValue)); }
    int getOversamplingChoice() const noexcept { return oversamplingChoiceFor (oversamplingValue->load()); }
    void setParamValue (const juce::String& parameterID, float plainValue);

    juce::ValueTree createFullState();
    void restoreFullState (const juce::ValueTree& state, bool applyPresetInfo);
    void setCurrentPresetInfo (const juce::String& name, bool isUser, bool isModified);

    void beginUndoTransaction (const juce::String& transactionName);
    void commitUndoTransactionIfNeeded();

    // Message thread: drains the snapshot queue, keeping only the newest entry.
    const SpectrumSnapshot& takeLatestSnapshot();

    // Message thread: how many measurements takeLatestSnapshot has taken so far. Each open
    // editor remembers the count it last drew, so however many editors are open, each one
    // sees every measurement.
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

    int getReportedLatency() const noexcept { return reportedLatency; }
    int getPreparedBlockSize() const noexcept { return maxBlockSize; }
    int getActiveOversamplingIndex() const noexcept { return currentOversamplingIndex; }
    int getOversamplerLatency (int choice) const noexcept { return oversamplerLatencies[(size_t) juce::jlimit (0, 3, choice)]; }
    float getLevelGain() const noexcept { return levelGain; }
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

    // Holds processing off for the lifetime of the object, so the host wrapper outputs
    // silence instead of running the chain on a half-applied state.
    struct ScopedProcessingSuspend
    {
        explicit ScopedProcessingSuspend (juce::AudioProcessor& p) : processor (p) { processor.suspendProcessing (true); }
        ~ScopedProcessingSuspend() { processor.suspendProcessing (false); }
        juce::AudioProcessor& processor;
    };

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void resetDSP();
    void resetAnalysers();
    void publishSnapshot() noexcept;
    void snapSmoothersToParameters() noexcept;
    template <typename Apply> void forEachSmootherTarget (Apply&& apply) noexcept;
    void setSmootherTargetsFromParameters() noexcept;
    void writeParameter (const juce::String& parameterID, float plainValue);
    void applyUndoStep (bool redo);

    // Raw parameter values, looked up once so the audio thread never searches by name.
    std::atomic<float>* powerValue = nullptr;
    std::atomic<float>* oversamplingValue = nullptr;
    std::atomic<float>* frequencyValue = nullptr;
    std::atomic<float>* widthValue = nullptr;
    std::atomic<float>* driveValue = nullptr;
    std::atomic<float>* amountValue = nullptr;
    std::atomic<float>* characterValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* outputValue = nullptr;

    // Written by prepareToPlay, which hosts may call on any thread, and read by the band
    // display on the message thread.
    std::atomic<double> currentSampleRate { 44100.0 };
    int processChannels = 2;
    int delayLength = 0;
    int dryWritePosition = 0;
    int wetWritePosition = 0;
    int currentLatency = 0;
    int reportedLatency = 0;
    int maxBlockSize = 0;
    int currentOversamplingIndex = 2;
    bool isPrepared = false;

    std::array<ChannelState, maxChannels> channelStates;

    // Shared by all channels: the cut-offs are the same for every channel, so their
    // coefficients are computed once per sample.
    velk::dsp::TptCoefficientCache bandHighPassTuning, bandLowPassTuning, harmonicHighPassTuning;
    velk::dsp::BiquadCoefficients dcBlockerCoefficients;

    // The band for the last smoothed Frequency and Width; recomputed only when they move.
    float bandFrequency = 0.0f, bandWidth = 0.0f;
    velk::dsp::BandEdges band {};
    float harmonicCutoff = 0.0f;

    std::array<SpectrumSnapshot, 4> snapshotSlots;
    SpectrumSnapshot workingSnapshot;
    SpectrumSnapshot displaySnapshot;
    juce::AbstractFifo snapshotFifo { 4 };
    std::uint64_t snapshotSerial = 0;
    std::atomic<int> analysisClients { 0 };

    std::array<int, 4> oversamplerLatencies {};
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 4> oversamplers;

    SpectrumAnalyser processedAnalyser { workingSnapshot.processedDb.data() };
    SpectrumAnalyser harmonicsAnalyser { workingSnapshot.harmonicsDb.data() };

    juce::AudioBuffer<float> bandBuffer, alignedDryBuffer, dryDelayBuffer, wetDelayBuffer, controlBuffer;

    using Multiplicative = juce::ValueSmoothingTypes::Multiplicative;
    using Linear = juce::ValueSmoothingTypes::Linear;
    juce::SmoothedValue<float, Multiplicative> frequencySmoother, widthSmoother, driveSmoother;
    juce::SmoothedValue<float, Linear> amountSmoother, characterSmoother, mixSmoother;
    juce::SmoothedValue<float, Multiplicative> outputSmoother;
    juce::SmoothedValue<float, Linear> powerSmoother;

    float levelGain = 1.0f;
    std::atomic<float> activityLevel { 0.0f };
    std::atomic<bool> dspResetPending { false };

    juce::String currentPresetName { noPresetName };
    bool currentPresetIsUser = false;
    juce::CriticalSection presetInfoLock;
    std::atomic<bool> currentPresetModified { false };
    std::atomic<bool> restoringState { false };
    std::atomic<bool> undoRedoInProgress { false };
    bool undoTransactionOpen = false;
    juce::ValueTree pendingUndoState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkExciterAudioProcessor)
};
