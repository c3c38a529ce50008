#include "PluginProcessor.h"
#include "presets/StoredXml.h"

namespace
{
    // A hand-edited file may give an attribute twice (two ids or two values on one
    // parameter). The tree keeps both and is read by the first, but writing it back keeps
    // the last, so a saved copy would hold a different sound. Only the first is kept.
    void keepFirstOfEachProperty (juce::ValueTree& tree)
    {
        juce::NamedValueSet firsts;
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (! firsts.contains (name))
                firsts.set (name, tree.getProperty (name));
        }
        if (firsts.size() != tree.getNumProperties())
        {
            tree.removeAllProperties (nullptr);
            for (const auto& property : firsts)
                tree.setProperty (property.name, property.value, nullptr);
        }
        for (auto child : tree)
            keepFirstOfEachProperty (child);
    }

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

    // The framework's tree can disagree with the parameters until its timer catches up: a
    // restored value that was out of range, unreadable or given twice. Saving the tree as
    // is would hand back a different sound than the one playing, so write what plays.
    for (int i = 0; i < velk::params::count; ++i)
    {
        const auto index = (velk::params::Index) i;
        if (auto child = state.getChildWithProperty ("id", velk::params::info (index).id); child.isValid())
            child.setProperty (valueProperty, (double) values[index], nullptr);
    }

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

    auto copy = state.createCopy();
    keepFirstOfEachProperty (copy);

    // A damaged project or preset may carry "nan" or "inf" as a value; the framework would
    // store it as is and the chain would go silent. Such a parameter takes its default.
    for (auto child : copy)
        if (child.hasProperty (valueProperty) && ! std::isfinite ((double) child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);

    {
        const ScopedStateApplication applying (*this);
        parameters.replaceState (copy);
    }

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
    // A blob that is damaged, or that JUCE's XML parser could hang on, is not one we
    // wrote: it changes nothing.
    auto xml = velk::parseStateBlob (data, sizeInBytes);
    if (xml == nullptr)
        return;

    restoreFullState (juce::ValueTree::fromXml (*xml), true);
    undoHistory.clear();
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
