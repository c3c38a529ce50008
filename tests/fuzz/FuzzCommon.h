#pragma once

#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>

namespace velk::fuzz
{
    // Starts JUCE once and points the per-user data and config folders at a private
    // temporary folder, so no input ever touches a real user's presets or settings.
    void initialiseOnce();
    juce::File scratchRoot();

    // A broken property: abort under libFuzzer (it keeps the input), a test failure when
    // the kept inputs are replayed.
    void fail (const char* what);
    using FailureHook = void (*) (const char*);
    void setFailureHook (FailureHook hook);

    // Every parameter's plain value, in host order.
    std::vector<float> parameterValues (VelkExciterAudioProcessor& proc);
    bool allWithinRange (VelkExciterAudioProcessor& proc);

    int stateBlob (const std::uint8_t* data, std::size_t size);
    int userPreset (const std::uint8_t* data, std::size_t size);
    int valueText (const std::uint8_t* data, std::size_t size);
    int preferences (const std::uint8_t* data, std::size_t size);
}

#define VELK_FUZZ_CHECK(condition) \
    do { if (! (condition)) ::velk::fuzz::fail (#condition " (" __FILE__ ":" JUCE_STRINGIFY (__LINE__) ")"); } while (false)

#ifdef VELK_FUZZ_REPLAY
 #define VELK_FUZZ_ENTRY(function)
#else
 #define VELK_FUZZ_ENTRY(function) \
    extern "C" int LLVMFuzzerInitialize (int*, char***); \
    extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size); \
    extern "C" int LLVMFuzzerInitialize (int*, char***) { ::velk::fuzz::initialiseOnce(); return 0; } \
    extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size) \
    { return ::velk::fuzz::function (data, size); }
#endif
