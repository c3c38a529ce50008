#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::gui
{

// The band/spectrum graph of the main panel: the band on a log-frequency axis over the
// measured processed spectrum, the harmonics as a red glow, and draggable band body and
// edges that set Frequency and Width, one undo step per drag. It owns no timer: the
// main panel repaints it, and every paint pulls fresh data from the processor.
class BandDisplay : public juce::Component
{
public:
    explicit BandDisplay (VelkExciterAudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    void updateCursor (juce::Point<float> position);

    void drawMeasuredSpectra (juce::Graphics& g, juce::Rectangle<float> plot,
                              const VelkExciterAudioProcessor::SpectrumSnapshot& snapshot,
                              float lowestHz, float highestHz) const;

    int getDragMode() const noexcept { return dragMode; }
    int getDragEdge() const noexcept { return dragEdge; }

private:
    VelkExciterAudioProcessor& processor;
    int dragMode = 0; // 0 none, 1 moving the band, 2 moving an edge
    int dragEdge = 0; // 0 none, 1 lower edge, 2 upper edge
    BandDisplayState dragStartState;
    float grabOffset = 0.0f;
    bool ownsUndoTransaction = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandDisplay)
};

} // namespace velk::gui
