#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace velk::gui
{

// How each dial shows its value and reads a typed one. Dials are told apart by name
// ("Frequency", "Width", "Drive", "Amount", "Character", "Mix", "Output").
struct ValueText
{
    // The display text of v for a dial of that name; empty for a name it does not know.
    static juce::String format (const juce::String& dialName, double v);

    // The typed-text reader of a dial of that name; empty for a name it does not know.
    static std::function<double (const juce::String&)> parserFor (const juce::String& dialName);

    static double parseFrequency (const juce::String& text);
    static double parseWidth (const juce::String& text);
    static double parseDecibels (const juce::String& text);
    static double parsePercent (const juce::String& text);

    // Keeps digits, '.', ',' and '-', reads ',' as '.', takes the leading number (0 if none).
    static double readNumber (const juce::String& text);
};

} // namespace velk::gui
