#include "dsp/HarmonicGenerator.h"

#include "dsp/CpuFeatures.h"

namespace velk::dsp
{

namespace generator_detail
{
    void shapeSpanBaseline (bool upperHalf, float* data, const float* weight, int count) noexcept
    {
        if (upperHalf)
            shapeSpan<true> (data, weight, count);
        else
            shapeSpan<false> (data, weight, count);
    }

   #if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // "avx2" alone does not enable FMA, so no multiply-add is contracted here either.
    __attribute__ ((target ("avx2"))) static void shapeSpanAvx2 (bool upperHalf, float* data, const float* weight, int count) noexcept
    {
        if (upperHalf)
            shapeSpan<true> (data, weight, count);
        else
            shapeSpan<false> (data, weight, count);
    }

    SpanShaper wideSpanShaper() noexcept { return cpuHasAvx2() ? shapeSpanAvx2 : nullptr; }
   #else
    SpanShaper wideSpanShaper() noexcept { return nullptr; }
   #endif

    namespace
    {
        // Chosen once, while the library loads, so the audio thread never asks. Anything
        // that runs before that (another library's static initialiser) gets the
        // baseline build, which gives the same bits.
        SpanShaper spanShaper = shapeSpanBaseline;

        [[maybe_unused]] const bool spanShaperChosen = [] {
            if (const auto wide = wideSpanShaper())
                spanShaper = wide;
            return true;
        }();
    }
}

void generateHarmonicsBlock (float* data, int numBase, int factor, const float* character) noexcept
{
    using namespace generator_detail;

    // Morph weights for up to this many values at a time, repeated `factor` times per
    // base sample so that the shaping loop reads them like the data.
    constexpr int span = 256;
    float weight[span];

    if (factor < 1 || factor > span)
    {
        for (int k = 0; k < numBase * factor; ++k)
            data[k] = generateHarmonics (data[k], character[std::min (numBase - 1, k / std::max (1, factor))]);
        return;
    }

    const auto clamped = [character] (int n) {
        const float c = character[n];
        return c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
    };

    int n = 0;
    while (n < numBase)
    {
        // The longest run of base samples from n, up to `span` values, whose characters
        // lie in the same half of the morph as n's.
        const bool upperHalf = ! (clamped (n) < 0.5f);
        const int first = n;
        int count = 0;

        for (; n < numBase && count + factor <= span; ++n)
        {
            const float c = clamped (n);
            if (count > 0 && (! (c < 0.5f)) != upperHalf)
                break;

            const float w = upperHalf ? smoothstep (2.0f * (c - 0.5f)) : smoothstep (2.0f * c);
            for (int j = 0; j < factor; ++j)
                weight[count++] = w;
        }

        spanShaper (upperHalf, data + first * factor, weight, count);
    }
}

} // namespace velk::dsp
