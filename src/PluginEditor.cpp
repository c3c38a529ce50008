/*
 * Sizes and lays out the plug-in window. The constructor and each GUI scale choice call
 * applyWindowSizing, which gets the work area from workAreaProvider or from the displays and turns
 * it into a default size and resize limits through the pure computeSizing. It then sets the bounds
 * to the size remembered in the processor, clamped to those limits, or else to the default.
 * resized splits the window into a menu bar strip over the main panel. Unless applyWindowSizing is
 * running or the window is below its minimum, resized also writes the new size back to the
 * processor.
 */
#include "PluginEditor.h"

#include "gui/Rounding.h"

using velk::roundHalfAway;

VelkExciterAudioProcessorEditor::VelkExciterAudioProcessorEditor (VelkExciterAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), sizing (p.appInfo), mainPanel (p),
      menuBar (p.appInfo, &p, [this] (MenuBar::GuiScalePreset preset) { chooseGuiScalePreset (preset); })
{
    setResizable (true, true);
    // The editor starts from whatever scale preset the menu bar already holds.
    currentGuiScalePreset = menuBar.currentGuiScalePreset;

    addAndMakeVisible (mainPanel);
    addAndMakeVisible (menuBar);

    // Runs after both children are added, so the resized call that setBounds may trigger lays them
    // out.
    applyWindowSizing();
}

VelkExciterAudioProcessorEditor::~VelkExciterAudioProcessorEditor()
{
    // After this the menu bar can no longer call back into this editor while the members are torn
    // down.
    menuBar.onGuiScalePresetChanged = nullptr;
}

void VelkExciterAudioProcessorEditor::chooseGuiScalePreset (int preset)
{
    currentGuiScalePreset = menuBar.currentGuiScalePreset = preset;
    // Clearing the flag makes applyWindowSizing use the new preset's computed size rather than
    // clamp the remembered one, and then store that size as remembered.
    processor.savedWindowSizeSet = false;
    applyWindowSizing();
    // Called directly because setBounds skips resized when the size comes out unchanged.
    resized();
    repaint();
}

void VelkExciterAudioProcessorEditor::paint (juce::Graphics&) {}

void VelkExciterAudioProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    // The menu height follows the window height; with a fraction of 0.05, a 772-pixel window gets
    // round(38.6) = 39.
    const int menuHeight = roundHalfAway ((float) h * sizing.menuBarHeightFraction);
    menuBar.setBounds (0, 0, w, menuHeight);
    mainPanel.setBounds (0, menuHeight, w, h - menuHeight);

    // Floored at 0.1, as in computeSizing, so a zero or negative aspect ratio cannot divide by
    // zero below.
    const double a = std::max ((double) sizing.aspectRatio, 0.1);
    // The minimum height is derived from the minimum width; a minimum width of 800 at an aspect of
    // 1.6 gives 500.
    const bool tooSmall = w < juce::roundToInt (sizing.minimumWidth)
                       || h < std::max (1, roundHalfAway (sizing.minimumWidth / a));
    // Sizes set by applyWindowSizing are recorded by that method itself, and windows squeezed
    // under the minimum are not remembered.
    if (! isApplyingWindowSizing && ! tooSmall)
    {
        processor.savedWindowWidth = (float) w;
        processor.savedWindowHeight = (float) h;
        processor.savedWindowSizeSet = true;
    }
}

juce::Rectangle<int> VelkExciterAudioProcessorEditor::findWorkArea() const
{
    // A provider, if set, wins; otherwise the display holding the window, then the primary
    // display, then the bounds of all displays.
    if (workAreaProvider)
        return workAreaProvider();

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForRect (getScreenBounds()))
        return display->userArea;
    if (const auto* primary = displays.getPrimaryDisplay())
        return primary->userArea;
    return displays.getTotalBounds (true);
}

VelkExciterAudioProcessorEditor::Sizing VelkExciterAudioProcessorEditor::computeSizing (const AppInfo& info,
                                                                                       juce::Rectangle<int> workArea,
                                                                                       int preset)
{
    // Floored at 1 so an empty work area cannot give a zero size or a zero divisor.
    const int userW = std::max (1, workArea.getWidth()), userH = std::max (1, workArea.getHeight());
    const double f = juce::jlimit (0.1, 1.0, (double) info.defaultHeightFraction);
    const double a = std::max ((double) info.aspectRatio, 0.1);

    // Worked through with a 1920x1000 work area, fraction 0.7, aspect 1.6, limits 800..3000, scale
    // 1.5: h0 = 700 and w0 = 1120.
    const int h0 = std::max (1, roundHalfAway (userH * f));
    const int w0 = std::max (1, roundHalfAway (h0 * a));

    // maxW = min(1920, 3000) = 1920, and minW is kept no larger than maxW so every jlimit below
    // has ordered bounds.
    const int maxW = std::max (1, std::min (userW, roundHalfAway (info.maximumWidth)));
    const int minW = std::max (1, std::min (maxW, roundHalfAway (info.minimumWidth)));

    int baseW = juce::jlimit (minW, maxW, w0);
    int baseH = std::max (1, roundHalfAway (baseW / a));
    // If the clamped width implies a height taller than the work area, the size is fitted to the
    // height instead.
    if (baseH > userH)
    {
        baseH = userH;
        baseW = std::max (1, std::min (userW, roundHalfAway (userH * a)));
    }

    const double s = MenuBar::guiScaleFactor (preset);
    // Here sw = 1680 and sh = 1050; the width is clamped to the limits but the height is not.
    const int sw = juce::jlimit (minW, maxW, std::max (1, roundHalfAway (baseW * s)));
    const int sh = std::max (1, roundHalfAway (baseH * s));

    // k never enlarges: min(1000/1050, 1920/1680, 1) = 0.952 gives fw = 1600 and fh = 1000, which
    // fits exactly.
    const double k = std::min ({ (double) userH / sh, (double) maxW / sw, 1.0 });
    int fw = juce::jlimit (minW, maxW, std::max (1, roundHalfAway (sw * k)));
    int fh = std::max (1, roundHalfAway (fw / a));
    if (fh > userH)
    {
        fh = userH;
        fw = std::max (1, std::min (maxW, roundHalfAway (userH * a)));
    }

    const int minH = std::max (1, roundHalfAway (minW / a));
    // The height limits follow from the width limits through the aspect ratio, and maxH is kept at
    // least minH.
    const int maxH = std::max (minH, roundHalfAway (maxW / a));
    return { fw, fh, minW, minH, maxW, maxH };
}

void VelkExciterAudioProcessorEditor::applyWindowSizing()
{
    // Any resized call set off by the limit and bounds changes below sees the flag and does not
    // overwrite the remembered size.
    const juce::ScopedValueSetter<bool> applying (isApplyingWindowSizing, true);

    const auto s = computeSizing (sizing, findWorkArea(), currentGuiScalePreset);

    if (! isResizable())
        setResizable (true, true);
    setResizeLimits (s.minW, s.minH, s.maxW, s.maxH);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (std::max ((double) sizing.aspectRatio, 0.1));

    int width = s.width, height = s.height;
    // The remembered width and height are clamped to the current limits each on its own.
    if (processor.savedWindowSizeSet.load())
    {
        width = juce::jlimit (s.minW, s.maxW, juce::roundToInt (processor.savedWindowWidth.load()));
        height = juce::jlimit (s.minH, s.maxH, juce::roundToInt (processor.savedWindowHeight.load()));
    }
    else
    {
        // With nothing remembered, the default becomes the remembered size, so the next editor
        // opens at it.
        processor.savedWindowWidth = (float) width;
        processor.savedWindowHeight = (float) height;
        processor.savedWindowSizeSet = true;
    }

    // Only the size changes; the position is kept.
    setBounds (getX(), getY(), width, height);
}
