/*
 * Tests ValueText's display and parse rules for each dial name, then the panel's value labels.
 * Typed text is parsed, clamped to the parameter's range, applied as one undo step and redrawn in
 * canonical form. The panel and value() come from PanelFixture, and type() drives a label the way
 * a user would. Unknown dial names give empty text and no parser.
 */
#include "PanelFixture.h"
#include "gui/ValueText.h"
#include "gui/VelkExciterGUI.h"

#include <string>

using velk::gui::ValueText;

TEST (ValueText, DisplayTexts)
{
    // Frequency shows whole Hz below 1000 (999.6 rounds up to "1000 Hz"), two decimals in kHz
    // below 10 kHz (9999 reads "10.00 kHz"), then one decimal. Percentages round halves up, so
    // 24.5 shows as 25%.
    const std::tuple<const char*, double, const char*> cases[] = {
        { "Frequency", 20.0, "20 Hz" },        { "Frequency", 999.4, "999 Hz" },     { "Frequency", 999.6, "1000 Hz" },
        { "Frequency", 1000.0, "1.00 kHz" },   { "Frequency", 9999.0, "10.00 kHz" }, { "Frequency", 10000.0, "10.0 kHz" },
        { "Frequency", 20000.0, "20.0 kHz" },  { "Width", 0.25, "0.25 oct" },        { "Width", 5.0, "5.00 oct" },
        { "Drive", 6.0, "6.0 dB" },            { "Output", -3.0, "-3.0 dB" },        { "Output", 0.04, "0.0 dB" },
        { "Amount", 25.5, "26%" },             { "Character", 24.5, "25%" },         { "Mix", 0.0, "0%" },
    };
    for (const auto& [name, v, text] : cases)
        EXPECT_EQ (ValueText::format (name, v), text) << name << " " << v;
    EXPECT_TRUE (ValueText::format ("Unknown", 1.0).isEmpty());
}

TEST (ValueText, TypedTexts)
{
    // A comma reads as a decimal point and units ignore case, but a bare k is not read as kilo, so
    // "5k" gives 5. Text with no number gives 0.
    const std::tuple<const char*, const char*, double> cases[] = {
        { "Frequency", "2.5 kHz", 2500.0 }, { "Frequency", "2,5khz", 2500.0 }, { "Frequency", "2500", 2500.0 },
        { "Frequency", " 300 Hz ", 300.0 }, { "Frequency", "5k", 5.0 },        { "Frequency", "3 KHZ", 3000.0 },
        { "Width", "1.5 oct", 1.5 },        { "Width", "2,25", 2.25 },         { "Drive", "-3 dB", -3.0 },
        { "Output", "30 dB", 30.0 },        { "Mix", "abc", 0.0 },             { "Amount", "42 %", 42.0 },
        { "Character", "7.5%", 7.5 },
    };
    for (const auto& [name, typed, v] : cases)
    {
        const auto parse = ValueText::parserFor (name);
        ASSERT_TRUE (parse != nullptr) << name;
        EXPECT_DOUBLE_EQ (parse (typed), v) << name << " '" << typed << "'";
    }
    EXPECT_FALSE (ValueText::parserFor ("Unknown"));
}

//==============================================================================
class ValueLabels : public PanelFixture
{
protected:
    // Types text into a dial's label and commits it, as Return would.
    void type (int column, const juce::String& text)
    {
        // Columns used below: 0 frequency, 1 width, 2 drive, 5 mix, 6 output.
        auto& label = panel->getValueLabel (column);
        // dontSendNotification keeps setText from committing by itself; textWasEdited then runs
        // the label's commit path once.
        label.setText (text, juce::dontSendNotification);
        label.textWasEdited();
    }
};

TEST_F (ValueLabels, TypedValuesAreClampedAppliedAndShownInCanonicalForm)
{
    // More digits than a double holds read as infinity, which the range clamps.
    const auto huge = std::string (400, '9'), hugeNegative = "-" + huge + " dB";
    const std::tuple<int, const char*, const char*, float, const char*> cases[] = {
        { 0, "frequency", "2.5 kHz", 2500.0f, "2.50 kHz" },
        { 0, "frequency", "5k", 20.0f, "20 Hz" },
        { 6, "output", "-3 dB", -3.0f, "-3.0 dB" },
        { 2, "drive", "30 dB", 24.0f, "24.0 dB" },
        { 5, "mix", "abc", 0.0f, "0%" },
        { 1, "width", "0.1", 0.25f, "0.25 oct" },
        { 2, "drive", huge.c_str(), 24.0f, "24.0 dB" },
        { 6, "output", hugeNegative.c_str(), -12.0f, "-12.0 dB" },
    };
    for (const auto& [column, id, typed, expected, shown] : cases)
    {
        type (column, typed);
        EXPECT_NEAR (value (id), expected, 1.0e-3f) << typed;
        EXPECT_EQ (panel->getValueLabel (column).getText(), shown) << typed;
    }
}

TEST_F (ValueLabels, ATypedChangeIsOneUndoStepAndTheSameValueIsNone)
{
    // Typing the current value commits nothing, yet the label still redraws "6 dB" as "6.0 dB".
    type (2, "6 dB"); // already 6 dB
    EXPECT_FALSE (proc->canUndo());
    EXPECT_EQ (panel->getValueLabel (2).getText(), "6.0 dB");

    type (2, "9.5 dB");
    EXPECT_NEAR (value ("drive"), 9.5f, 1.0e-4f);
    ASSERT_TRUE (proc->canUndo());
    // Typed edits carry their own undo name, not the "Edit Velk" name that other edits use.
    EXPECT_EQ (proc->undoManager.getUndoDescription(), "Edit Velk Value");
    proc->performUndo();
    EXPECT_NEAR (value ("drive"), 6.0f, 1.0e-4f);
    EXPECT_FALSE (proc->canUndo());
}

TEST_F (ValueLabels, FontAndBordersFollowTheLabelSize)
{
    auto& label = panel->getValueLabel (0);
    label.setSize (109, 29);
    // The font height is 0.58 of the label height; at 29 px the borders are 3 top and bottom and 5
    // left and right.
    EXPECT_FLOAT_EQ (label.getFontHeight(), 0.58f * 29.0f);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 0.58f * 29.0f);
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (3, 5, 3, 5));

    label.setSize (20, 10); // tiny: the floors hold
    // 0.58 × 10 would be 5.8, so the 9 px floor applies, and the borders drop to 2 and 3.
    EXPECT_FLOAT_EQ (label.getFontHeight(), 9.0f);
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (2, 3, 2, 3));
}
