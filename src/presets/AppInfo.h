#pragma once

#include <juce_core/juce_core.h>

// The product's identity and the editor's fixed sizing constants, copied wherever needed.
struct AppInfo
{
    juce::String productName { "Velk Vevudov" };
    juce::String version { "1.1.0" };
    juce::String makerFolderName { "OdrinAudio" };

    float defaultHeightFraction = 0.66f;
    float aspectRatio = 1.61f;
    float menuBarHeightFraction = 0.10f;
    float minimumWidth = 500.0f;
    float maximumWidth = 1780.0f;
};
