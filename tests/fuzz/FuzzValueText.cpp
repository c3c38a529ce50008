// The value labels: any typed text reads as a number (never NaN; infinite only past what a
// double holds, which the dial's range then clamps), and the display text of any finite
// value reads back as that value to within what the text shows.
//
// Input: the first byte picks the dial (and one name no dial has) and whether the rest
// is typed text or the eight bytes of a double to format.
#include "FuzzCommon.h"
#include "gui/ValueText.h"

#include <cstring>

namespace velk::fuzz
{
namespace
{
    struct Dial { const char* name; double step; };

    // Half of the last digit each dial's text shows.
    constexpr Dial dials[] = {
        { "Frequency", 0.0 }, { "Width", 0.005 }, { "Drive", 0.05 }, { "Output", 0.05 },
        { "Amount", 0.5 }, { "Character", 0.5 }, { "Mix", 0.5 }, { "Bogus", 0.0 },
    };

    double frequencyStep (double v)
    {
        const double a = std::abs (v);
        return a < 1000.0 ? 0.5 : (a < 10000.0 ? 5.0 : 50.0);
    }
}

int valueText (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto& dial = dials[data[0] % std::size (dials)];
    const bool formatNumber = (data[0] / std::size (dials)) % 2 == 1;
    const auto parse = velk::gui::ValueText::parserFor (dial.name);
    ++data;
    --size;

    if (! formatNumber)
    {
        // Typed text reaches the label as a valid string (JUCE's own check lets some
        // malformed UTF-8 through), so each byte is taken as one character.
        juce::String text;
        for (std::size_t i = 0; i < size; ++i)
            text += juce::String::charToString ((juce::juce_wchar) data[i]);
        for (auto reader : { &velk::gui::ValueText::parseFrequency, &velk::gui::ValueText::parseWidth,
                             &velk::gui::ValueText::parseDecibels, &velk::gui::ValueText::parsePercent,
                             &velk::gui::ValueText::readNumber })
        {
            const double v = reader (text);
            VELK_FUZZ_CHECK (! std::isnan (v));
            VELK_FUZZ_CHECK (std::isfinite (v) || text.length() > 308);
        }
        return 0;
    }

    double v = 0.0;
    std::memcpy (&v, data, std::min (size, sizeof v));
    const auto text = velk::gui::ValueText::format (dial.name, v);

    if (parse == nullptr)
    {
        VELK_FUZZ_CHECK (text.isEmpty());
        return 0;
    }
    if (! std::isfinite (v))
        return 0; // only has to survive

    const double back = parse (text);
    VELK_FUZZ_CHECK (std::isfinite (back));
    const double step = dial.step > 0.0 ? dial.step : frequencyStep (v);
    // Beyond 2^53 the double itself has no digits left to show; allow its own spacing.
    const double tolerance = step * 1.0001 + std::abs (v) * 4.0 * std::numeric_limits<double>::epsilon();
    VELK_FUZZ_CHECK (std::abs (back - v) <= tolerance);
    return 0;
}
} // namespace velk::fuzz

VELK_FUZZ_ENTRY (valueText)
