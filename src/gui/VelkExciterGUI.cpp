/*
 * Builds and runs the main panel. The constructor ties each dial to its parameter through an
 * attachment, places a value label under it and sends the oversampling buttons to
 * selectOversampling. A timer then polls the processor each tick and pushes power, the
 * oversampling choice and values into the controls. resized lays everything out as fractions of
 * the panel size. paint draws a background image, which renderBackground rebuilds only when the
 * size, pixel scale or power changes. Every user edit sits between beginUndoTransaction and
 * commitUndoTransactionIfNeeded.
 */
#include "gui/VelkExciterGUI.h"

#include "gui/CachedImages.h"
#include "gui/Rounding.h"
#include "gui/ValueText.h"

#include <cmath>

namespace
{
    // The dials are the continuous parameters, in the parameter table's order.
    const velk::params::Info& dialParameter (int column)
    {
        // Column 0 maps to firstContinuous, so the dials follow the continuous parameters in order
        // as long as those indices are contiguous.
        return velk::params::info ((velk::params::Index) (velk::params::firstContinuous + column));
    }

    // Switched off, the captions fade almost out with the values under them.
    juce::Colour captionColour (bool powered) { return juce::Colour (powered ? 0xBEF2F8FC : 0x28F2F8FC); }
}

using velk::roundHalfAway;

VelkExciterGUI::VelkExciterGUI (VelkExciterAudioProcessor& p)
    : processor (p), bandDisplay (p), powerButton (p)
{
    // The background fills every pixel, so nothing behind the panel needs painting.
    setOpaque (true);

    for (auto& dial : dials)
    {
        dial.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // The look and feel set here is cleared again in the destructor.
        dial.setLookAndFeel (&dialLookAndFeel);
        dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        dial.setPopupDisplayEnabled (false, false, this, 2000);
        dial.setScrollWheelEnabled (false);
        // A whole drag is one undo step: the transaction opens on drag start and is committed on
        // drag end.
        dial.onDragStart = [this] { processor.beginUndoTransaction ("Edit Velk"); };
        dial.onDragEnd = [this] { processor.commitUndoTransactionIfNeeded(); };
        addAndMakeVisible (dial);
    }

    for (int i = 0; i < numDials; ++i)
    {
        dials[(size_t) i].setName (dialParameter (i).name);
        dials[(size_t) i].setTextValueSuffix (velk::params::unitSuffix (dialParameter (i).unit));
    }

    for (int i = 0; i < numDials; ++i)
    {
        valueLabels[(size_t) i] = std::make_unique<SliderValueLabel> (processor, dials[(size_t) i]);
        addAndMakeVisible (*valueLabels[(size_t) i]);
        // Any dial's change refreshes every label, not only its own.
        dials[(size_t) i].onValueChange = [this] { refreshValueLabels(); };
    }

    bandDisplay.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (bandDisplay);
    addAndMakeVisible (powerButton);
    // The attachment keeps the power button and paramPower in step in both directions.
    powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameters, VelkExciterAudioProcessor::paramPower, powerButton);

    for (int i = 0; i < numOversamplingChoices; ++i)
    {
        auto& button = oversamplingButtons[(size_t) i];
        button.setButtonText (velk::params::oversamplingChoiceTexts[(size_t) i]);
        // A click does not toggle the button; the lit segment comes only from the parameter
        // through updateOversamplingButtons.
        button.setClickingTogglesState (false);
        button.setWantsKeyboardFocus (false); // mouse only, like the power button
        button.setMouseClickGrabsKeyboardFocus (false);
        button.setLookAndFeel (&segmentLookAndFeel);
        button.onClick = [this, i] { selectOversampling (i); };
        addAndMakeVisible (button);
    }

    // Each attachment also gives its slider the parameter's range and current value.
    for (int i = 0; i < numDials; ++i)
        sliderAttachments[(size_t) i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.parameters, dialParameter (i).id, dials[(size_t) i]);

    // After the attachments: they install their own text functions on the sliders.
    for (int i = 0; i < numDials; ++i)
        dials[(size_t) i].valueFromTextFunction = velk::gui::ValueText::parserFor (dialParameter (i).unit);

    // These sync the controls before the first tick, so the panel does not show default state for
    // the first 33 ms.
    updateSliderPowerState();
    refreshValueLabels();
    updateOversamplingButtons();
    bandDisplay.refresh();
    startTimer (timerIntervalMs);
}

VelkExciterGUI::~VelkExciterGUI()
{
    // The timer stops first so that no callback touches controls while they are torn down.
    stopTimer();
    for (auto& dial : dials)
        dial.setLookAndFeel (nullptr);
    for (auto& button : oversamplingButtons)
        button.setLookAndFeel (nullptr);
    // The attachments are released while the sliders and button they hold still exist.
    powerAttachment.reset();
    for (auto& attachment : sliderAttachments)
        attachment.reset();
}

void VelkExciterGUI::selectOversampling (int choice)
{
    processor.beginUndoTransaction ("Change Oversampling");
    // The value is the choice index: the third button sets 2.
    processor.setParamValue (VelkExciterAudioProcessor::paramOversampling, (float) choice);
    processor.commitUndoTransactionIfNeeded();
}

// Each step repaints only what it changes: a button whose look changed, a label whose
// text changed, the parts of the display that moved. The power button follows its
// parameter through its attachment, which repaints it when the state flips.
void VelkExciterGUI::timerCallback()
{
    updateOversamplingButtons();
    updateSliderPowerState();
    refreshValueLabels();
    bandDisplay.refresh();
}

void VelkExciterGUI::updateOversamplingButtons()
{
    const int index = processor.getOversamplingChoice();
    const bool powered = processor.getPowerState();

    for (int i = 0; i < numOversamplingChoices; ++i)
    {
        auto& button = oversamplingButtons[(size_t) i];
        // set returns true only on a change, so a power flip repaints the button but an ordinary
        // tick does not.
        if (button.getProperties().set (velk::gui::poweredProperty, powered)) // true when it changed
            button.repaint();
        button.setToggleState (i == index, juce::dontSendNotification); // repaints when it flips
    }
}

void VelkExciterGUI::updateSliderPowerState()
{
    const bool powered = processor.getPowerState();
    // On the first call the property is absent, so this runs even though lastPowerState starts at
    // true; after that it runs only on a flip.
    if (dials[0].getProperties().contains (velk::gui::poweredProperty) && powered == lastPowerState)
        return;

    lastPowerState = powered;
    for (auto& dial : dials)
    {
        dial.getProperties().set (velk::gui::poweredProperty, powered);
        dial.repaint();
    }

    for (auto& label : valueLabels)
    {
        // When the plugin is off, the labels cannot be edited and their text takes the hidden
        // colour.
        label->setEditable (powered, powered, false);
        label->setColour (juce::Label::textColourId, powered ? SliderValueLabel::textColour : SliderValueLabel::hiddenTextColour);
        label->repaint();
    }

    // The whole panel is repainted because the captions in the cached background depend on power;
    // paint then sees a new key and renders the image again.
    repaint();
}

void VelkExciterGUI::refreshValueLabels()
{
    for (auto& label : valueLabels)
        if (! label->isBeingEdited())
            label->setText (label->formattedSliderText(), juce::dontSendNotification);
}

juce::Colour VelkExciterGUI::getCaptionColour() const
{
    return captionColour (processor.getPowerState());
}

void VelkExciterGUI::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();

    // The content spans 92% of the width, with 4% margins on each side.
    const juce::Rectangle<float> outer (0.04f * w, 0.0f, 0.92f * w, h);
    const auto inner = outer.reduced (0.02f * outer.getWidth(), 0.04f * h);

    titleArea = { outer.getX(), inner.getY(), outer.getWidth(), 0.12f * inner.getHeight() };

    // The power button is square, with both sides 5% of the width.
    powerButton.setBounds (juce::roundToInt (0.88f * w), juce::roundToInt (0.05f * h),
                           juce::roundToInt (0.05f * w), juce::roundToInt (0.05f * w));

    {
        const float stripX = 0.6f * w, stripW = 0.25f * w;
        const float gap = 0.025f * stripW;
        // For four buttons and three gaps: with stripW = 200 the gap is 5 and each button is (200
        // - 15) / 4 = 46.25 wide.
        const float buttonW = (stripW - 3.0f * gap) / 4.0f;
        const int top = juce::roundToInt (0.21f * h), height = juce::roundToInt (0.04f * h);
        for (int i = 0; i < numOversamplingChoices; ++i)
            oversamplingButtons[(size_t) i].setBounds (juce::roundToInt (stripX + (float) i * (buttonW + gap)), top,
                                                       juce::roundToInt (buttonW), height);
    }

    // The body starts under the title row, which takes 12% of the inner height; the display takes
    // 52% of the body.
    const float bodyY = inner.getY() + 0.12f * inner.getHeight();
    const float bodyH = 0.88f * inner.getHeight();
    const float displayH = 0.52f * bodyH;
    {
        const auto display = juce::Rectangle<float> (outer.getX(), bodyY, outer.getWidth(), displayH)
                                 .reduced (0.008f * outer.getWidth(), 0.006f * displayH);
        bandDisplay.setBounds (juce::roundToInt (display.getX()), juce::roundToInt (display.getY()),
                               juce::roundToInt (display.getWidth()), juce::roundToInt (display.getHeight()));
    }

    // r1 is the part of the body below the display; y2 and y3 mark the rows inside it, and the
    // dial row is placed from y3.
    const float r1 = bodyH - displayH;
    const float y2 = bodyY + displayH + 0.028f * r1;
    const float r2 = 0.972f * r1;
    const float rowH = 0.51f * r2;
    const float r3 = r2 - rowH;
    const float y3 = y2 + rowH + 0.035f * r3;

    const float cw = outer.getWidth() / (float) numDials;
    const int dialY = roundHalfAway (0.85f * y3);
    for (int i = 0; i < numDials; ++i)
    {
        const float x = outer.getX() + (float) i * cw;
        // Each dial is a cw by cw square. Its label spans the middle 74% of the column (13% on
        // each side) and is 0.2 cw tall from 0.8 cw down, so it covers the dial's bottom fifth.
        dials[(size_t) i].setBounds (roundHalfAway (x), dialY, roundHalfAway (cw), roundHalfAway (cw));
        valueLabels[(size_t) i]->setBounds (roundHalfAway (x + 0.13f * cw), roundHalfAway (0.85f * y3 + 0.8f * cw),
                                            roundHalfAway (0.74f * cw), roundHalfAway (0.2f * cw));
    }
}

void VelkExciterGUI::paint (juce::Graphics& g)
{
    const float pixelScale = velk::gui::cached::pixelScaleOf (g);
    const BackgroundKey key { getWidth(), getHeight(), pixelScale, processor.getPowerState() };
    // The image is rebuilt on the first paint and whenever the size, pixel scale or power differs
    // from the last render.
    if (! background.isValid() || ! (key == backgroundKey))
    {
        renderBackground (key);
        backgroundKey = key;
    }
    velk::gui::cached::draw (g, background, pixelScale);
}

void VelkExciterGUI::renderBackground (const BackgroundKey& key)
{
    // The image is RGB because the panel is opaque, and it is sized for the physical pixel scale;
    // storing that scale in the key makes a move to a display with a different scale render it
    // again.
    background = velk::gui::cached::blankImage (juce::Image::RGB, key.width, key.height, key.pixelScale);
    juce::Graphics g (background);
    velk::gui::cached::scaleToComponent (g, key.pixelScale);

    const float w = (float) key.width, h = (float) key.height;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF080D12), 0.0f, 0.0f, juce::Colour (0xFF03070B), 0.5f * w, h, false));
    g.fillAll();

    const juce::Rectangle<float> panel (0.02f * w, 0.03f * h, std::max (0.0f, 0.96f * w), std::max (0.0f, 0.94f * h));
    const float radius = 0.03f * panel.getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF111821), panel.getTopLeft(),
                                             juce::Colour (0xFF0A0F15), panel.getBottomRight(), false));
    g.fillRoundedRectangle (panel, radius);
    // This second fill lays a vertical sheen over the panel's diagonal gradient.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x21FFFFFF), panel.getCentreX(), panel.getY(),
                                             juce::Colour (0x05FFFFFF), panel.getCentreX(), panel.getBottom(), false));
    g.fillRoundedRectangle (panel, radius);
    g.setColour (juce::Colour (0x1EFFFFFF));
    g.drawRoundedRectangle (panel, radius, 1.2f);

    g.setColour (juce::Colour (0xB4F2F8FC));
    g.setFont (juce::Font (juce::FontOptions (0.6f * titleArea.getHeight(), juce::Font::bold)));
    // The title uses titleArea and the frame uses bandDisplay's bounds, both set in resized, so
    // the layout must run before the first render.
    g.drawText ("Velk Vevudov", juce::Rectangle<float> (0.1f * w, titleArea.getY(), titleArea.getWidth(), titleArea.getHeight()),
                juce::Justification::centredLeft, false);

    const auto frame = bandDisplay.getBounds().toFloat().expanded (0.001f * w, 0.002f * h);
    const float frameRadius = 0.06f * frame.getHeight();
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRoundedRectangle (frame, frameRadius);
    g.setColour (juce::Colour (0x0EFFFFFF));
    g.drawRoundedRectangle (frame, frameRadius, 1.0f);

    const auto& first = dials[0];
    // The captions sit in a band R tall above the dial row, where R is 15% of the dial height: 80
    // px dials give a 12 px band with 10.8 px bold text. Every caption uses the first dial's Y and
    // width because the row shares them.
    const float R = 0.15f * (float) first.getHeight();
    g.setColour (captionColour (key.powered));
    g.setFont (juce::Font (juce::FontOptions (0.9f * R, juce::Font::bold)));
    for (const auto& dial : dials)
        g.drawText (dial.getName(), juce::Rectangle<int> (dial.getX(), (int) ((float) first.getY() - R), first.getWidth(), (int) R),
                    juce::Justification::centred, false);
}
