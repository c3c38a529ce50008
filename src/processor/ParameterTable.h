#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Everything the plug-in knows about its nine parameters, in one table: ID, name, range,
// default, unit and smoothing. The host layout, the values the chain reads, the mapping
// into the chain's units, the panel's dials and their value texts are all made from it.
namespace velk::params
{

enum class Kind
{
    toggle,
    choice,
    continuous
};

// How a plain value reads, and what the chain makes of it.
enum class Unit
{
    onOff,    // on from 0.5 up
    choice,   // an index into the choice texts
    hertz,    // shown as Hz or kHz; the chain never goes below the range's bottom
    octaves,  // the chain keeps it inside the range
    decibels, // the chain multiplies by the gain
    percent   // the chain takes 0..1
};

struct Info
{
    const char* id;
    const char* name;
    Kind kind;
    Unit unit;
    float minimum, maximum, interval, skew, defaultValue;
    double rampSeconds; // how long the chain glides to a new value
};

// Host order.
enum Index : int
{
    power,
    oversampling,
    frequency,
    width,
    drive,
    amount,
    character,
    mix,
    output,
    count
};

inline constexpr std::array<Info, count> table { {
    { "power",        "Power",        Kind::toggle,     Unit::onOff,    0.0f,   1.0f,     1.0f,   1.0f,  1.0f,    0.02 },
    { "oversampling", "Oversampling", Kind::choice,     Unit::choice,   0.0f,   3.0f,     1.0f,   1.0f,  2.0f,    0.0 },
    { "frequency",    "Frequency",    Kind::continuous, Unit::hertz,    20.0f,  20000.0f, 0.0f,   0.33f, 5000.0f, 0.04 },
    { "width",        "Width",        Kind::continuous, Unit::octaves,  0.25f,  5.0f,     0.001f, 1.0f,  1.5f,    0.04 },
    { "drive",        "Drive",        Kind::continuous, Unit::decibels, 0.0f,   24.0f,    0.01f,  1.0f,  6.0f,    0.03 },
    { "amount",       "Amount",       Kind::continuous, Unit::percent,  0.0f,   100.0f,   0.01f,  1.0f,  25.0f,   0.03 },
    { "character",    "Character",    Kind::continuous, Unit::percent,  0.0f,   100.0f,   0.01f,  1.0f,  35.0f,   0.04 },
    { "mix",          "Mix",          Kind::continuous, Unit::percent,  0.0f,   100.0f,   0.01f,  1.0f,  100.0f,  0.03 },
    { "output",       "Output",       Kind::continuous, Unit::decibels, -12.0f, 12.0f,    0.01f,  1.0f,  0.0f,    0.03 },
} };

inline constexpr std::array<const char*, 4> oversamplingChoiceTexts { "1x", "2x", "4x", "8x" };

// The continuous parameters are the panel's dials, in table order.
inline constexpr Index firstContinuous = frequency;
inline constexpr int numContinuous = count - firstContinuous;

constexpr const Info& info (Index index) noexcept { return table[(size_t) index]; }

// The layout the value tree state is built with: JUCE's own parameter classes, with their
// default texts for hosts and generic editors.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The entry whose display name is `name`, or null.
const Info* findByName (const juce::String& name) noexcept;

// The text after a dial's value in a slider's own text box: " Hz", " oct", " dB", "%".
const char* unitSuffix (Unit unit) noexcept;

// What the chain runs on for a plain value: Hz from the range's bottom up, octaves inside
// the range, decibels as a gain (-100 dB and below giving 0), percent as 0..1, on/off as
// 0 or 1, a choice as its index.
float toChainValue (const Info& parameter, float plainValue) noexcept;

// The oversampling choice 0..3 a plain value stands for.
inline int choiceIndex (float plainValue) noexcept
{
    return juce::jlimit (0, (int) oversamplingChoiceTexts.size() - 1, (int) std::lround (plainValue));
}

// The parameters' atomic plain values, looked up by ID once, so the audio thread reads them
// by index and never searches by name.
class Values
{
public:
    explicit Values (juce::AudioProcessorValueTreeState& state);

    float operator[] (Index index) const noexcept { return raw[(size_t) index]->load (std::memory_order_relaxed); }
    float chainValue (Index index) const noexcept { return toChainValue (info (index), (*this)[index]); }

private:
    std::array<std::atomic<float>*, count> raw {};
};

} // namespace velk::params
