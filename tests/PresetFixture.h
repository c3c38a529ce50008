/*
 * Gives each test its own processor whose user presets live under a temporary root. SetUp creates
 * the root, points XDG_DATA_HOME at it and only then builds the processor. TearDown destroys the
 * processor before it restores the variable and deletes the root.
 */
#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <cstdlib>

// Points the per-user data folder at a fresh temporary directory for each test, so
// tests never touch the real user's presets.
class PresetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("velk-presets");
        ASSERT_TRUE (root.createDirectory().wasOk());
        previous = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        // The lookup above returns an empty string both when the variable is unset and when it is
        // set to empty, so this flag lets TearDown unset it rather than restore an empty value.
        hadPrevious = std::getenv ("XDG_DATA_HOME") != nullptr;
        setenv ("XDG_DATA_HOME", root.getFullPathName().toRawUTF8(), 1);
        proc = std::make_unique<VelkExciterAudioProcessor>();
    }

    void TearDown() override
    {
        proc.reset();
        if (hadPrevious)
            setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("XDG_DATA_HOME");
        root.deleteRecursively();
    }

    float value (const char* id) const { return proc->parameters.getRawParameterValue (id)->load(); }
    juce::File presetFolder() const { return proc->presetManager.getPresetDirectory(); }

    juce::File root;
    juce::String previous;
    bool hadPrevious = false;
    std::unique_ptr<VelkExciterAudioProcessor> proc;
};
