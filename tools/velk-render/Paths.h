#pragma once

#include <juce_core/juce_core.h>
#include <string>

namespace velk::render
{
    // A command-line path (UTF-8, relative to the working directory) as a juce::File.
    inline juce::File toJuceFile (const std::string& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
    }
}
