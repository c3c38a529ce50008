/*
 * Reads and checks a saved state blob, a factory preset name and a preset file, and only then
 * applies them to the processor, so a bad one leaves the processor untouched. It also checks a
 * --state-out path before any rendering, writes the processor's state blob to it afterwards, and
 * prints the factory and user preset lists. Reading and checking run before any change to the
 * processor. Failures are thrown as RenderError, or as UsageError when --state-out names another
 * file the run uses.
 */
#include "PresetsAndState.h"

#include "Errors.h"
#include "Paths.h"
#include "PluginProcessor.h"
#include "presets/PresetManager.h"
#include "presets/StoredXml.h"

#include <ostream>

namespace velk::render
{
    namespace
    {
        // Returns the whole file only after the processor's own parser has accepted it. Sizes
        // above the int range are refused first, because both parseStateBlob and
        // setStateInformation take the size as an int.
        juce::MemoryBlock readStateBlob (const std::string& path)
        {
            const auto file = toJuceFile (path);
            if (! file.existsAsFile())
                throw RenderError ("state file '" + path + "' does not exist");

            juce::MemoryBlock blob;
            if (! file.loadFileAsData (blob))
                throw RenderError ("state file '" + path + "' cannot be read");

            // The processor ignores a damaged blob silently, as a host expects; here the
            // user asked for this file, so say that it was not used.
            if (blob.getSize() > (size_t) std::numeric_limits<int>::max()
                || velk::parseStateBlob (blob.getData(), (int) blob.getSize()) == nullptr)
                throw RenderError ("state file '" + path + "' is not a Velk Vevudov state blob or is damaged");

            return blob;
        }

        // The size limit is tested before loading, and the || stops there, so an oversized file is
        // never read into memory; both cases share one message.
        juce::ValueTree readPresetFile (const std::string& path)
        {
            const auto file = toJuceFile (path);
            if (! file.existsAsFile())
                throw RenderError ("preset file '" + path + "' does not exist");

            juce::MemoryBlock bytes;
            if (file.getSize() > PresetManager::maxPresetFileBytes || ! file.loadFileAsData (bytes))
                throw RenderError ("preset file '" + path + "' is too large or cannot be read");

            auto xml = velk::parseStoredXml (bytes.getData(), bytes.getSize());
            if (xml == nullptr)
                throw RenderError ("preset file '" + path + "' is not a readable XML preset");

            // A parsed XML document can still yield no usable tree; isValid turns that into its
            // own error.
            auto tree = juce::ValueTree::fromXml (*xml);
            if (! tree.isValid())
                throw RenderError ("preset file '" + path + "' holds no preset");
            return tree;
        }
    }

    // All three inputs are read and checked first; nothing reaches the processor until every one
    // has passed. They are then applied in a fixed order: state blob, then factory preset, then
    // preset file.
    void applyPresetsAndState (VelkExciterAudioProcessor& processor, const Options& options)
    {
        // Read and check all of them first: a bad one must not leave the others applied.
        juce::MemoryBlock stateBlob;
        if (! options.stateInPath.empty())
            stateBlob = readStateBlob (options.stateInPath);

        // The name must match an entry of getFactoryPresetNames exactly, and the error lists every
        // valid name so the user can correct it.
        if (! options.factoryPreset.empty() && ! processor.getFactoryPresetNames().contains (juce::String::fromUTF8 (options.factoryPreset.c_str())))
            throw RenderError ("unknown factory preset '" + options.factoryPreset + "'; valid names: "
                               + processor.getFactoryPresetNames().joinIntoString (", ").toStdString());

        juce::ValueTree presetTree;
        if (! options.presetFilePath.empty())
            presetTree = readPresetFile (options.presetFilePath);

        // An empty stateBlob here means no --state-in was given, since readStateBlob throws rather
        // than return a blob it cannot use.
        if (! stateBlob.isEmpty())
            processor.setStateInformation (stateBlob.getData(), (int) stateBlob.getSize());

        if (! options.factoryPreset.empty())
            processor.applyFactoryPreset (juce::String::fromUTF8 (options.factoryPreset.c_str()));

        if (presetTree.isValid())
        {
            processor.restoreFullState (presetTree, false);
            // The preset is named after its file without the extension, so "presets/Warm.xml"
            // gives "Warm".
            processor.setCurrentPresetInfo (toJuceFile (options.presetFilePath).getFileNameWithoutExtension(), true, false);
        }
    }

    // Runs before the output is created, so a bad --state-out stops the run before any audio is
    // written.
    void checkStateOutPath (const Options& options)
    {
        if (options.stateOutPath.empty())
            return;

        const auto target = toJuceFile (options.stateOutPath);
        // Each path is resolved against the working directory before comparing, so "a.wav" and
        // "./a.wav" count as the same file. Options that were not given are skipped.
        for (const auto* other : { &options.inputPath, &options.outputPath, &options.stateInPath, &options.presetFilePath })
            if (! other->empty() && toJuceFile (*other) == target)
                throw UsageError ("--state-out '" + options.stateOutPath + "' would overwrite '" + *other + "'");

        if (target.isDirectory())
            throw RenderError ("state output '" + options.stateOutPath + "' is a directory");
        if (! target.getParentDirectory().isDirectory())
            throw RenderError ("the folder of state output '" + options.stateOutPath + "' does not exist");
    }

    // An empty blob counts as a failure, just like a failed write, so an empty state file is never
    // produced.
    void writeState (VelkExciterAudioProcessor& processor, const std::string& path)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        // replaceWithData writes a temporary file and moves it over the target.
        if (blob.isEmpty() || ! toJuceFile (path).replaceWithData (blob.getData(), blob.getSize()))
            throw RenderError ("cannot write state output '" + path + "'");
    }

    // User presets are shown with the full path of each file, and "(none)" is printed when there
    // are none.
    void printPresetList (VelkExciterAudioProcessor& processor, std::ostream& out)
    {
        out << "Factory presets:\n";
        for (const auto& name : processor.getFactoryPresetNames())
            out << "  " << name << '\n';

        const auto user = processor.getUserPresetNames();
        out << "User presets (" << processor.presetManager.getPresetDirectory().getFullPathName() << "):\n";
        if (user.isEmpty())
            out << "  (none)\n";
        for (const auto& name : user)
            out << "  " << name << "  [" << processor.presetManager.getPresetFile (name).getFullPathName() << "]\n";
    }
}
