#pragma once

#include "PluginProcessor.h"
#include "gui/VelkExciterGUI.h"
#include "menubar/MenuBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in window: the menu bar over the main panel, at a fixed aspect ratio. Its size
// is remembered in the processor (and so in the project) whenever the user or the host
// resizes it; a new window without a remembered size takes the default display size.
class VelkExciterAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VelkExciterAudioProcessorEditor (VelkExciterAudioProcessor& processor);
    ~VelkExciterAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void applyWindowSizing();

    VelkExciterGUI& getMainPanel() { return mainPanel; }
    MenuBar& getMenuBar() { return menuBar; }
    int getCurrentGuiScalePreset() const noexcept { return currentGuiScalePreset; }

    struct Sizing
    {
        int width, height;             // the size to use when nothing is remembered
        int minW, minH, maxW, maxH;    // resize limits
    };

    // The window-size rules for a work area, pure so they can be checked for any display.
    static Sizing computeSizing (const AppInfo& sizing, juce::Rectangle<int> workArea, int guiScalePreset);

    // Where the window's size comes from: the work area of the display it is on. The
    // tests replace it to try other displays.
    std::function<juce::Rectangle<int> ()> workAreaProvider;

private:
    juce::Rectangle<int> findWorkArea() const;
    void chooseGuiScalePreset (int preset);

    // The same object as the base class's processor, with its own type.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field")
    VelkExciterAudioProcessor& processor;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    VelkExciterAudioProcessor::ScopedAnalysis analysis { processor };
    const AppInfo sizing;
    VelkExciterGUI mainPanel;
    MenuBar menuBar;
    bool isApplyingWindowSizing = false;
    int currentGuiScalePreset = MenuBar::scale100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkExciterAudioProcessorEditor)
};
