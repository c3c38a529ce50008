#pragma once

#include "CommandLine.h"

#include <juce_core/juce_core.h>

#include <iosfwd>
#include <string>
#include <vector>

class VelkExciterAudioProcessor;

namespace velk::render
{
    struct ResolvedSetting
    {
        juce::String id;
        float plainValue = 0.0f;
    };

    // Checks every --set against the processor's parameters without changing anything,
    // so that a bad one is reported before any file is touched. Throws UsageError.
    std::vector<ResolvedSetting> resolveSettings (VelkExciterAudioProcessor& processor,
                                                  const std::vector<ParameterSetting>& settings);

    void applySettings (VelkExciterAudioProcessor& processor, const std::vector<ResolvedSetting>& settings);

    void printParameterList (VelkExciterAudioProcessor& processor, std::ostream& out);

    // The parameter's current plain value as --set would take it: "8x", "on", "3000".
    std::string currentValueText (VelkExciterAudioProcessor& processor, const juce::String& id);

    std::string formatNumber (double value);
}
