#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace velk::render
{
    // What the run does once the command line is read. Listing actions need no files.
    enum class Action
    {
        render,
        help,
        listParameters,
        listPresets
    };

    // One --set, as typed; it is checked against the processor's parameters later,
    // because only the processor knows the IDs and ranges.
    struct ParameterSetting
    {
        std::string id;
        std::string value;
    };

    struct Options
    {
        static constexpr int defaultBlockSize = 512;
        static constexpr int maxBlockSize = 65536;

        Action action = Action::render;
        std::string inputPath;
        std::string outputPath;
        int blockSize = defaultBlockSize;
        std::vector<ParameterSetting> settings; // in command-line order; a later one wins
        bool trimLatency = false;
        bool summary = false;
        bool progress = true;

        // Applied in this order before the --set values: state blob, factory preset, preset file.
        std::string stateInPath;
        std::string factoryPreset;
        std::string presetFilePath;
        std::string stateOutPath; // written after the render
    };

    // Throws UsageError. Stops at -h/--help, so that help works whatever else is typed.
    Options parseCommandLine (const std::vector<std::string>& args);

    void printUsage (std::ostream& out);
}
