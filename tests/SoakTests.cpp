// Long random automation of every parameter with random block sizes, re-preparation at
// other rates and sizes, and bursts of hostile input. VELK_SOAK_SECONDS sets the audio
// time (CTest runs a minute; scripts/soak runs the long one and prints the figures).
#include "TestRig.h"

#if VELK_COUNT_ALLOCATIONS
 #include "AudioThreadProbes.h"
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace
{
    long residentKilobytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * (long) (sysconf (_SC_PAGESIZE) / 1024);
    }

    enum Burst { none, notANumber, posInf, negInf, denormal, fullScale, numBursts };
    const char* burstNames[] = { "none", "NaN", "+inf", "-inf", "denormal", "full scale" };

    // Full-scale input at the widest band, Drive +24 dB, Amount and Mix 100 % and Output
    // +12 dB comes out near +39 dBFS: the harmonics carry what the shaper takes off a band
    // driven 24 dB hot. Beyond +48 dBFS something ran away (a filter, or the leveller's
    // up to 90 dB of boost not taken back out).
    constexpr float outputBound = 251.0f;

    float burstSample (Burst kind, int i)
    {
        switch (kind)
        {
            case notANumber: return std::numeric_limits<float>::quiet_NaN();
            case posInf:    return std::numeric_limits<float>::infinity();
            case negInf:    return -std::numeric_limits<float>::infinity();
            case denormal:  return (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * (float) (1 + i % 1000);
            case fullScale: return (i / 7) % 2 == 0 ? 1.0f : -1.0f;
            case none:
            case numBursts: break;
        }
        return 0.0f;
    }
}

TEST (Soak, RandomAutomationHostileInputAndRepreparationStayFiniteWithSteadyLatency)
{
    const auto setting = juce::SystemStats::getEnvironmentVariable ("VELK_SOAK_SECONDS", "20");
    const double audioSeconds = std::max (1.0, setting.getDoubleValue());

    TestRig rig;
    auto& proc = rig.proc;
    juce::Random random (2024);
    const auto ids = VelkExciterAudioProcessor::parameterIds();

    const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 22050.0 };
    const int sizes[] = { 32, 64, 128, 256, 480, 512, 1024, 2048 };

    double rate = 48000.0;
    int prepared = 512;
    rig.prepare (rate, prepared);
    const int latency = proc.getLatencySamples();

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    long faults[numBursts] = {}, faultSamples = 0, reprepares = 0, moves = 0, blocks = 0;
    long nonFinite = 0, tooLoud = 0, latencyChanges = 0;
    [[maybe_unused]] long allocations = 0, locks = 0; // counted where the probes are built in
    float peak = 0.0f;
    Burst burst = none;
    int burstLeft = 0;
    double phase = 0.0, done = 0.0, untilReprepare = 5.0 + random.nextDouble() * 20.0;

    const long rssBefore = residentKilobytes();
    const auto started = juce::Time::getMillisecondCounterHiRes();

    while (done < audioSeconds)
    {
        if (untilReprepare <= 0.0)
        {
            rate = rates[random.nextInt ((int) std::size (rates))];
            prepared = sizes[random.nextInt ((int) std::size (sizes))];
            rig.prepare (rate, prepared);
            untilReprepare = 5.0 + random.nextDouble() * 20.0;
            ++reprepares;
        }

        for (int k = random.nextInt (3); k > 0; --k)
        {
            auto* param = proc.parameters.getParameter (ids[random.nextInt (ids.size())]);
            param->setValueNotifyingHost (random.nextFloat());
            ++moves;
        }

        if (burstLeft == 0 && random.nextInt (200) == 0)
        {
            burst = (Burst) (1 + random.nextInt (numBursts - 1));
            burstLeft = 1 + random.nextInt (4000);
            ++faults[burst];
        }

        const int n = 1 + random.nextInt (prepared);
        buffer.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / rate;
            const float music = 0.3f * (float) std::sin (phase) + 0.05f * (2.0f * random.nextFloat() - 1.0f);
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, burstLeft > 0 && (c == 0 || burst != notANumber) ? burstSample (burst, i) : music);
            if (burstLeft > 0 && --burstLeft >= 0)
                ++faultSamples;
        }

#if VELK_COUNT_ALLOCATIONS
        velk::probe::begin();
        proc.processBlock (buffer, midi);
        const auto counts = velk::probe::end();
        allocations += counts.allocations;
        locks += counts.locks;
#else
        proc.processBlock (buffer, midi);
#endif

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float y = buffer.getSample (c, i);
                if (! std::isfinite (y))
                    ++nonFinite;
                else
                {
                    peak = std::max (peak, std::abs (y));
                    tooLoud += std::abs (y) > 16.0f ? 1 : 0;
                }
            }

        latencyChanges += proc.getLatencySamples() != latency ? 1 : 0;
        ++blocks;
        done += n / rate;
        untilReprepare -= n / rate;
    }

    const long rssAfter = residentKilobytes();
    const double wall = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::printf ("[soak] %.0f s of audio in %.1f s: %ld blocks, %ld parameter moves, %ld re-preparations, peak %.2f, "
                 "%ld samples beyond +24 dBFS\n", done, wall, blocks, moves, reprepares, (double) peak, tooLoud);
    std::printf ("[soak] faults injected:");
    for (int b = 1; b < numBursts; ++b)
        std::printf (" %s %ld,", burstNames[b], faults[b]);
    std::printf (" %ld hostile samples\n", faultSamples);
    std::printf ("[soak] resident memory %ld kB before, %ld kB after (%+ld kB)\n", rssBefore, rssAfter, rssAfter - rssBefore);

    EXPECT_EQ (nonFinite, 0);
    EXPECT_LT (peak, outputBound);
    EXPECT_EQ (latencyChanges, 0) << "blocks after which the reported latency differed from " << latency;
#if VELK_COUNT_ALLOCATIONS
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    // Processing allocates nothing, so only re-preparation can take memory, and it gives
    // back what it replaces. (Sanitizer builds keep freed memory in quarantine.)
    EXPECT_LT (rssAfter - rssBefore, 8192L) << "kB of resident memory gained";
#endif
}
