#include "gui/ValueText.h"

#include <cmath>

namespace velk::gui
{

namespace
{
    juce::String roundedInteger (double v) { return juce::String ((juce::int64) std::round (v)); }
}

juce::String ValueText::format (const juce::String& dialName, double v)
{
    if (dialName == "Frequency")
    {
        if (v < 1000.0)
            return roundedInteger (v) + " Hz";
        return juce::String (v / 1000.0, v < 10000.0 ? 2 : 1) + " kHz";
    }
    if (dialName == "Width")
        return juce::String (v, 2) + " oct";
    if (dialName == "Drive" || dialName == "Output")
        return juce::String (v, 1) + " dB";
    if (dialName == "Amount" || dialName == "Character" || dialName == "Mix")
        return roundedInteger (v) + "%";
    return {};
}

double ValueText::readNumber (const juce::String& text)
{
    return text.retainCharacters ("0123456789.,-").replaceCharacter (',', '.').getDoubleValue();
}

double ValueText::parseFrequency (const juce::String& text)
{
    auto t = text.trim().toLowerCase();
    const bool kilo = t.contains ("khz");
    t = t.upToFirstOccurrenceOf ("khz", false, false).upToFirstOccurrenceOf ("hz", false, false).trim();
    const double v = readNumber (t);
    return kilo ? v * 1000.0 : v;
}

double ValueText::parseWidth (const juce::String& text)
{
    return readNumber (text.upToFirstOccurrenceOf ("oct", false, false).trim());
}

double ValueText::parseDecibels (const juce::String& text)
{
    return readNumber (text.upToFirstOccurrenceOf ("dB", false, false).trim());
}

double ValueText::parsePercent (const juce::String& text)
{
    return readNumber (text.upToFirstOccurrenceOf ("%", false, false).trim());
}

std::function<double (const juce::String&)> ValueText::parserFor (const juce::String& dialName)
{
    if (dialName == "Frequency")
        return parseFrequency;
    if (dialName == "Width")
        return parseWidth;
    if (dialName == "Drive" || dialName == "Output")
        return parseDecibels;
    if (dialName == "Amount" || dialName == "Character" || dialName == "Mix")
        return parsePercent;
    return {};
}

} // namespace velk::gui
