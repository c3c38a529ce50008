// Counts every heap allocation made while the audio callback runs. Replacing the global
// allocation functions affects the whole binary, so this file is a test program of its own.
#include "TestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    // Only the thread that processes counts: JUCE's own timer thread may allocate meanwhile.
    thread_local bool counting = false;
    std::atomic<long> allocations { 0 };

    void* allocate (std::size_t size)
    {
        if (counting)
        {
            allocations.fetch_add (1, std::memory_order_relaxed);
            if (std::getenv ("VELK_TRAP_ALLOCATION") != nullptr)
                std::abort(); // run under a debugger to see who allocated
        }
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            allocations.fetch_add (1, std::memory_order_relaxed);
        const auto a = static_cast<std::size_t> (alignment);
        if (void* p = std::aligned_alloc (a, ((size + a - 1) / a) * a))
            return p;
        throw std::bad_alloc();
    }

    struct CountAllocations
    {
        CountAllocations() { allocations = 0; counting = true; }
        ~CountAllocations() { counting = false; }
    };
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

TEST (AudioThread, CountingWorks)
{
    CountAllocations scope;
    auto* p = new int (3);
    delete p;
    EXPECT_EQ (allocations.load(), 1);
}

class NoAllocation : public ::testing::TestWithParam<int> {};

TEST_P (NoAllocation, ProcessBlockNeverAllocates)
{
    const int channels = GetParam();
    TestRig rig;
    rig.set ("amount", 80.0f);
    rig.prepare (48000.0, 512, channels);

    juce::AudioBuffer<float> buffer (channels, 512);
    juce::MidiBuffer midi;
    const auto noise = TestRig::noise (channels, 512, 0.5f);
    juce::Random random (3);

    auto processSome = [&] (int blocks)
    {
        for (int k = 0; k < blocks; ++k)
        {
            const int n = 1 + random.nextInt (512);
            buffer.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, noise[(size_t) c].data(), n);
            buffer.setSample (0, n / 2, k % 7 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.1f);
            rig.proc.processBlock (buffer, midi);
        }
    };

    for (int choice : { 0, 1, 2, 3, 2, 0 })
    {
        rig.set ("oversampling", (float) choice);
        rig.set ("frequency", 300.0f + 1000.0f * (float) choice);
        rig.proc.applyFactoryPreset ("Snare Bite"); // leaves a chain reset pending

        CountAllocations scope;
        processSome (40); // > 8192 samples, so analyser frames and snapshots happen too
        EXPECT_EQ (allocations.load(), 0) << "oversampling choice " << choice;
    }
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, NoAllocation, ::testing::Values (1, 2));
