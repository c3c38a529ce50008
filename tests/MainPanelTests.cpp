#include "GuiHelpers.h"
#include "PanelFixture.h"
#include "gui/DialLookAndFeel.h"
#include "gui/VelkExciterGUI.h"

class MainPanel : public PanelFixture
{
protected:
    static bool powered (juce::Component& c) { return velk::gui::isPowered (c); }
};

TEST_F (MainPanel, DialsAreEqualSquaresSideBySideAcrossTheWidth)
{
    for (auto size : { juce::Point<int> (1121, 626), juce::Point<int> (560, 313), juce::Point<int> (1602, 895) })
    {
        panel->setSize (size.x, size.y);
        const auto first = panel->getDial (0).getBounds();
        EXPECT_EQ (first.getWidth(), first.getHeight());
        for (int i = 1; i < VelkExciterGUI::numDials; ++i)
        {
            const auto b = panel->getDial (i).getBounds();
            EXPECT_EQ (b.getY(), first.getY());
            EXPECT_NEAR (b.getWidth(), first.getWidth(), 1);
            EXPECT_NEAR (b.getX(), panel->getDial (i - 1).getRight(), 1);
        }
        const int span = panel->getDial (6).getRight() - first.getX();
        EXPECT_NEAR (span, 0.92 * size.x, 2.0);
        EXPECT_NEAR (first.getX(), 0.04 * size.x, 1.0);
    }

    panel->setSize (1121, 626);
    EXPECT_EQ (panel->getDial (0).getBounds(), juce::Rectangle<int> (45, 416, 147, 147));
}

TEST_F (MainPanel, PowerOffDimsHidesAndLocksWithinOneTick)
{
    auto& label = panel->getValueLabel (3);
    EXPECT_TRUE (label.isEditableOnSingleClick());
    EXPECT_EQ (panel->getCaptionColour().getAlpha(), 0xBE);

    proc->setParamValue ("power", 0.0f); // as host automation would
    panel->runTimerTickForTesting();

    EXPECT_EQ (panel->getCaptionColour().getAlpha(), 0x28);
    for (int i = 0; i < VelkExciterGUI::numDials; ++i)
    {
        EXPECT_FALSE (powered (panel->getDial (i)));
        EXPECT_FALSE (panel->getValueLabel (i).isEditableOnSingleClick());
        EXPECT_FALSE (panel->getValueLabel (i).isEditableOnDoubleClick());
        EXPECT_EQ (panel->getValueLabel (i).findColour (juce::Label::textColourId).getAlpha(), 0);
    }
    for (int i = 0; i < VelkExciterGUI::numOversamplingChoices; ++i)
        EXPECT_FALSE (powered (panel->getOversamplingButton (i)));
    EXPECT_FALSE (panel->getPowerButton().getToggleState());

    proc->setParamValue ("power", 1.0f);
    panel->runTimerTickForTesting();
    EXPECT_TRUE (powered (panel->getDial (0)));
    EXPECT_TRUE (label.isEditableOnSingleClick());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xE0EFF5FA));
    EXPECT_TRUE (powered (panel->getOversamplingButton (2)));
}

TEST_F (MainPanel, OversamplingButtonsFollowTheParameterAndClicksAreUndoable)
{
    auto lit = [this] {
        int n = -1;
        for (int i = 0; i < 4; ++i)
            if (panel->getOversamplingButton (i).getToggleState())
                n = (n == -1 ? i : -2);
        return n;
    };
    EXPECT_EQ (lit(), 2);

    proc->setParamValue ("oversampling", 3.0f); // host automation
    panel->runTimerTickForTesting();
    EXPECT_EQ (lit(), 3);

    panel->getOversamplingButton (3).triggerClick(); // already 8x: nothing to record
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (proc->canUndo());

    panel->getOversamplingButton (0).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (value ("oversampling"), 0.0f);
    ASSERT_TRUE (proc->canUndo());
    EXPECT_EQ (proc->undoManager.getUndoDescription(), "Change Oversampling");
    panel->runTimerTickForTesting();
    EXPECT_EQ (lit(), 0);
}

TEST_F (MainPanel, DialDragIsOneUndoStep)
{
    auto& dial = panel->getDial (2); // Drive
    const juce::Point<float> start (70.0f, 70.0f);
    dial.mouseDown (gui_test::mouseAt (dial, start));
    for (int i = 1; i <= 10; ++i)
        dial.mouseDrag (gui_test::mouseAt (dial, start.translated (0.0f, -8.0f * (float) i), start, true));
    dial.mouseUp (gui_test::mouseAt (dial, start.translated (0.0f, -80.0f), start, true));

    EXPECT_GT (value ("drive"), 6.5f);
    ASSERT_TRUE (proc->canUndo());
    EXPECT_EQ (proc->undoManager.getUndoDescription(), "Edit Velk");
    proc->performUndo();
    EXPECT_NEAR (value ("drive"), 6.0f, 1.0e-4f);
    EXPECT_FALSE (proc->canUndo());
}

TEST_F (MainPanel, PowerButtonPressAndReleaseWrapOneStep)
{
    auto& button = panel->getPowerButton();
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
    panel->runTimerTickForTesting();
    EXPECT_EQ (panel->getValueLabel (0).getText(), "6.20 kHz");
    EXPECT_EQ (panel->getValueLabel (1).getText(), "1.10 oct");
    EXPECT_EQ (panel->getValueLabel (6).getText(), "-0.6 dB");
}
