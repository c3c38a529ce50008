/*
 * Tests the main panel built on a PanelFixture processor. It covers dial layout at several sizes,
 * power-off dimming, the oversampling buttons, undo grouping for mouse gestures, and the timer
 * that carries parameter values and analyser measurements into the display. Parameters are changed
 * on the processor as a host would, then the panel is moved on with runTimerTickForTesting, so
 * each check sees the state after exactly one tick. measureOnce and play feed audio through
 * processBlock, so the analysers publish measurements at known points.
 */
#include "GuiHelpers.h"
#include "PanelFixture.h"
#include "PrepareLikeHost.h"
#include "RecordingWindow.h"
#include "gui/DialLookAndFeel.h"
#include "gui/VelkExciterGUI.h"

class MainPanel : public PanelFixture
{
protected:
    static bool powered (juce::Component& c) { return velk::gui::isPowered (c); }

    // Audio until the analysers have published exactly one more measurement: they measure
    // every 2048 samples once the first 8192 are in.
    void measureOnce()
    {
        // The first call prepares at 48 kHz with 512-sample blocks and plays 8192 - 2048 = 6144
        // samples, so the 2048 after it complete the first 8192. Each later call adds just one
        // more 2048.
        if (! prepared)
        {
            velk::host::prepareLikeHost (*proc, 48000.0, 512);
            prepared = true;
            play (8192 - 2048);
        }
        play (2048);
    }

    void play (int samples)
    {
        // One buffer is reused, and every block is rewritten before processing.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // Works in steps of 512, so a count that is not a multiple of 512 is rounded up. 6144 and
        // 2048 give exactly 12 and 4 blocks.
        for (int done = 0; done < samples; done += 512)
        {
            // The signal is a sine plus noise within ±0.2. The sine is indexed by clock, so its
            // phase carries on across blocks and calls.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.4f * std::sin (0.07f * (float) (clock + i)) + 0.2f * (2.0f * random.nextFloat() - 1.0f));
            clock += 512;
            proc->processBlock (buffer, midi);
        }
    }

    bool prepared = false;
    int clock = 0;
    // The fixed seed keeps the noise, and so the measurements, the same on every run.
    juce::Random random { 3 };
};

TEST_F (MainPanel, DialsAreEqualSquaresSideBySideAcrossTheWidth)
{
    // Three sizes: the default panel, about half of it and about 1.43 times it.
    for (auto size : { juce::Point<int> (1121, 626), juce::Point<int> (560, 313), juce::Point<int> (1602, 895) })
    {
        panel->setSize (size.x, size.y);
        const auto first = panel->getDial (0).getBounds();
        EXPECT_EQ (first.getWidth(), first.getHeight());
        for (int i = 1; i < VelkExciterGUI::numDials; ++i)
        {
            const auto b = panel->getDial (i).getBounds();
            EXPECT_EQ (b.getY(), first.getY());
            // Widths and positions may be off by one pixel from rounding when the width is shared
            // among the dials.
            EXPECT_NEAR (b.getWidth(), first.getWidth(), 1);
            EXPECT_NEAR (b.getX(), panel->getDial (i - 1).getRight(), 1);
        }
        const int span = panel->getDial (6).getRight() - first.getX();
        // The dials fill 92 % of the width starting at 4 %. At 1121, 0.04 x 1121 = 44.84 rounds to
        // 45, and dials 0 to 6, each 147 wide, span 1029, within 2 of 1031.3.
        EXPECT_NEAR (span, 0.92 * size.x, 2.0);
        EXPECT_NEAR (first.getX(), 0.04 * size.x, 1.0);
    }

    panel->setSize (1121, 626);
    // The same 147 square the dial drawing tests use.
    EXPECT_EQ (panel->getDial (0).getBounds(), juce::Rectangle<int> (45, 416, 147, 147));
}

TEST_F (MainPanel, PowerOffDimsHidesAndLocksWithinOneTick)
{
    auto& label = panel->getValueLabel (3);
    EXPECT_TRUE (label.isEditableOnSingleClick());
    // The starting state: labels edit on one click and captions have alpha 0xBE.
    EXPECT_EQ (panel->getCaptionColour().getAlpha(), 0xBE);

    // The parameter is changed on the processor, not through the panel, so only the timer tick can
    // carry it over.
    proc->setParamValue ("power", 0.0f); // as host automation would
    panel->runTimerTickForTesting();

    EXPECT_EQ (panel->getCaptionColour().getAlpha(), 0x28);
    for (int i = 0; i < VelkExciterGUI::numDials; ++i)
    {
        EXPECT_FALSE (powered (panel->getDial (i)));
        EXPECT_FALSE (panel->getValueLabel (i).isEditableOnSingleClick());
        EXPECT_FALSE (panel->getValueLabel (i).isEditableOnDoubleClick());
        // Alpha 0 hides the value text while the label stays in place.
        EXPECT_EQ (panel->getValueLabel (i).findColour (juce::Label::textColourId).getAlpha(), 0);
    }
    for (int i = 0; i < VelkExciterGUI::numOversamplingChoices; ++i)
        EXPECT_FALSE (powered (panel->getOversamplingButton (i)));
    EXPECT_FALSE (panel->getPowerButton().getToggleState());

    proc->setParamValue ("power", 1.0f);
    // One tick back on restores the powered look, editability and text colour.
    panel->runTimerTickForTesting();
    EXPECT_TRUE (powered (panel->getDial (0)));
    EXPECT_TRUE (label.isEditableOnSingleClick());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xE0EFF5FA));
    EXPECT_TRUE (powered (panel->getOversamplingButton (2)));
}

TEST_F (MainPanel, OversamplingButtonsFollowTheParameterAndClicksAreUndoable)
{
    // Returns the index of the one lit button, -1 when none is lit and -2 when more than one is.
    auto lit = [this] {
        int n = -1;
        for (int i = 0; i < 4; ++i)
            if (panel->getOversamplingButton (i).getToggleState())
                n = (n == -1 ? i : -2);
        return n;
    };
    // Choice 2 is lit at the fixture's start.
    EXPECT_EQ (lit(), 2);

    proc->setParamValue ("oversampling", 3.0f); // host automation
    panel->runTimerTickForTesting();
    EXPECT_EQ (lit(), 3);

    // Clicking the choice already set changes nothing, so no undo step may appear.
    panel->getOversamplingButton (3).triggerClick(); // already 8x: nothing to record
    // Gives queued messages 50 ms to run, so a delayed change would be seen before the check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (proc->canUndo());

    panel->getOversamplingButton (0).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (value ("oversampling"), 0.0f);
    ASSERT_TRUE (proc->canUndo());
    EXPECT_EQ (proc->undoManager.getUndoDescription(), "Change Oversampling");
    // The button's light follows on the next tick, from the parameter.
    panel->runTimerTickForTesting();
    EXPECT_EQ (lit(), 0);
}

TEST_F (MainPanel, DialDragIsOneUndoStep)
{
    auto& dial = panel->getDial (2); // Drive
    const juce::Point<float> start (70.0f, 70.0f);
    // Events built by mouseAt go straight to the handlers. Each one keeps downAt at start, so
    // every drag is measured from the press.
    dial.mouseDown (gui_test::mouseAt (dial, start));
    for (int i = 1; i <= 10; ++i)
        dial.mouseDrag (gui_test::mouseAt (dial, start.translated (0.0f, -8.0f * (float) i), start, true));
    dial.mouseUp (gui_test::mouseAt (dial, start.translated (0.0f, -80.0f), start, true));

    EXPECT_GT (value ("drive"), 6.5f);
    ASSERT_TRUE (proc->canUndo());
    EXPECT_EQ (proc->undoManager.getUndoDescription(), "Edit Velk");
    proc->performUndo();
    EXPECT_NEAR (value ("drive"), 6.0f, 1.0e-4f);
    // One undo brings drive back to 6.0 and leaves nothing more to undo, so the whole gesture was
    // a single step.
    EXPECT_FALSE (proc->canUndo());
}

TEST_F (MainPanel, PowerButtonPressAndReleaseWrapOneStep)
{
    auto& button = panel->getPowerButton();
    // Down and up at the same point inside the button make one click.
    const juce::Point<float> centre (10.0f, 10.0f);
    button.mouseDown (gui_test::mouseAt (button, centre));
    button.mouseUp (gui_test::mouseAt (button, centre));

    EXPECT_EQ (value ("power"), 0.0f);
    ASSERT_TRUE (proc->canUndo());
    EXPECT_EQ (proc->undoManager.getUndoDescription(), "Toggle Power");
    proc->performUndo();
    EXPECT_EQ (value ("power"), 1.0f);
}

TEST_F (MainPanel, LabelsShowParameterChangesMadeElsewhere)
{
    proc->applyFactoryPreset ("Vocal Air");
    // The preset is applied straight on the processor, and one tick later the labels show its
    // values formatted with units.
    panel->runTimerTickForTesting();
    EXPECT_EQ (panel->getValueLabel (0).getText(), "6.20 kHz");
    EXPECT_EQ (panel->getValueLabel (1).getText(), "1.10 oct");
    EXPECT_EQ (panel->getValueLabel (6).getText(), "-0.6 dB");
}

TEST_F (MainPanel, EveryOpenEditorShowsEveryMeasurementAndPaintingTakesNone)
{
    // A host may show the plug-in's window twice: two panels on one processor.
    const VelkExciterAudioProcessor::ScopedAnalysis analysis (*proc);
    VelkExciterGUI second (*proc);
    second.setSize (1121, 626);
    // These are references, so the later checks read whatever each display holds after its latest
    // tick.
    const auto& first = panel->getBandDisplay().getShownSnapshot();
    const auto& other = second.getBandDisplay().getShownSnapshot();

    // A copy of the first panel's spectrum before any audio, used to tell whether each round
    // brought a new measurement.
    std::vector<float> lastShown (first.processedDb.begin(), first.processedDb.end());
    for (int round = 0; round < 6; ++round)
    {
        measureOnce();
        // Either timer may fire first; the one that comes second must not miss out.
        if (round % 2 == 0)
        {
            panel->runTimerTickForTesting();
            second.runTimerTickForTesting();
        }
        else
        {
            second.runTimerTickForTesting();
            panel->runTimerTickForTesting();
        }

        // Once both panels have taken the newest measurement, takeLatestSnapshot returns that same
        // copy, so both panels must equal it.
        const auto& newest = proc->takeLatestSnapshot(); // nothing queued now: the copy both took
        EXPECT_EQ (first.processedDb, newest.processedDb) << round;
        EXPECT_EQ (other.processedDb, newest.processedDb) << round;
        EXPECT_EQ (other.harmonicsDb, newest.harmonicsDb) << round;
        // Each round must bring different values; otherwise the equality checks could pass on
        // stale data.
        EXPECT_FALSE (std::equal (lastShown.begin(), lastShown.end(), newest.processedDb.begin())) << "no new measurement in round " << round;
        lastShown.assign (newest.processedDb.begin(), newest.processedDb.end());
    }

    // Painting, however often, leaves the measurements to the timers.
    measureOnce();
    // The serial is taken before painting. Three paints must leave it unchanged, and the first
    // panel must still show the older measurement.
    const auto serial = proc->getSnapshotSerial();
    for (int i = 0; i < 3; ++i)
        gui_test::paintToImage (*panel);
    EXPECT_EQ (proc->getSnapshotSerial(), serial);
    EXPECT_NE (first.processedDb, proc->takeLatestSnapshot().processedDb);
}

TEST_F (MainPanel, TimerTicksRepaintOnlyWhatChanged)
{
    const VelkExciterAudioProcessor::ScopedAnalysis analysis (*proc);
    // RecordingWindow hosts the panel in a peer that records the regions asked to repaint.
    velk::test::RecordingWindow window (*panel);
    auto& peer = *window.getRecordingPeer();
    const auto inPanel = [this] (juce::Component& c) { return panel->getLocalArea (&c, c.getLocalBounds()); };

    panel->runTimerTickForTesting();
    // The first tick catches up on everything. Its region is discarded, so later checks start with
    // nothing pending.
    peer.takeInvalidRegion();

    // Nothing changed: nothing to draw.
    panel->runTimerTickForTesting();
    EXPECT_TRUE (peer.takeInvalidRegion().isEmpty());

    // The host picks another oversampling choice: the button going out and the one
    // lighting up repaint, nothing else.
    proc->setParamValue ("oversampling", 3.0f);
    panel->runTimerTickForTesting();
    const auto buttons = peer.takeInvalidRegion();
    EXPECT_TRUE (buttons.containsRectangle (inPanel (panel->getOversamplingButton (2))));
    EXPECT_TRUE (buttons.containsRectangle (inPanel (panel->getOversamplingButton (3))));
    EXPECT_FALSE (buttons.intersects (inPanel (panel->getOversamplingButton (0))));
    // The union of buttons 2 and 3 must hold the whole region, so nothing else was repainted.
    EXPECT_TRUE (inPanel (panel->getOversamplingButton (2)).getUnion (inPanel (panel->getOversamplingButton (3)))
                     .contains (buttons.getBounds()));

    // A new measurement redraws inside the band display only.
    measureOnce();
    panel->runTimerTickForTesting();
    const auto spectra = peer.takeInvalidRegion();
    EXPECT_FALSE (spectra.isEmpty());
    // The repainted region stays inside the band display's bounds.
    EXPECT_TRUE (inPanel (panel->getBandDisplay()).contains (spectra.getBounds()));
    panel->runTimerTickForTesting();
    EXPECT_TRUE (peer.takeInvalidRegion().isEmpty()) << "the same measurement drawn twice";

    // Switching off changes the look of nearly everything.
    proc->setParamValue ("power", 0.0f);
    panel->runTimerTickForTesting();
    // After power goes off, the whole panel must be asked to repaint.
    EXPECT_TRUE (peer.takeInvalidRegion().containsRectangle (panel->getLocalBounds()));
}
