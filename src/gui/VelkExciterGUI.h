#pragma once

#include "PluginProcessor.h"
#include "gui/BandDisplay.h"
#include "gui/DialLookAndFeel.h"
#include "gui/PowerButton.h"
#include "gui/SegmentButtonLookAndFeel.h"
#include "gui/SliderValueLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The main panel: title, band display, seven dials with captions and value labels, the
// power button and the oversampling buttons. It follows the processor on a 33 ms timer,
// repainting only what changed, and wraps every edit in an undo transaction. Its own
// drawing (background, title, display frame, captions) changes only with the size and
// the power, so it is kept in an image.
class VelkExciterGUI : public juce::Component, private juce::Timer
{
public:
    using BandDisplay = velk::gui::BandDisplay;
    using SliderValueLabel = velk::gui::SliderValueLabel;
    using PowerButton = velk::gui::PowerButton;
    using SegmentButtonLookAndFeel = velk::gui::SegmentButtonLookAndFeel;

    static constexpr int numDials = velk::params::numContinuous;
    static constexpr int numOversamplingChoices = (int) velk::params::oversamplingChoiceTexts.size();
    static constexpr int timerIntervalMs = 33;

    explicit VelkExciterGUI (VelkExciterAudioProcessor& processor);
    ~VelkExciterGUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void updateOversamplingButtons();
    void updateSliderPowerState();
    void refreshValueLabels();

    // For the editor's tests and the snapshot tool.
    juce::Slider& getDial (int column) { return dials[(size_t) column]; }
    SliderValueLabel& getValueLabel (int column) { return *valueLabels[(size_t) column]; }
    juce::TextButton& getOversamplingButton (int index) { return oversamplingButtons[(size_t) index]; }
    PowerButton& getPowerButton() { return powerButton; }
    BandDisplay& getBandDisplay() { return bandDisplay; }
    juce::Colour getCaptionColour() const;
    void runTimerTickForTesting() { timerCallback(); }

private:
    struct BackgroundKey
    {
        int width = 0, height = 0;
        float pixelScale = 0.0f;
        bool powered = false;

        bool operator== (const BackgroundKey& o) const noexcept
        {
            return width == o.width && height == o.height && juce::exactlyEqual (pixelScale, o.pixelScale) && powered == o.powered;
        }
    };

    void timerCallback() override;
    void selectOversampling (int choice);
    void renderBackground (const BackgroundKey& key);

    VelkExciterAudioProcessor& processor;
    DialLookAndFeel dialLookAndFeel;
    SegmentButtonLookAndFeel segmentLookAndFeel;
    BandDisplay bandDisplay;
    PowerButton powerButton;
    std::array<juce::Slider, numDials> dials;
    std::array<juce::TextButton, numOversamplingChoices> oversamplingButtons;
    std::array<std::unique_ptr<SliderValueLabel>, numDials> valueLabels;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numDials> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;
    juce::Rectangle<float> titleArea;
    bool lastPowerState = true;
    juce::Image background;
    BackgroundKey backgroundKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkExciterGUI)
};
