#pragma once

#include "PluginProcessor.h"
#include "gui/VelkExciterGUI.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in window: a strip reserved for the menu bar above the main panel.
class VelkExciterAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VelkExciterAudioProcessorEditor (VelkExciterAudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

    VelkExciterGUI& getMainPanel() { return mainPanel; }

    // The size of a 100 % window on a 1920 x 1055 work area.
    static constexpr int defaultWidth = 1121;
    static constexpr int defaultHeight = 696;

private:
    VelkExciterAudioProcessor& processor;
    const AppInfo sizing;
    VelkExciterGUI mainPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkExciterAudioProcessorEditor)
};
