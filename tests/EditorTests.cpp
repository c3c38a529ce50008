/*
 * Tests the editor's window sizing. The first test calls the pure computeSizing function for given
 * work areas and size presets, and the rest open whole editors through openEditor with an injected
 * work area. A size chosen by resizing is stored on the processor and reused by the next editor,
 * while choosing a display-size preset overwrites it. Further tests show and close windows
 * repeatedly, check that opening writes no file, and check that bar and panel buttons refuse the
 * keyboard focus.
 */
#include "GuiFixture.h"
#include "PluginEditor.h"

using Sizing = VelkExciterAudioProcessorEditor::Sizing;

TEST (WindowSizing, SizesForWorkAreasAndPresets)
{
    const AppInfo info;
    // Each case gives a work area, a preset index and the expected window size. 1682 and 561 are
    // 1121 times 1.5 and 0.5, rounded.
    struct Case { int userW, userH, preset, w, h; };
    const Case cases[] = {
        { 1920, 1055, 2, 1121, 696 },
        { 1920, 1055, 4, 1682, 1045 },
        { 1920, 1055, 0, 561, 348 },
        { 1920, 1055, 9, 1121, 696 }, // unknown preset reads as 100 %
    };
    for (const auto& c : cases)
    {
        const auto s = VelkExciterAudioProcessorEditor::computeSizing (info, { 0, 0, c.userW, c.userH }, c.preset);
        EXPECT_EQ (s.width, c.w) << c.userW << "x" << c.userH << " preset " << c.preset;
        EXPECT_EQ (s.height, c.h) << c.userW << "x" << c.userH << " preset " << c.preset;
        // The minimum is the same 500 x 311 in every case, close to the 1.61 ratio.
        EXPECT_EQ (s.minW, 500);
        EXPECT_EQ (s.minH, 311);
    }

    // Small and huge displays at 150 %: never taller than the work area, never wider than
    // 1780 or the display, and always at the fixed ratio.
    for (auto area : { juce::Rectangle<int> (0, 0, 1280, 690), juce::Rectangle<int> (0, 0, 1024, 740),
                       juce::Rectangle<int> (0, 0, 3840, 2100) })
    {
        // Preset 4 is the 150 % size from the table above.
        const auto s = VelkExciterAudioProcessorEditor::computeSizing (info, area, 4);
        EXPECT_LE (s.height, area.getHeight());
        EXPECT_LE (s.width, std::min (1780, area.getWidth()));
        // Checking the ratio shows that the height was cut back together with the width, not
        // clamped on its own.
        EXPECT_NEAR ((double) s.width / s.height, 1.61, 0.01) << area.toString();
        EXPECT_EQ (s.maxW, std::min (1780, area.getWidth()));
    }
}

class EditorTest : public GuiFixture
{
protected:
    std::unique_ptr<VelkExciterAudioProcessorEditor> openEditor (juce::Rectangle<int> workArea = { 0, 0, 1920, 1055 })
    {
        // The constructor sizes the window for the real (virtual) screen; size it again
        // for the chosen work area, as if it had opened there.
        const bool hadSavedSize = proc->savedWindowSizeSet.load();
        auto editor = std::make_unique<VelkExciterAudioProcessorEditor> (*proc);
        // The provider replaces the screen query, so every sizing decision after this uses
        // workArea.
        editor->workAreaProvider = [workArea] { return workArea; };
        proc->savedWindowSizeSet = hadSavedSize;
        editor->applyWindowSizing();
        return editor;
    }
};

TEST_F (EditorTest, FirstWindowOpensAtTheDefaultSizeAndRecordsIt)
{
    auto editor = openEditor();
    // 1121 x 696 is the 100 % size for a 1920 x 1055 work area, from the sizing table.
    EXPECT_EQ (editor->getWidth(), 1121);
    EXPECT_EQ (editor->getHeight(), 696);
    EXPECT_TRUE (proc->savedWindowSizeSet.load());
    EXPECT_EQ (editor->getMenuBar().getHeight(), 70);
    // The panel takes the rest below the 70 px bar: 696 - 70 = 626.
    EXPECT_EQ (editor->getMainPanel().getBounds(), juce::Rectangle<int> (0, 70, 1121, 626));
    EXPECT_TRUE (editor->getMenuBar().settingsButton.isVisible());
}

TEST_F (EditorTest, ResizesAreRememberedAcrossReopeningButNotBelowTheMinimum)
{
    {
        auto editor = openEditor();
        // A size at or above the minimum is written straight to the processor.
        editor->setSize (805, 500);
        EXPECT_EQ (proc->savedWindowWidth.load(), 805.0f);
        // 400 x 248 is under the 500 x 311 minimum, so the stored width stays 805.
        editor->setSize (400, 248); // too small to remember
        EXPECT_EQ (proc->savedWindowWidth.load(), 805.0f);
        // Sets 805 x 500 back, so this is the size stored when the editor is destroyed.
        editor->setSize (805, 500);
    }
    auto reopened = openEditor();
    EXPECT_EQ (reopened->getWidth(), 805);
    EXPECT_EQ (reopened->getHeight(), 500);
    // A remembered size does not move the preset choice away from 100 %.
    EXPECT_EQ (reopened->getMenuBar().currentGuiScalePreset, MenuBar::scale100); // the default, not the size

    // A size saved on a bigger display is clamped into this one's limits.
    proc->savedWindowWidth = 5000.0f;
    proc->savedWindowHeight = 3000.0f;
    // 5000 x 3000 exceeds every limit of the 1280 x 690 area.
    auto clamped = openEditor ({ 0, 0, 1280, 690 });
    // The width is capped at the display width, 1280, and the height follows the fixed ratio.
    EXPECT_EQ (clamped->getWidth(), 1280);
    EXPECT_EQ (clamped->getHeight(), juce::roundToInt (1280 / 1.61));
}

TEST_F (EditorTest, ChoosingADisplaySizeReplacesTheRememberedSize)
{
    auto editor = openEditor();
    editor->setSize (805, 500);
    // The same id the settings menu returns for its 150 % item.
    editor->getMenuBar().handleSettingsMenuResult (MenuBar::guiScaleBaseId + MenuBar::scale150);
    EXPECT_EQ (editor->getWidth(), 1682);
    EXPECT_EQ (editor->getHeight(), 1045);
    EXPECT_EQ (editor->getCurrentGuiScalePreset(), MenuBar::scale150);
    // The preset size becomes the remembered size, replacing 805.
    EXPECT_EQ (proc->savedWindowWidth.load(), 1682.0f);
}

TEST_F (EditorTest, OpeningAndClosingWritesNoFile)
{
    for (int i = 0; i < 3; ++i)
    {
        // createEditor is the processor's own path to an editor, unlike openEditor, so this checks
        // what it hands out.
        std::unique_ptr<juce::AudioProcessorEditor> editor (proc->createEditor());
        ASSERT_NE (dynamic_cast<VelkExciterAudioProcessorEditor*> (editor.get()), nullptr);
        // 150 ms of messages lets the editor's timers fire before the editor is destroyed at the
        // end of the loop body.
        pump (150); // let the timers run
    }
    // configRoot is the XDG config folder the fixture set up. Both it and the fixture's root
    // folder must stay empty.
    EXPECT_TRUE (configRoot.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_TRUE (root.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST_F (EditorTest, ShownOnScreenAndClosedRepeatedly)
{
    for (int i = 0; i < 5; ++i)
    {
        auto editor = openEditor();
        // The editor is put on the desktop each round, so it builds its own desktop window five
        // times.
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        pump (60);
        // isShowing holds only once the editor is on the desktop and visible.
        EXPECT_TRUE (editor->isShowing());
        // Taken off the desktop before the unique_ptr destroys the editor at the end of each
        // round.
        editor->removeFromDesktop();
    }
}

TEST_F (EditorTest, ButtonsOfTheBarAndThePanelNeverHoldTheKeyboardFocus)
{
    // A button holding the focus is pressed by Return: after a click on Save, the Return
    // that closes the notice would open a new save prompt.
    auto editor = openEditor();
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump (60);

    auto& bar = editor->getMenuBar();
    auto& panel = editor->getMainPanel();
    std::vector<juce::Button*> buttons { &bar.undoButton, &bar.redoButton, &bar.presetButton, &bar.saveButton,
                                         &bar.settingsButton, &panel.getPowerButton() };
    // Every oversampling choice is added by index, so none is left unchecked.
    for (int i = 0; i < VelkExciterGUI::numOversamplingChoices; ++i)
        buttons.push_back (&panel.getOversamplingButton (i));

    editor->grabKeyboardFocus();
    pump();
    // If the editor cannot hold the focus, a button failing to take it proves nothing, so the test
    // stops here.
    ASSERT_TRUE (editor->hasKeyboardFocus (true)) << "the window cannot take the keyboard here, so this proves nothing";

    for (auto* button : buttons)
    {
        // Both halves are checked: a click does not grab the focus, and a direct grab does not
        // stick.
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus()) << button->getName();
        button->grabKeyboardFocus();
        pump();
        EXPECT_FALSE (button->hasKeyboardFocus (false)) << button->getName();
    }
    editor->removeFromDesktop();
}
