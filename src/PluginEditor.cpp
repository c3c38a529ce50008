#include "PluginEditor.h"

VelkExciterAudioProcessorEditor::VelkExciterAudioProcessorEditor (VelkExciterAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), sizing (p.appInfo), mainPanel (p)
{
    addAndMakeVisible (mainPanel);
    setResizable (true, true);
    setResizeLimits ((int) sizing.minimumWidth, juce::roundToInt (sizing.minimumWidth / sizing.aspectRatio),
                     (int) sizing.maximumWidth, juce::roundToInt (sizing.maximumWidth / sizing.aspectRatio));
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (sizing.aspectRatio);
    setSize (defaultWidth, defaultHeight);
}

void VelkExciterAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF080D12));
}

void VelkExciterAudioProcessorEditor::resized()
{
    auto bounds = getLocalBounds();
    bounds.removeFromTop (juce::roundToInt (sizing.menuBarHeightFraction * (float) getHeight()));
    mainPanel.setBounds (bounds);
}
