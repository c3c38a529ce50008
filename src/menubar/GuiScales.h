#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The five display sizes: the key stored in the preferences file, the menu text, and the
// factor on the size the window has at 100 %.
namespace velk::gui_scale
{

struct Preset
{
    const char* key;
    const char* menuText;
    float factor;
};

inline constexpr std::array<Preset, 5> presets { { { "50", "50%", 0.5f },
                                                   { "75", "75%", 0.75f },
                                                   { "100", "100%", 1.0f },
                                                   { "125", "125%", 1.25f },
                                                   { "150", "150%", 1.5f } } };

inline constexpr int defaultIndex = 2; // 100 %

// The preset a stored text names, after trimming and lower-casing; -1 when it names none.
inline int indexOf (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    for (size_t i = 0; i < presets.size(); ++i)
        if (t == presets[i].key)
            return (int) i;
    return -1;
}

// The preset an index or a stored text stands for, the default where it stands for none.
inline const Preset& at (int index) noexcept
{
    return presets[(size_t) (juce::isPositiveAndBelow (index, (int) presets.size()) ? index : defaultIndex)];
}

inline int indexOrDefault (const juce::String& text)
{
    const int index = indexOf (text);
    return index < 0 ? defaultIndex : index;
}

} // namespace velk::gui_scale
