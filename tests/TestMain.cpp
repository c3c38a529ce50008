/*
 * Parses GoogleTest flags, ignores X errors, then runs every test while JUCE's GUI runtime is up.
 */
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "../tools/common/IgnoreXErrors.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    velk::x11::ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
