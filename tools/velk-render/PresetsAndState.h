#pragma once

#include "CommandLine.h"

#include <iosfwd>

class VelkExciterAudioProcessor;

namespace velk::render
{
    // Reads and checks everything --state-in, --preset and --preset-file name, then
    // applies it in that order. Throws RenderError (and changes nothing) when any of
    // them cannot be used.
    void applyPresetsAndState (VelkExciterAudioProcessor& processor, const Options& options);

    // Refuses a --state-out path that would overwrite the input or the rendered output,
    // or whose folder does not exist. Throws UsageError or RenderError.
    void checkStateOutPath (const Options& options);

    // Writes the processor's host state blob through a temporary file.
    void writeState (VelkExciterAudioProcessor& processor, const std::string& path);

    void printPresetList (VelkExciterAudioProcessor& processor, std::ostream& out);
}
