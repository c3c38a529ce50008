#pragma once

#include "PresetFixture.h"
#include "gui/VelkExciterGUI.h"

// A main panel at its default size on a fresh processor with its own preset folder.
class PanelFixture : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        panel = std::make_unique<VelkExciterGUI> (*proc);
        panel->setSize (1121, 626);
    }

    void TearDown() override
    {
        panel.reset();
        PresetFixture::TearDown();
    }

    std::unique_ptr<VelkExciterGUI> panel;
};
