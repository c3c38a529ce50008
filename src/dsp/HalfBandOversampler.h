#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstddef>
#include <vector>

namespace velk::dsp
{

namespace halfband_detail
{
    struct FilterLoops;
}

// 2x, 4x or 8x oversampling by cascaded half-band FIR stages, giving the same bits as
// juce::dsp::Oversampling<float> built with the half-band equiripple filters at maximum
// quality and with integer latency, and prepared with initProcessing (maxBlockSize).
//
// JUCE's stages shift each filter's whole delay line for every input sample. Here every
// stage and channel keeps its past input in one contiguous history, appends a block to
// it, filters straight out of it and afterwards moves only the last filter-length of
// samples to the front. The filters compute several consecutive outputs at once with
// SIMD, each output with exactly JUCE's sequence of operations: its sum starts at 0,
// the symmetric pair sums times their coefficient are added in JUCE's order, and the
// centre tap comes where JUCE adds it. The source is compiled without multiply-add
// contraction, so no rounding differs.
//
// Everything JUCE does for a block with fewer channels than prepared is done here the
// same way: the first stage up and down and the fractional delay work on the block's
// channels, the inner stages on all prepared ones, and the block processSamplesUp hands
// out has all prepared channels.
//
// Construction and initProcessing allocate; reset, processSamplesUp and processSamplesDown
// never allocate, lock or wait.
class HalfBandOversampler
{
public:
    // Which build of the filter loops to run. Both give the same bits; the baseline one
    // is there for machines without AVX2 and for checking the wider one against it.
    enum class InstructionSet
    {
        fastest,  // AVX2 where the CPU has it, else the baseline
        baseline  // SSE2 on x86-64
    };

    // order 1, 2 or 3 for a factor of 2, 4 or 8 (other values are clamped to that range);
    // numChannels at least 1.
    HalfBandOversampler (int numChannels, int order, InstructionSet instructionSet = InstructionSet::fastest);
    ~HalfBandOversampler();

    // Sizes everything for blocks of up to maxBlockSize base-rate samples and resets.
    void initProcessing (size_t maxBlockSize);

    // Clears the filter histories, the stage buffers and the fractional delay.
    void reset() noexcept;

    float getLatencyInSamples() const noexcept;
    size_t getOversamplingFactor() const noexcept { return factor; }

    // The oversampled block, owned by this object and valid until the next call; its
    // content may be changed in place before processSamplesDown. Returns an empty block
    // before initProcessing, and for a block longer than prepared or with more channels
    // than prepared (where JUCE's would write past its buffers), leaving all state as it
    // was.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;

    // Filters the oversampled block back down into outputBlock. Does nothing before
    // initProcessing, or for a block longer than prepared or with more channels than
    // prepared.
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

    static bool hasWideBuild() noexcept;

private:
    // A history per channel: `past` samples from earlier blocks followed by room for a
    // block, plus slack that the filter loops may read beyond the block's end.
    class History
    {
    public:
        void allocate (int channels, int pastSamples, size_t blockCapacity);
        void clear() noexcept;
        float* channel (int c) noexcept { return data.data() + (size_t) c * stride; }
        float* fresh (int c) noexcept { return channel (c) + past; }
        int pastLength() const noexcept { return past; }

        // After `count` new samples: keeps the last `past` of them for the next block.
        void keepTail (int c, size_t count) noexcept;

    private:
        std::vector<float> data;
        size_t stride = 0;
        int past = 0;
    };

    // One of JUCE's half-band designs, h[0 .. 2M] with M odd: every other outer tap is
    // zero and the centre tap h[M] is 0.5, so an output needs the pair sums of the even
    // taps and one sample times the centre.
    struct HalfBandFilter
    {
        std::vector<float> pairTaps; // h[0], h[2], ..., h[M - 1]
        float centre = 0.0f;         // h[M]
        int span = 0;                // M
        int order = 0;               // 2 M
    };

    struct Stage
    {
        HalfBandFilter up, down;
        History upHistory, downEven, downOdd;
        std::vector<float> output;            // numChannels x 2 maxInput: this stage's oversampled signal
        std::vector<float*> outputChannels;
        size_t maxInput = 0;
    };

    void upsampleStage (Stage&, int channel, const float* input, size_t count) noexcept;
    void downsampleStage (Stage&, int channel, float* output, size_t count) noexcept;
    void delayFractionally (juce::dsp::AudioBlock<float>& block) noexcept;

    int numChannels;
    size_t factor = 1;
    std::vector<Stage> stages;
    const halfband_detail::FilterLoops* loops;
    size_t maxBlock = 0;
    bool isReady = false;

    // The first-order Thiran allpass that brings the total latency to a whole number of
    // samples, with JUCE's delay line's arithmetic.
    float fractionalDelay = 0.0f;
    int delayWhole = 0;
    float delayFraction = 0.0f, allpassCoefficient = 0.0f;
    bool fractionIsZero = true;
    History delayHistory;
    std::vector<float> allpassState;

    JUCE_DECLARE_NON_COPYABLE (HalfBandOversampler)
};

} // namespace velk::dsp
