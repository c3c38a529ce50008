#include "dsp/HalfBandOversampler.h"

#include "dsp/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Every output here must round exactly as JUCE's scalar loops round it. This file is
// compiled with -ffp-contract=off (see CMakeLists.txt): a multiply-add fused into one
// FMA rounds once instead of twice and would change the bits.
#if ! defined(__GNUC__) && ! defined(__clang__)
 #error "the filter loops are written with GCC/Clang vector extensions"
#endif

namespace velk::dsp
{

namespace halfband_detail
{
    // What the filter loops need of one half-band filter.
    struct Taps
    {
        const float* pairTaps;
        int numPairTaps;
        int span;        // M: h[i + j] pairs with h[i + M - j]
        float centre;
        int centreReach; // up: where in the history the centre tap's sample sits
    };

    // history: M past values, then 2 x[i] for the block's count inputs. Writes the 2 count
    // outputs interleaved: even ones from the pair sums, odd ones from the centre tap.
    using UpLoop = void (*) (const float* history, const Taps& taps, float* out, int count) noexcept;

    // even: M past values, then the block's even-phase inputs; odd: the odd-phase input
    // the centre tap sees for each output, already delayed. Writes count outputs.
    using DownLoop = void (*) (const float* even, const float* odd, const Taps& taps, float* out, int count) noexcept;

    struct FilterLoops
    {
        UpLoop up;
        DownLoop down;
    };
}

namespace
{
    using halfband_detail::FilterLoops;
    using halfband_detail::Taps;

    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef float Float8 __attribute__ ((vector_size (32)));

   #define VELK_ALWAYS_INLINE inline __attribute__ ((always_inline))
   #define VELK_ALWAYS_INLINE_LAMBDA __attribute__ ((always_inline))

   #if ! defined(__clang__)
    // The helpers below pass 32-byte vectors by value, which GCC warns would be passed
    // differently without AVX. They are always inlined into the AVX2 build's loops and
    // never called across a library boundary, so no calling convention is involved.
    #pragma GCC diagnostic ignored "-Wpsabi"
   #endif

    template <typename V>
    constexpr int lanesOf = (int) (sizeof (V) / sizeof (float));

    // Four independent sums in flight hide the latency of the additions, which within one
    // output must stay in sequence.
    constexpr int sumsInFlight = 4;

    // The most outputs one pass of the loops computes (AVX2); histories leave this much
    // room past a block so a pass may read beyond the block's last sample.
    constexpr int widestPass = sumsInFlight * 8;

    template <typename V>
    VELK_ALWAYS_INLINE V load (const float* p) noexcept
    {
        V v;
        std::memcpy (&v, p, sizeof (V));
        return v;
    }

    template <typename V>
    VELK_ALWAYS_INLINE void store (float* p, const V& v) noexcept
    {
        std::memcpy (p, &v, sizeof (V));
    }

    // x in every lane. Written as a shuffle because GCC expands an initialiser list of
    // eight values lane by lane when it sits in a helper of the baseline build, even once
    // that helper is inlined into the AVX2 loops.
    template <typename V>
    VELK_ALWAYS_INLINE V broadcast (float x) noexcept
    {
        const Float4 first { x, 0.0f, 0.0f, 0.0f };
        if constexpr (lanesOf<V> == 4)
            return __builtin_shufflevector (first, first, 0, 0, 0, 0);
        else
            return __builtin_shufflevector (first, first, 0, 0, 0, 0, 0, 0, 0, 0);
    }

    // The pair sums of consecutive outputs, lane by lane exactly as JUCE's loop computes
    // one: start from +0, then for every pair tap j in turn add (older + newer) x tap.
    template <typename V>
    VELK_ALWAYS_INLINE void sumPairs (const float* history, const Taps& t, V (&sums)[sumsInFlight]) noexcept
    {
        constexpr int W = lanesOf<V>;

        for (auto& s : sums)
            s = V {};

        for (int j = 0; j < t.numPairTaps; ++j)
        {
            const V tap = broadcast<V> (t.pairTaps[j]);
            const float* older = history + j;
            const float* newer = history + t.span - j;

           #pragma GCC unroll 4
            for (int a = 0; a < sumsInFlight; ++a)
                sums[a] = sums[a] + (load<V> (older + a * W) + load<V> (newer + a * W)) * tap;
        }
    }

    // even[0] odd[0] even[1] odd[1] ... from two vectors of even and odd outputs.
    template <typename V>
    VELK_ALWAYS_INLINE void storeInterleaved (float* out, const V& even, const V& odd) noexcept
    {
        if constexpr (lanesOf<V> == 4)
        {
            store (out, (V) __builtin_shufflevector (even, odd, 0, 4, 1, 5));
            store (out + 4, (V) __builtin_shufflevector (even, odd, 2, 6, 3, 7));
        }
        else
        {
            static_assert (lanesOf<V> == 8);
            store (out, (V) __builtin_shufflevector (even, odd, 0, 8, 1, 9, 2, 10, 3, 11));
            store (out + 8, (V) __builtin_shufflevector (even, odd, 4, 12, 5, 13, 6, 14, 7, 15));
        }
    }

    // Runs a filter over `count` outputs a pass at a time: the pair sums of a pass, then
    // finish (sums, centre, i, dest) completes the pass's outputs from i on, with the
    // centre tap in every lane of `centre`, and stores them at dest, `spread` floats for
    // each. A partial last pass goes through a scratch area, so nothing is written past
    // the block.
    template <typename V, int spread, typename Finish>
    VELK_ALWAYS_INLINE void inPasses (const float* history, const Taps& taps, float* out, int count, Finish&& finish) noexcept
    {
        constexpr int pass = sumsInFlight * lanesOf<V>;
        const Taps t = taps; // a copy the output stores cannot alias
        const V centre = broadcast<V> (t.centre);

        for (int i = 0; i < count; i += pass)
        {
            V sums[sumsInFlight];
            sumPairs (history + i, t, sums);

            float scratch[(size_t) (spread * pass)];
            const bool whole = count - i >= pass;
            finish (sums, centre, i, whole ? out + (size_t) (spread * i) : scratch);

            if (! whole)
                std::memcpy (out + spread * i, scratch, sizeof (float) * (size_t) (spread * (count - i)));
        }
    }

    template <typename V>
    VELK_ALWAYS_INLINE void upsample (const float* history, const Taps& taps, float* out, int count) noexcept
    {
        const int reach = taps.centreReach;

        inPasses<V, 2> (history, taps, out, count, [&] (const V (&sums)[sumsInFlight], const V& centre, int i, float* dest) VELK_ALWAYS_INLINE_LAMBDA
        {
           #pragma GCC unroll 4
            for (int a = 0; a < sumsInFlight; ++a)
                storeInterleaved (dest + 2 * a * lanesOf<V>, sums[a], load<V> (history + i + reach + a * lanesOf<V>) * centre);
        });
    }

    template <typename V>
    VELK_ALWAYS_INLINE void downsample (const float* even, const float* odd, const Taps& taps, float* out, int count) noexcept
    {
        // The centre tap comes last, as in JUCE's loop.
        inPasses<V, 1> (even, taps, out, count, [&] (const V (&sums)[sumsInFlight], const V& centre, int i, float* dest) VELK_ALWAYS_INLINE_LAMBDA
        {
           #pragma GCC unroll 4
            for (int a = 0; a < sumsInFlight; ++a)
                store (dest + a * lanesOf<V>, sums[a] + load<V> (odd + i + a * lanesOf<V>) * centre);
        });
    }

    void upBaseline (const float* history, const Taps& t, float* out, int count) noexcept { upsample<Float4> (history, t, out, count); }
    void downBaseline (const float* even, const float* odd, const Taps& t, float* out, int count) noexcept { downsample<Float4> (even, odd, t, out, count); }

    const FilterLoops baselineLoops { upBaseline, downBaseline };

   #if defined(__x86_64__)
    // "avx2" alone does not enable FMA, so nothing is fused here either.
    __attribute__ ((target ("avx2"))) void upAvx2 (const float* history, const Taps& t, float* out, int count) noexcept
    {
        upsample<Float8> (history, t, out, count);
    }

    __attribute__ ((target ("avx2"))) void downAvx2 (const float* even, const float* odd, const Taps& t, float* out, int count) noexcept
    {
        downsample<Float8> (even, odd, t, out, count);
    }

    const FilterLoops avx2Loops { upAvx2, downAvx2 };

    const FilterLoops* wideLoops() noexcept { return cpuHasAvx2() ? &avx2Loops : nullptr; }
   #else
    const FilterLoops* wideLoops() noexcept { return nullptr; }
   #endif

    // Chosen once, while the library loads, so the audio thread never asks. An
    // oversampler built before that (from another library's static initialiser) runs
    // the baseline build, which gives the same bits.
    const FilterLoops* fastestLoops = &baselineLoops;

    [[maybe_unused]] const bool fastestLoopsChosen = [] {
        if (const auto* wide = wideLoops())
            fastestLoops = wide;
        return true;
    }();

    Taps tapsOf (const std::vector<float>& pairTaps, int span, float centre) noexcept
    {
        // The sample behind the centre tap, h[M + 1] in JUCE's delay line, which holds
        // the inputs at its even places only.
        return { pairTaps.data(), (int) pairTaps.size(), span, centre, (span + 1) / 2 };
    }
}

//==============================================================================
void HalfBandOversampler::History::allocate (int channels, int pastSamples, size_t blockCapacity)
{
    past = pastSamples;
    const size_t passes = (blockCapacity + widestPass - 1) / widestPass;
    stride = (size_t) past + passes * widestPass;
    data.assign (stride * (size_t) channels, 0.0f);
}

void HalfBandOversampler::History::clear() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
}

void HalfBandOversampler::History::keepTail (int c, size_t count) noexcept
{
    float* h = channel (c);
    std::memmove (h, h + count, sizeof (float) * (size_t) past);
}

//==============================================================================
HalfBandOversampler::HalfBandOversampler (int channels, int order, InstructionSet instructionSet)
    : numChannels (std::max (1, channels)),
      loops (instructionSet == InstructionSet::baseline ? &baselineLoops : fastestLoops)
{
    const auto design = [] (float transitionWidth, float stopbandDb)
    {
        const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
        const float* h = coefficients->getRawCoefficients();

        HalfBandFilter filter;
        filter.order = (int) coefficients->getFilterOrder();
        filter.span = (filter.order + 1) / 2;
        jassert (filter.order % 4 == 2); // 4n + 3 taps: the only shape the design gives

        for (int k = 0; k < filter.span; k += 2)
            filter.pairTaps.push_back (h[k]);
        filter.centre = h[filter.span];
        return filter;
    };

    // JUCE's stages at maximum quality: the first one, nearest the base rate, with half
    // the transition width; each later one with 10 dB less stopband attenuation.
    const int numStages = juce::jlimit (1, 3, order);
    stages.resize ((size_t) numStages);

    for (int n = 0; n < numStages; ++n)
    {
        auto& stage = stages[(size_t) n];
        stage.up = design (0.10f * (n == 0 ? 0.5f : 1.0f), -90.0f + 10.0f * (float) n);
        stage.down = design (0.12f * (n == 0 ? 0.5f : 1.0f), -75.0f + 10.0f * (float) n);
        factor *= 2;
    }
}

HalfBandOversampler::~HalfBandOversampler() = default;

bool HalfBandOversampler::hasWideBuild() noexcept
{
    return wideLoops() != nullptr;
}

float HalfBandOversampler::getLatencyInSamples() const noexcept
{
    float latency = 0.0f;
    size_t order = 1;

    for (const auto& stage : stages)
    {
        order *= 2;
        latency += static_cast<float> (stage.up.order + stage.down.order) * 0.5f / static_cast<float> (order);
    }

    return latency + fractionalDelay;
}

void HalfBandOversampler::initProcessing (size_t maxBlockSize)
{
    maxBlock = maxBlockSize;
    size_t input = maxBlockSize;

    for (auto& stage : stages)
    {
        stage.maxInput = input;
        stage.output.assign ((size_t) numChannels * 2 * input, 0.0f);
        stage.outputChannels.resize ((size_t) numChannels);
        for (int c = 0; c < numChannels; ++c)
            stage.outputChannels[(size_t) c] = stage.output.data() + (size_t) c * 2 * input;

        stage.upHistory.allocate (numChannels, stage.up.span, input);
        stage.downEven.allocate (numChannels, stage.down.span, input);

        // JUCE keeps the odd-phase inputs of the way down in a circular buffer of M / 2 + 1
        // places: each one reaches the centre tap that many outputs later.
        stage.downOdd.allocate (numChannels, stage.down.span / 2 + 1, input);

        input *= 2;
    }

    // The fractional delay that completes the latency to a whole number of samples, and
    // the Thiran allpass that JUCE's delay line makes of it.
    fractionalDelay = 0.0f;
    const float latency = getLatencyInSamples();
    fractionalDelay = 1.0f - (latency - std::floor (latency));

    if (juce::approximatelyEqual (fractionalDelay, 1.0f))
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    constexpr float longestDelay = 8.0f; // JUCE's oversampler builds its delay line for 8 samples
    const float delay = juce::jlimit (0.0f, longestDelay, fractionalDelay);
    delayWhole = (int) std::floor (delay);
    delayFraction = delay - (float) delayWhole;

    if (delayFraction < 0.618f && delayWhole >= 1)
    {
        delayFraction++;
        delayWhole--;
    }

    allpassCoefficient = (1 - delayFraction) / (1 + delayFraction);
    fractionIsZero = juce::approximatelyEqual (delayFraction, 0.0f);

    delayHistory.allocate (numChannels, delayWhole + 1, maxBlockSize);
    allpassState.assign ((size_t) numChannels, 0.0f);

    isReady = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        std::fill (stage.output.begin(), stage.output.end(), 0.0f);
        stage.upHistory.clear();
        stage.downEven.clear();
        stage.downOdd.clear();
    }

    delayHistory.clear();
    std::fill (allpassState.begin(), allpassState.end(), 0.0f);
}

//==============================================================================
void HalfBandOversampler::upsampleStage (Stage& stage, int channel, const float* input, size_t count) noexcept
{
    float* fresh = stage.upHistory.fresh (channel);
    for (size_t i = 0; i < count; ++i)
        fresh[i] = 2 * input[i];

    loops->up (stage.upHistory.channel (channel), tapsOf (stage.up.pairTaps, stage.up.span, stage.up.centre),
               stage.outputChannels[(size_t) channel], (int) count);

    stage.upHistory.keepTail (channel, count);
}

void HalfBandOversampler::downsampleStage (Stage& stage, int channel, float* output, size_t count) noexcept
{
    const float* input = stage.outputChannels[(size_t) channel];
    float* even = stage.downEven.fresh (channel);
    float* odd = stage.downOdd.fresh (channel);

    for (size_t i = 0; i < count; ++i)
    {
        even[i] = input[2 * i];
        odd[i] = input[2 * i + 1];
    }

    loops->down (stage.downEven.channel (channel), stage.downOdd.channel (channel),
                 tapsOf (stage.down.pairTaps, stage.down.span, stage.down.centre), output, (int) count);

    stage.downEven.keepTail (channel, count);
    stage.downOdd.keepTail (channel, count);
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    const size_t numSamples = inputBlock.getNumSamples();
    const int numIn = (int) inputBlock.getNumChannels();

    if (! isReady || numSamples > maxBlock || numIn > numChannels)
    {
        jassert (! isReady || (numSamples <= maxBlock && numIn <= numChannels));
        return {};
    }

    // The first stage takes the caller's channels; the later ones, like JUCE's, run over
    // every channel of the stage before.
    for (int c = 0; c < numIn; ++c)
        upsampleStage (stages.front(), c, inputBlock.getChannelPointer ((size_t) c), numSamples);

    size_t count = 2 * numSamples;
    for (size_t s = 1; s < stages.size(); ++s)
    {
        for (int c = 0; c < numChannels; ++c)
            upsampleStage (stages[s], c, stages[s - 1].outputChannels[(size_t) c], count);
        count *= 2;
    }

    return { stages.back().outputChannels.data(), (size_t) numChannels, count };
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    const size_t numSamples = outputBlock.getNumSamples();
    const int numOut = (int) outputBlock.getNumChannels();

    if (! isReady || numSamples > maxBlock || numOut > numChannels)
    {
        jassert (! isReady || (numSamples <= maxBlock && numOut <= numChannels));
        return;
    }

    size_t count = numSamples << (stages.size() - 1);
    for (size_t s = stages.size() - 1; s > 0; --s)
    {
        for (int c = 0; c < numChannels; ++c)
            downsampleStage (stages[s], c, stages[s - 1].outputChannels[(size_t) c], count);
        count /= 2;
    }

    for (int c = 0; c < numOut; ++c)
        downsampleStage (stages.front(), c, outputBlock.getChannelPointer ((size_t) c), numSamples);

    if (fractionalDelay > 0.0f)
        delayFractionally (outputBlock);
}

void HalfBandOversampler::delayFractionally (juce::dsp::AudioBlock<float>& block) noexcept
{
    const size_t numSamples = block.getNumSamples();

    for (int c = 0; c < (int) block.getNumChannels(); ++c)
    {
        float* samples = block.getChannelPointer ((size_t) c);
        float* history = delayHistory.fresh (c);
        std::copy (samples, samples + numSamples, history);

        float previous = allpassState[(size_t) c];
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float newer = history[(std::ptrdiff_t) i - delayWhole];
            const float older = history[(std::ptrdiff_t) i - delayWhole - 1];
            const float out = fractionIsZero ? newer : older + allpassCoefficient * (newer - previous);
            previous = out;
            samples[i] = out;
        }

        allpassState[(size_t) c] = previous;
        delayHistory.keepTail (c, numSamples);
    }
}

} // namespace velk::dsp
