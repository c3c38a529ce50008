// Four threads on one processor, as a host drives it: one processes audio without pause;
// the message thread keeps an editor open (closing and reopening it now and then), makes
// gestures, loads, saves, undoes and restores and draws the display; a third automates
// every parameter; and a fourth, as some hosts do, restores states and loads presets on a
// thread of its own. Run under ThreadSanitizer by scripts/test-sanitizers; in unsanitized
// builds it also counts allocations and locks on the audio thread.
#include "PresetFixture.h"
#include "PluginEditor.h"
#include "PrepareLikeHost.h"

#if VELK_COUNT_ALLOCATIONS
 #include "AudioThreadProbes.h"
#endif

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
    double secondsFromEnvironment (const char* name, double fallback)
    {
        const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
        return text.isNotEmpty() ? text.getDoubleValue() : fallback;
    }

    struct AudioThreadReport
    {
        long blocks = 0, suspendedBlocks = 0, nonFinite = 0, tooLoud = 0, allocations = 0, locks = 0, reprepares = 0;
        float peak = 0.0f;
    };
}

class Stress : public PresetFixture {};

TEST_F (Stress, ProcessingPresetsUndoStateAndAutomationRaceWithoutHarm)
{
    const double seconds = secondsFromEnvironment ("VELK_STRESS_SECONDS", 8.0);
    constexpr int preparedBlock = 512;
    velk::host::prepareLikeHost (*proc, 48000.0, preparedBlock);

    std::atomic<bool> stop { false };
    std::atomic<long> blocksDone { 0 };
    AudioThreadReport report;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, preparedBlock);
        juce::MidiBuffer midi;
        juce::Random random (11);
        int prepared = preparedBlock;

        while (! stop.load())
        {
            // Now and then the host re-prepares between callbacks, as it does when the
            // sample rate changes, while the display keeps reading on the message thread.
            if (random.nextInt (4000) == 0)
            {
                const juce::ScopedLock sl (proc->getCallbackLock());
                prepared = random.nextBool() ? 256 : preparedBlock;
                velk::host::prepareLikeHost (*proc, random.nextBool() ? 44100.0 : 96000.0, prepared);
                ++report.reprepares;
            }

            const int n = 1 + random.nextInt (prepared);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, 0.8f * (2.0f * random.nextFloat() - 1.0f));

            {
                const juce::ScopedLock sl (proc->getCallbackLock());
                if (proc->isSuspended())
                {
                    buffer.clear();
                    ++report.suspendedBlocks;
                }
                else
                {
#if VELK_COUNT_ALLOCATIONS
                    velk::probe::begin();
                    proc->processBlock (buffer, midi);
                    const auto counts = velk::probe::end();
                    report.allocations += counts.allocations;
                    report.locks += counts.locks;
#else
                    proc->processBlock (buffer, midi);
#endif
                }
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const float y = buffer.getSample (c, i);
                    if (! std::isfinite (y))
                        ++report.nonFinite;
                    else
                    {
                        report.peak = std::max (report.peak, std::abs (y));
                        report.tooLoud += std::abs (y) > 16.0f ? 1 : 0;
                    }
                }

            ++report.blocks;
            blocksDone.fetch_add (1);
        }
    });

    std::atomic<long> automationMoves { 0 };
    std::thread automation ([&]
    {
        juce::Random random (23);
        const auto ids = VelkExciterAudioProcessor::parameterIds();
        while (! stop.load())
        {
            auto* param = proc->parameters.getParameter (ids[random.nextInt (ids.size())]);
            param->beginChangeGesture();
            param->setValueNotifyingHost (random.nextFloat());
            param->endChangeGesture();
            automationMoves.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    const auto factory = proc->getFactoryPresetNames();

    // States the host thread restores: made here, before it starts, and only read there.
    std::vector<juce::MemoryBlock> hostBlobs;
    for (const auto& name : { "Drum Snap", "Vocal Air", "Bass Translation" })
    {
        proc->applyFactoryPreset (name);
        proc->getStateInformation (hostBlobs.emplace_back());
    }

    std::atomic<long> hostOperations { 0 };
    // Held by the host thread for each operation, and by the message thread while it checks
    // that a reset it asked for is carried out, since a restore there would ask again.
    std::mutex hostTurn;
    std::thread host ([&]
    {
        juce::Random random (41);
        while (! stop.load())
        {
            std::unique_lock<std::mutex> turn (hostTurn);
            switch (random.nextInt (4))
            {
                case 0:
                {
                    const auto& blob = hostBlobs[(size_t) random.nextInt ((int) hostBlobs.size())];
                    proc->setStateInformation (blob.getData(), (int) blob.getSize());
                    break;
                }
                case 1: proc->applyFactoryPreset (factory[random.nextInt (factory.size())]); break;
                case 2: proc->loadUserPreset ("Stress " + juce::String (random.nextInt (3))); break;
                default:
                {
                    juce::MemoryBlock blob;
                    proc->getStateInformation (blob);
                    break;
                }
            }
            turn.unlock();
            hostOperations.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // The message thread.
    juce::Random random (37);
    std::vector<juce::MemoryBlock> blobs;
    std::unique_ptr<juce::AudioProcessorEditor> editor (proc->createEditor());
    long editorOpenings = 1;
    long operations = 0, resetChecks = 0, resetsNotHonoured = 0, badDisplay = 0;
    const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < until)
    {
        switch (random.nextInt (10))
        {
            case 0: proc->applyFactoryPreset (factory[random.nextInt (factory.size())]); break;
            case 1: proc->saveUserPreset ("Stress " + juce::String (random.nextInt (3))); break;
            case 2: proc->loadUserPreset ("Stress " + juce::String (random.nextInt (3))); break;
            case 3: proc->performUndo(); break;
            case 4: proc->performRedo(); break;
            case 5:
            {
                juce::MemoryBlock blob;
                proc->getStateInformation (blob);
                blobs.push_back (std::move (blob));
                break;
            }
            case 6:
                if (! blobs.empty())
                {
                    const auto& blob = blobs[(size_t) random.nextInt ((int) blobs.size())];
                    proc->setStateInformation (blob.getData(), (int) blob.getSize());
                }
                break;
            case 7:
            {
                // A dial gesture: its transaction races the host thread's restores.
                proc->beginUndoTransaction ("Edit Velk");
                proc->setParamValue ("drive", 24.0f * random.nextFloat());
                proc->commitUndoTransactionIfNeeded();
                break;
            }
            case 8:
                if (random.nextInt (50) == 0)
                {
                    editor.reset();
                    editor.reset (proc->createEditor());
                    ++editorOpenings;
                }
                break;
            default: break;
        }
        ++operations;

        const auto& snapshot = proc->takeLatestSnapshot();
        const auto display = proc->getBandDisplayState();
        if (! std::isfinite (snapshot.sampleRate) || ! std::isfinite (display.lowHz) || ! std::isfinite (display.highHz)
            || ! (display.lowHz <= display.centreHz && display.centreHz <= display.highHz && display.highHz <= display.maxHz))
            ++badDisplay;

        // Once a reset has been asked for, the next blocks must carry it out.
        if (proc->isDspResetPending() && random.nextInt (8) == 0)
        {
            const std::lock_guard<std::mutex> turn (hostTurn);
            const long seen = blocksDone.load();
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;
            while (blocksDone.load() < seen + 2 && juce::Time::getMillisecondCounterHiRes() < deadline)
                std::this_thread::yield();
            ++resetChecks;
            // Automation never asks for a reset and the host thread is held, so nothing can
            // have asked again meanwhile.
            if (proc->isDspResetPending())
                ++resetsNotHonoured;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    stop.store (true);
    audio.join();
    automation.join();
    host.join();
    editor.reset();

    std::printf ("[stress] %.1f s: %ld blocks (%ld while suspended, %ld re-preparations), %ld message-thread operations "
                 "(%ld editor openings), %ld host-thread operations, %ld automation moves, %ld reset checks, peak %.2f, "
                 "%ld samples beyond +24 dBFS\n",
                 seconds, report.blocks, report.suspendedBlocks, report.reprepares, operations, editorOpenings,
                 hostOperations.load(), automationMoves.load(), resetChecks, (double) report.peak, report.tooLoud);

    EXPECT_GT (report.blocks - report.suspendedBlocks, 100);
    EXPECT_GT (hostOperations.load(), 10);
    EXPECT_EQ (report.nonFinite, 0);
    // Input peaks at 0.8; at Drive +24 dB and Output +12 dB a loud band legitimately comes
    // out past +24 dBFS (the harmonics carry what the shaper takes off it), but a runaway
    // filter or leveller would go far beyond +48 dBFS.
    EXPECT_LT (report.peak, 251.0f);
    EXPECT_EQ (badDisplay, 0);
    EXPECT_EQ (resetsNotHonoured, 0);
#if VELK_COUNT_ALLOCATIONS
    EXPECT_EQ (report.allocations, 0) << "allocations on the audio thread";
    EXPECT_EQ (report.locks, 0) << "mutex locks on the audio thread";
#endif

    // Whatever the race did, the store still holds presets that load.
    for (const auto& name : proc->getUserPresetNames())
        EXPECT_TRUE (proc->loadUserPreset (name)) << name;
}
