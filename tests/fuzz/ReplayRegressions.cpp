// Replays every kept fuzz input (the seed corpora and the inputs that once broke
// something) through the same checks the fuzz targets make, in every build.
#include "FuzzCommon.h"

#include <gtest/gtest.h>

namespace
{
    // Pairs a corpus folder name with the fuzz function that checks its inputs.
    struct Target { const char* name; int (*run) (const std::uint8_t*, std::size_t); };

    const Target targets[] = {
        { "state_blob", velk::fuzz::stateBlob },
        { "user_preset", velk::fuzz::userPreset },
        { "value_text", velk::fuzz::valueText },
        { "preferences", velk::fuzz::preferences },
    };

    class KeptInputs : public ::testing::TestWithParam<Target> {};

    TEST_P (KeptInputs, PassEveryCheck)
    {
        // Routes check failures into GoogleTest as non-fatal failures instead of aborting, so
        // every file still runs.
        velk::fuzz::setFailureHook ([] (const char* what) { ADD_FAILURE() << what; });
        // The corpus and regressions folders under it each hold one folder per target name.
        const juce::File fuzzDir (VELK_FUZZ_DIR);
        int replayed = 0;

        for (const char* kind : { "corpus", "regressions" })
        {
            const auto dir = fuzzDir.getChildFile (kind).getChildFile (GetParam().name);
            for (const auto& file : dir.findChildFiles (juce::File::findFiles, false))
            {
                // Hidden files are skipped.
                if (file.getFileName().startsWithChar ('.'))
                    continue;
                SCOPED_TRACE (file.getFullPathName().toStdString());
                juce::MemoryBlock bytes;
                ASSERT_TRUE (file.loadFileAsData (bytes));
                GetParam().run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
                ++replayed;
            }
        }
        // Catches a wrong path that would otherwise replay nothing and still pass.
        EXPECT_GT (replayed, 0) << "no kept inputs found under " << fuzzDir.getFullPathName();
    }

    // Each target becomes its own test, named after its folder.
    INSTANTIATE_TEST_SUITE_P (Fuzz, KeptInputs, ::testing::ValuesIn (targets),
                              [] (const auto& target) { return std::string (target.param.name); });
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Uses the same scratch folders as the fuzzers, so replayed presets and preferences stay out
    // of the user's folders.
    velk::fuzz::initialiseOnce();
    return RUN_ALL_TESTS();
}
