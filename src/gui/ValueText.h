#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>
#include <functional>

namespace velk::gui
{

// How each dial shows its value and reads a typed one, by the unit of its parameter.
struct ValueText
{
    // The display text of v in that unit; empty for a unit shown without one.
    static juce::String format (velk::params::Unit unit, double v);

    // The typed-text reader for that unit; empty for a unit typed without one.
    static std::function<double (const juce::String&)> parserFor (velk::params::Unit unit);

    // The same for a dial named after its parameter ("Frequency", "Width", ...): empty for
    // a name the parameter table does not have.
    static juce::String format (const juce::String& dialName, double v);
    static std::function<double (const juce::String&)> parserFor (const juce::String& dialName);

    static double parseFrequency (const juce::String& text);
    static double parseWidth (const juce::String& text);
    static double parseDecibels (const juce::String& text);
    static double parsePercent (const juce::String& text);

    // Keeps digits, '.', ',' and '-', reads ',' as '.', takes the leading number (0 if none).
    static double readNumber (const juce::String& text);
};

} // namespace velk::gui
