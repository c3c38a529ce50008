/*
 * Converts the typed --set strings into plain parameter values, checked against the processor's
 * parameter tree, and formats those values for listings. Each parameter is handled by its kind:
 * on/off parameters, choice parameters (by name or index), and ranged numbers with inclusive
 * bounds. resolveSettings checks every setting and throws UsageError at the first bad one.
 * applySettings only sets values that were already resolved, so running resolve first keeps a bad
 * value from leaving the processor half set. currentValueText and printParameterList turn
 * normalised parameter values back into the same plain text that the user types.
 */
#include "ParameterSettings.h"

#include "Errors.h"
#include "PluginProcessor.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <ostream>

namespace velk::render
{
    namespace
    {
        juce::RangedAudioParameter& getParameter (VelkExciterAudioProcessor& processor, const juce::String& id)
        {
            auto* param = processor.parameters.getParameter (id);
            // The error lists every valid ID, so a typo can be corrected from the message alone.
            if (param == nullptr)
                throw UsageError ("unknown parameter '" + id.toStdString() + "'; valid IDs: "
                                  + VelkExciterAudioProcessor::parameterIds().joinIntoString (", ").toStdString());
            return *param;
        }

        // from_chars rejects a leading '+', so one '+' is stripped first. from_chars accepts "inf"
        // and "nan", which the isfinite test rejects. For example, "3e3" gives 3000, and "30Hz"
        // fails because not all of it is used.
        bool parseNumber (const std::string& text, double& value)
        {
            std::string_view digits (text);
            if (! digits.empty() && digits.front() == '+')
                digits.remove_prefix (1);
            const auto [end, ec] = std::from_chars (digits.data(), digits.data() + digits.size(), value);
            return ! digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && std::isfinite (value);
        }

        std::string describeValues (juce::RangedAudioParameter& param)
        {
            if (dynamic_cast<juce::AudioParameterBool*> (&param) != nullptr)
                return "on/off, true/false or 1/0";

            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param))
                return choice->choices.joinIntoString (", ").toStdString() + " or an index 0 to "
                       + std::to_string (choice->choices.size() - 1);

            const auto& range = param.getNormalisableRange();
            return formatNumber (range.start) + " to " + formatNumber (range.end);
        }

        std::string plainValueText (juce::RangedAudioParameter& param, float plain)
        {
            if (dynamic_cast<juce::AudioParameterBool*> (&param) != nullptr)
                return plain >= 0.5f ? "on" : "off";

            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param))
                return choice->choices[juce::jlimit (0, choice->choices.size() - 1, (int) std::lround (plain))].toStdString();

            return formatNumber (plain);
        }

        float resolveValue (juce::RangedAudioParameter& param, const std::string& id, const std::string& text)
        {
            const auto fail = [&] (const std::string& why) -> UsageError
            {
                return UsageError ("bad value '" + text + "' for " + id + ": " + why);
            };

            if (dynamic_cast<juce::AudioParameterBool*> (&param) != nullptr)
            {
                const auto t = juce::String (text).toLowerCase();
                // Case does not matter, so "ON" and "True" are accepted.
                if (t == "1" || t == "on" || t == "true")
                    return 1.0f;
                if (t == "0" || t == "off" || t == "false")
                    return 0.0f;
                throw fail ("expected " + describeValues (param));
            }

            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param))
            {
                // Names are tried before indexes and ignore case. So "8X" matches the entry "8x",
                // and a choice whose name is a number is found by name first.
                for (int i = 0; i < choice->choices.size(); ++i)
                    if (choice->choices[i].equalsIgnoreCase (juce::String (text)))
                        return (float) i;

                int index = -1;
                // The whole text must be a non-negative index below the list size. "+1", " 1" and
                // "4" (in a four-entry list) all fail.
                const auto [end, ec] = std::from_chars (text.data(), text.data() + text.size(), index);
                if (ec == std::errc() && end == text.data() + text.size() && index >= 0 && index < choice->choices.size())
                    return (float) index;

                throw fail ("expected " + describeValues (param));
            }

            double value = 0.0;
            if (! parseNumber (text, value))
                throw fail ("not a number (range " + describeValues (param) + ")");

            const auto& range = param.getNormalisableRange();
            // Both ends of the range are allowed. The value is returned in the parameter's own
            // units, not normalised to 0..1.
            if (value < (double) range.start || value > (double) range.end)
                throw fail ("outside the range " + describeValues (param));

            return (float) value;
        }
    }

    // %.6g keeps at most six significant digits. 3000 prints as "3000", 0.25 as "0.25", and
    // 1234567 as "1.23457e+06".
    std::string formatNumber (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.6g", value);
        return text;
    }

    std::vector<ResolvedSetting> resolveSettings (VelkExciterAudioProcessor& processor,
                                                  const std::vector<ParameterSetting>& settings)
    {
        std::vector<ResolvedSetting> resolved;
        for (const auto& s : settings)
        {
            auto& param = getParameter (processor, s.id);
            // The first unknown ID or bad value throws UsageError, and the remaining settings are
            // not checked. A repeated ID appears once for each time it was typed.
            resolved.push_back ({ juce::String (s.id), resolveValue (param, s.id, s.value) });
        }
        return resolved;
    }

    void applySettings (VelkExciterAudioProcessor& processor, const std::vector<ResolvedSetting>& settings)
    {
        for (const auto& s : settings)
            processor.setParamValue (s.id, s.plainValue);
    }

    std::string currentValueText (VelkExciterAudioProcessor& processor, const juce::String& id)
    {
        auto& param = getParameter (processor, id);
        // getValue is normalised to 0..1. convertFrom0to1 maps it back to the plain value, which
        // is then printed as the user would type it.
        return plainValueText (param, param.convertFrom0to1 (param.getValue()));
    }

    void printParameterList (VelkExciterAudioProcessor& processor, std::ostream& out)
    {
        // The columns are fixed widths of 14, 14 and 36 characters. A longer entry pushes the rest
        // of its row to the right.
        out << std::left << std::setw (14) << "ID" << std::setw (14) << "name" << std::setw (36) << "values"
            << "default\n";

        for (const auto& id : VelkExciterAudioProcessor::parameterIds())
        {
            auto& param = getParameter (processor, id);
            // Parameter names longer than 64 characters are cut to 64 by getName.
            out << std::setw (14) << id.toStdString() << std::setw (14) << param.getName (64).toStdString()
                << std::setw (36) << describeValues (param)
                << plainValueText (param, param.convertFrom0to1 (param.getDefaultValue())) << '\n';
        }
    }
}
