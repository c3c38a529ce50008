#include "PluginProcessor.h"

namespace
{
    const juce::Identifier uiCurrentPresetName ("uiCurrentPresetName");
    const juce::Identifier uiCurrentPresetIsUser ("uiCurrentPresetIsUser");
    const juce::Identifier uiCurrentPresetModified ("uiCurrentPresetModified");
    const juce::Identifier uiSavedWindowWidth ("uiSavedWindowWidth");
    const juce::Identifier uiSavedWindowHeight ("uiSavedWindowHeight");
    const juce::Identifier uiSavedWindowSizeSet ("uiSavedWindowSizeSet");
    const juce::Identifier valueProperty ("value");
}

juce::ValueTree VelkExciterAudioProcessor::createFullState()
{
    auto state = parameters.copyState();

    {
        const juce::ScopedLock lock (presetInfoLock);
        state.setProperty (uiCurrentPresetName, currentPresetName, nullptr);
        state.setProperty (uiCurrentPresetIsUser, currentPresetIsUser, nullptr);
    }

    state.setProperty (uiCurrentPresetModified, currentPresetModified.load(), nullptr);
    state.setProperty (uiSavedWindowWidth, (double) savedWindowWidth.load(), nullptr);
    state.setProperty (uiSavedWindowHeight, (double) savedWindowHeight.load(), nullptr);
    state.setProperty (uiSavedWindowSizeSet, savedWindowSizeSet.load(), nullptr);
    return state;
}

void VelkExciterAudioProcessor::restoreFullState (const juce::ValueTree& state, bool applyPresetInfo)
{
    if (! state.isValid())
        return;

    const ScopedProcessingSuspend suspend (*this);

    const auto name = state.getProperty (uiCurrentPresetName, noPresetName).toString();
    const bool isUser = state.getProperty (uiCurrentPresetIsUser, false);
    const bool isModified = state.getProperty (uiCurrentPresetModified, false);
    const bool sizeSet = state.getProperty (uiSavedWindowSizeSet, false);
    const double width = state.getProperty (uiSavedWindowWidth, (double) savedWindowWidth.load());
    const double height = state.getProperty (uiSavedWindowHeight, (double) savedWindowHeight.load());

    // A damaged project or preset may carry "nan" or "inf" as a value; the framework would
    // store it as is and the chain would go silent. Such a parameter takes its default.
    auto copy = state.createCopy();
    for (auto child : copy)
        if (child.hasProperty (valueProperty) && ! std::isfinite ((double) child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);

    restoringState.store (true);
    parameters.replaceState (copy);
    restoringState.store (false);

    if (applyPresetInfo)
        setCurrentPresetInfo (name, isUser, isModified);

    if (sizeSet)
    {
        savedWindowWidth.store ((float) width);
        savedWindowHeight.store ((float) height);
        savedWindowSizeSet.store (true);
    }
    else
    {
        savedWindowSizeSet.store (false);
    }

    dspResetPending.store (true);
}

void VelkExciterAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = createFullState().createXml())
        copyXmlToBinary (*xml, destData);
}

void VelkExciterAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    restoreFullState (juce::ValueTree::fromXml (*xml), true);

    pendingUndoState = {};
    undoTransactionOpen = false;
    undoManager.clearUndoHistory();
}

void VelkExciterAudioProcessor::setCurrentPresetInfo (const juce::String& name, bool isUser, bool isModified)
{
    {
        const juce::ScopedLock lock (presetInfoLock);
        currentPresetName = name.isEmpty() ? juce::String (noPresetName) : name;
        currentPresetIsUser = isUser;
    }
    currentPresetModified.store (isModified);
}

juce::String VelkExciterAudioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (presetInfoLock);
    return currentPresetName;
}

bool VelkExciterAudioProcessor::isCurrentPresetUser() const
{
    const juce::ScopedLock lock (presetInfoLock);
    return currentPresetIsUser;
}

juce::String VelkExciterAudioProcessor::getCurrentPresetDisplayName() const
{
    const bool modified = currentPresetModified.load();
    auto name = getCurrentPresetName();
    if (name.isEmpty())
        name = noPresetName;
    return modified ? name + " *" : name;
}
