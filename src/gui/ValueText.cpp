/*
 * Converts between parameter values and the text the dials show or accept, chosen by unit. format
 * picks a rounding and a suffix for each unit. Each parse function cuts off its suffix and reads
 * the number through readNumber. The overloads that take a dial name look the parameter up and
 * defer to the unit overloads, which return empty for on/off and choice units.
 */
#include "gui/ValueText.h"

#include <cmath>
#include <cstdio>

namespace velk::gui
{

namespace
{
    // Past 2^53 every double is already an integer, and past the int64 range a cast would
    // be undefined; JUCE's own conversion also cuts texts off at 48 characters. Such
    // values only come from a damaged state or a typed number, but their text still has to
    // read back as the same value.
    constexpr double exactIntegerLimit = 9.0e15;

    // Values under the limit use juce::String's decimal formatting; larger ones use snprintf,
    // which prints every integer digit.
    juce::String fixedDecimals (double v, int decimals)
    {
        if (std::abs (v) < exactIntegerLimit)
            return juce::String (v, decimals);
        char text[400]; // the largest double has 309 integer digits
        std::snprintf (text, sizeof text, "%.*f", decimals, v);
        return text;
    }

    juce::String roundedInteger (double v)
    {
        const double r = std::round (v);
        // Inside the limit, the rounded value goes through int64, so 12.6 gives "13" with no
        // decimal point.
        return std::abs (r) < exactIntegerLimit ? juce::String ((juce::int64) r) : fixedDecimals (r, 0);
    }
}

juce::String ValueText::format (velk::params::Unit unit, double v)
{
    using velk::params::Unit;
    switch (unit)
    {
        case Unit::hertz:
            // The test is on the unrounded value: 999.4 gives "999 Hz" and 999.6 gives "1000 Hz".
            // 1500 gives "1.50 kHz", and 12345 gives "12.3 kHz".
            if (v < 1000.0)
                return roundedInteger (v) + " Hz";
            return fixedDecimals (v / 1000.0, v < 10000.0 ? 2 : 1) + " kHz";
        case Unit::octaves:  return fixedDecimals (v, 2) + " oct";
        case Unit::decibels: return fixedDecimals (v, 1) + " dB";
        case Unit::percent:  return roundedInteger (v) + "%";
        case Unit::onOff:
        case Unit::choice:   break;
    }
    // On/off and choice units fall through to an empty string, which callers treat as "use the
    // slider's own text".
    return {};
}

juce::String ValueText::format (const juce::String& dialName, double v)
{
    const auto* parameter = velk::params::findByName (dialName);
    return parameter != nullptr ? format (parameter->unit, v) : juce::String();
}

double ValueText::readNumber (const juce::String& text)
{
    // For example, "-3,5 dB" keeps "-3,5", which becomes "-3.5" and reads as -3.5.
    return text.retainCharacters ("0123456789.,-").replaceCharacter (',', '.').getDoubleValue();
}

double ValueText::parseFrequency (const juce::String& text)
{
    auto t = text.trim().toLowerCase();
    // The "khz" test comes before the cut so that the scale is known. "2.5 kHz" gives 2500 and
    // "440hz" gives 440, while "3k" gives 3 because it lacks "khz" and readNumber drops the 'k'.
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
    // The cut is case-sensitive, but "-6 db" still reads as -6 because readNumber drops the
    // letters.
    return readNumber (text.upToFirstOccurrenceOf ("dB", false, false).trim());
}

double ValueText::parsePercent (const juce::String& text)
{
    return readNumber (text.upToFirstOccurrenceOf ("%", false, false).trim());
}

std::function<double (const juce::String&)> ValueText::parserFor (velk::params::Unit unit)
{
    using velk::params::Unit;
    switch (unit)
    {
        case Unit::hertz:    return parseFrequency;
        case Unit::octaves:  return parseWidth;
        case Unit::decibels: return parseDecibels;
        case Unit::percent:  return parsePercent;
        case Unit::onOff:
        case Unit::choice:   break;
    }
    return {};
}

std::function<double (const juce::String&)> ValueText::parserFor (const juce::String& dialName)
{
    const auto* parameter = velk::params::findByName (dialName);
    // A name missing from the table yields an empty function, so the slider keeps its default text
    // parsing.
    return parameter != nullptr ? parserFor (parameter->unit) : nullptr;
}

} // namespace velk::gui
