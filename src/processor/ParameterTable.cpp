/*
 * Builds the host layout from table, finds entries by display name, gives each unit's value-box
 * suffix and maps plain values into the chain's units. Values caches each parameter's atomic
 * pointer by table index.
 */
#include "processor/ParameterTable.h"

namespace velk::params
{

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : table)
    {
        // Every parameter's ID carries version 1.
        const juce::ParameterID id { p.id, 1 };
        switch (p.kind)
        {
            case Kind::toggle:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, p.name, p.defaultValue >= 0.5f));
                break;

            case Kind::choice:
            {
                juce::StringArray texts;
                // Choice parameters always take the oversampling texts; the default 2.0 becomes
                // index 2, "4x".
                for (const auto* text : oversamplingChoiceTexts)
                    texts.add (text);
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, p.name, texts, (int) p.defaultValue));
                break;
            }

            case Kind::continuous:
                // Skew as given, not derived from a centre value; symmetric skew off.
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, p.name, juce::NormalisableRange<float> (p.minimum, p.maximum, p.interval, p.skew), p.defaultValue));
                break;
        }
    }
    return layout;
}

const Info* findByName (const juce::String& name) noexcept
{
    // A linear search that returns the first entry whose name matches, or null.
    for (const auto& p : table)
        if (name == p.name)
            return &p;
    return nullptr;
}

const char* unitSuffix (Unit unit) noexcept
{
    switch (unit)
    {
        case Unit::hertz:    return " Hz";
        case Unit::octaves:  return " oct";
        case Unit::decibels: return " dB";
        case Unit::percent:  return "%";
        case Unit::onOff:
        case Unit::choice:   break;
    }
    return "";
}

float toChainValue (const Info& p, float v) noexcept
{
    switch (p.unit)
    {
        case Unit::onOff:    return v >= 0.5f ? 1.0f : 0.0f;
        case Unit::choice:   return (float) choiceIndex (v);
        // Hertz is only floored: 10 becomes 20, while a value above the top passes unchanged.
        case Unit::hertz:    return std::max (v, p.minimum);
        case Unit::octaves:  return juce::jlimit (p.minimum, p.maximum, v);
        // For example, Output at -6 dB gives a gain of about 0.501.
        case Unit::decibels: return juce::Decibels::decibelsToGain (v);
        case Unit::percent:  return juce::jlimit (0.0f, 1.0f, v / 100.0f);
    }
    return v;
}

Values::Values (juce::AudioProcessorValueTreeState& state)
{
    for (size_t i = 0; i < table.size(); ++i)
    {
        // An ID the state lacks leaves a null pointer, which only the debug assertion catches.
        raw[i] = state.getRawParameterValue (table[i].id);
        jassert (raw[i] != nullptr);
    }
}

} // namespace velk::params
