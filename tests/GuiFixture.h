#pragma once

#include "PresetFixture.h"

// PresetFixture plus a private config folder, so the preferences file of the tests never
// touches the user's own.
class GuiFixture : public PresetFixture
{
protected:
    void SetUp() override
    {
        configRoot = juce::File::createTempFile ("velk-config");
        ASSERT_TRUE (configRoot.createDirectory().wasOk());
        hadConfig = std::getenv ("XDG_CONFIG_HOME") != nullptr;
        previousConfig = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        setenv ("XDG_CONFIG_HOME", configRoot.getFullPathName().toRawUTF8(), 1);
        PresetFixture::SetUp();
    }

    void TearDown() override
    {
        PresetFixture::TearDown();
        if (hadConfig)
            setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
        configRoot.deleteRecursively();
    }

    juce::File settingsFile() const
    {
        return configRoot.getChildFile ("OdrinAudio/Velk Vevudov/version_1.1.0/Velk Vevudov.settings");
    }

    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    static juce::AlertWindow* topDialog()
    {
        pump();
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    // Answers the dialog on top: types into its name field when given text, then presses
    // the button with that result.
    static void answer (int result, const juce::String& typed = {})
    {
        auto* dialog = topDialog();
        ASSERT_NE (dialog, nullptr);
        if (typed.isNotEmpty())
        {
            ASSERT_NE (dialog->getTextEditor ("presetName"), nullptr);
            dialog->getTextEditor ("presetName")->setText (typed);
        }
        dialog->exitModalState (result);
        pump();
    }

    static void closeAllDialogs()
    {
        while (auto* dialog = topDialog())
        {
            dialog->exitModalState (0);
            pump();
        }
    }

    juce::File configRoot;
    juce::String previousConfig;
    bool hadConfig = false;
};
