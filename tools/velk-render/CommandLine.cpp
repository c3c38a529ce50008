/*
 * Turns the tool's argument list into an Options value and prints the matching help text. Both
 * work from one table of option rows: parsing looks a row up by its long or short name, gets the
 * row's value if it takes one, and lets the row's apply function store it. Arguments that are not
 * options are kept in order and fill whichever of the input and output paths the -i and -o options
 * left empty. Listing actions must come without files, and help returns as soon as it is seen.
 * Every error is thrown as UsageError.
 */
#include "CommandLine.h"

#include "Errors.h"

#include <algorithm>
#include <charconv>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string_view>

namespace velk::render
{
    namespace
    {
        // Every option is one row here, so that adding one touches neither the parser
        // nor the help text.
        struct OptionRow
        {
            // Matched against the text after "--", so "--block" finds the row named "block".
            std::string_view longName;
            char shortName;             // 0 when there is none
            std::string_view valueName; // empty for a flag
            std::string_view help;
            // Stores the already split value into the options. For flags it gets an empty string,
            // which it ignores.
            void (*apply) (Options&, const std::string& value);
        };

        // Only used for paths that may be given once. For example, "-i a.wav -i b.wav" fails here
        // instead of quietly keeping b.wav.
        void setPath (std::string& target, std::string_view what, const std::string& value)
        {
            if (value.empty())
                throw UsageError (std::string (what) + " file name is empty");
            if (! target.empty())
                throw UsageError (std::string (what) + " file given twice ('" + target + "' and '" + value + "')");
            target = value;
        }

        // std::from_chars accepts no sign or spaces in front and stops at the first character it
        // cannot use. So "+512" fails, and "512k" fails because end stops before the 'k'. A number
        // too big for long long sets ec to result_out_of_range. Because n is checked against 1 to
        // maxBlockSize before the cast, it always fits in an int.
        void setBlockSize (Options& o, const std::string& value)
        {
            long long n = 0;
            const auto [end, ec] = std::from_chars (value.data(), value.data() + value.size(), n);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size()
                || n < 1 || n > Options::maxBlockSize)
                throw UsageError ("block size must be a whole number from 1 to " + std::to_string (Options::maxBlockSize)
                                  + ", got '" + value + "'");
            o.blockSize = (int) n;
        }

        // The split is at the first '=', so "--set a=b=c" gives ID "a" and value "b=c". "=3" and
        // "a=" are rejected because the ID or the value would be empty.
        void addSetting (Options& o, const std::string& value)
        {
            const auto equals = value.find ('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size())
                throw UsageError ("--set needs ID=VALUE, e.g. --set frequency=3000, got '" + value + "'");
            o.settings.push_back ({ value.substr (0, equals), value.substr (equals + 1) });
        }

        // The row order is the order of the help listing. Rows with shortName 0 have no short form
        // and can only be typed as --name.
        const OptionRow optionTable[] = {
            { "input", 'i', "FILE", "input WAV file (or the first argument)",
              [] (Options& o, const std::string& v) { setPath (o.inputPath, "input", v); } },
            { "output", 'o', "FILE", "output WAV file (or the second argument)",
              [] (Options& o, const std::string& v) { setPath (o.outputPath, "output", v); } },
            { "set", 's', "ID=VALUE", "set a parameter (plain value); repeatable",
              addSetting },
            { "block", 'b', "N", "host block size, 1 to 65536 (default 512)",
              setBlockSize },
            { "trim-latency", 0, "", "line the output up with the input (see Latency)",
              [] (Options& o, const std::string&) { o.trimLatency = true; } },
            { "summary", 0, "", "print format, levels, latency, real-time factor",
              [] (Options& o, const std::string&) { o.summary = true; } },
            { "no-progress", 0, "", "never show the progress bar",
              [] (Options& o, const std::string&) { o.progress = false; } },
            { "preset", 0, "NAME", "apply a factory preset (before any --set)",
              [] (Options& o, const std::string& v) { o.factoryPreset = v; } },
            { "preset-file", 0, "PATH", "load a user preset file (before any --set)",
              [] (Options& o, const std::string& v) { setPath (o.presetFilePath, "preset file", v); } },
            { "state-in", 0, "FILE", "apply a host state blob before rendering",
              [] (Options& o, const std::string& v) { setPath (o.stateInPath, "state input", v); } },
            { "state-out", 0, "FILE", "write the host state blob after rendering",
              [] (Options& o, const std::string& v) { setPath (o.stateOutPath, "state output", v); } },
            { "list-params", 0, "", "list parameter IDs, ranges and defaults; exit",
              [] (Options& o, const std::string&) { o.action = Action::listParameters; } },
            { "list-presets", 0, "", "list the factory presets and the stored user presets; exit",
              [] (Options& o, const std::string&) { o.action = Action::listPresets; } },
            { "help", 'h', "", "show this help and exit",
              [] (Options& o, const std::string&) { o.action = Action::help; } },
        };

        const OptionRow* findLong (std::string_view name)
        {
            const auto it = std::find_if (std::begin (optionTable), std::end (optionTable),
                                          [name] (const OptionRow& s) { return s.longName == name; });
            return it != std::end (optionTable) ? &*it : nullptr;
        }

        // The shortName != 0 test keeps rows that have no short form from matching a zero
        // character.
        const OptionRow* findShort (char name)
        {
            const auto it = std::find_if (std::begin (optionTable), std::end (optionTable),
                                          [name] (const OptionRow& s) { return s.shortName != 0 && s.shortName == name; });
            return it != std::end (optionTable) ? &*it : nullptr;
        }

        // Error messages always use the long form, even when the user typed the short one.
        std::string displayName (const OptionRow& row)
        {
            return "--" + std::string (row.longName);
        }
    }

    Options parseCommandLine (const std::vector<std::string>& args)
    {
        Options o;
        std::vector<std::string> positional;
        bool onlyPositional = false;

        for (std::size_t i = 0; i < args.size(); ++i)
        {
            const std::string& arg = args[i];

            // A lone "-" and an empty string are shorter than two characters, so they are taken as
            // file names. After "--", every argument is a file name, even one that starts with
            // '-'.
            if (onlyPositional || arg.size() < 2 || arg[0] != '-')
            {
                positional.push_back (arg);
                continue;
            }

            if (arg == "--")
            {
                onlyPositional = true;
                continue;
            }

            const OptionRow* row = nullptr;
            std::optional<std::string> attachedValue;
            std::string typed = arg;

            // For "--set=frequency=3000" the first '=' splits off typed "--set" and attached value
            // "frequency=3000". addSetting then splits that value again at its own first '='.
            // "--=x" looks up an empty long name and ends as an unknown option.
            if (arg.starts_with ("--"))
            {
                const auto equals = arg.find ('=');
                if (equals != std::string::npos)
                {
                    typed = arg.substr (0, equals);
                    attachedValue = arg.substr (equals + 1);
                }
                row = findLong (std::string_view (typed).substr (2));
            }
            else if (arg.size() == 2)
            {
                row = findShort (arg[1]);
            }

            if (row == nullptr)
                throw UsageError ("unknown option '" + typed + "' (see --help)");

            std::string value;
            // A flag never takes the next argument. So in "--summary out.wav" the file name stays
            // a positional argument.
            if (row->valueName.empty())
            {
                if (attachedValue)
                    throw UsageError ("option " + displayName (*row) + " takes no value");
            }
            else if (attachedValue)
            {
                value = *attachedValue;
            }
            else if (i + 1 < args.size())
            {
                value = args[++i];
            }
            else
            {
                throw UsageError ("option " + displayName (*row) + " needs a value: " + displayName (*row) + " "
                                  + std::string (row->valueName));
            }

            // Options are applied in command-line order. Because action is overwritten each time,
            // the last listing option typed wins.
            row->apply (o, value);

            // Help returns before any later argument is read and before the file checks. So
            // "--help --block 0" prints help instead of a block-size error.
            if (o.action == Action::help)
                return o;
        }

        // Only the two listing actions reach this point, because help has already returned. A file
        // given by position or by -i/-o is an error for them.
        if (o.action != Action::render)
        {
            if (! positional.empty() || ! o.inputPath.empty() || ! o.outputPath.empty())
                throw UsageError (std::string (o.action == Action::listPresets ? "--list-presets" : "--list-params") + " takes no files");
            return o;
        }

        // Positional files fill the input first and then the output, skipping whichever -i/-o
        // already set. For example, "-o out.wav in.wav" makes in.wav the input.
        for (const auto& p : positional)
        {
            if (p.empty())
                throw UsageError ("empty file name");
            if (o.inputPath.empty())
                o.inputPath = p;
            else if (o.outputPath.empty())
                o.outputPath = p;
            else
                throw UsageError ("unexpected argument '" + p + "': input and output are already given");
        }

        // An empty input means that neither file was given, because a positional file always fills
        // the input before the output.
        if (o.inputPath.empty())
            throw UsageError ("missing input and output files (usage: velk-render [options] INPUT.wav OUTPUT.wav)");
        if (o.outputPath.empty())
            throw UsageError ("missing output file (usage: velk-render [options] INPUT.wav OUTPUT.wav)");

        return o;
    }

    void printUsage (std::ostream& out)
    {
        out << "Usage: velk-render [options] INPUT.wav OUTPUT.wav\n"
               "       velk-render [options] -i INPUT.wav -o OUTPUT.wav\n"
               "       velk-render --list-params | --list-presets\n"
               "\n"
               "Runs a WAV file through the Velk Vevudov exciter the way a host plays it: at the\n"
               "file's sample rate, in blocks of the host block size (the last one shorter), with\n"
               "the parameters set before playback starts.\n"
               "Reads 16- or 24-bit integer PCM or 32-bit float WAV, mono or stereo; writes a\n"
               "32-bit float WAV with the same channels, rate and length.\n"
               "\n"
               "Options:\n";

        for (const auto& row : optionTable)
        {
            // Rows without a short form get four spaces, so that every "--" lines up under "-x,
            // --".
            std::string left = row.shortName != 0 ? std::string ("-") + row.shortName + ", " : std::string ("    ");
            left.append ("--").append (row.longName);
            if (! row.valueName.empty())
                left.append (" ").append (row.valueName);

            // setw pads the left column to 24 characters. A left part of 24 or more characters
            // puts the help text on the next line, indented to the same column.
            out << "  " << std::left << std::setw (24) << left;
            if (left.size() >= 24)
                out << "\n  " << std::setw (24) << "";
            out << row.help << '\n';
        }

        out << "\n"
               "Options that take a value also accept --option=VALUE. Use -- before a file name\n"
               "that starts with '-'.\n"
               "\n"
               "Parameters take plain values, as the plug-in shows them (see --list-params):\n"
               "  --set frequency=3000     Hz            --set drive=9        dB\n"
               "  --set power=off          on/off, true/false or 1/0\n"
               "  --set oversampling=8x    1x, 2x, 4x, 8x, or the index 0 to 3 of that list\n"
               "\n"
               "Latency: the processor delays its output by a fixed number of samples (shown by\n"
               "--summary). Without --trim-latency the output keeps that delay and the last\n"
               "samples of the input's tail are cut; with it, the input is followed by that many\n"
               "zero samples and the first output samples are dropped, so the output lines up\n"
               "with the input. Either way the output is as long as the input.\n"
               "\n"
               "The real-time factor in the summary is the CPU time spent in the processor\n"
               "divided by the duration of the audio processed; below 1 is faster than real time.\n"
               "A progress bar is shown on stderr for inputs longer than 10 s when stderr is a\n"
               "terminal.\n"
               "\n"
               "The output file appears only after a successful render: it is written to a hidden\n"
               "temporary file in the same directory and renamed at the end, replacing any\n"
               "existing file. The output may not be the input file.\n"
               "\n"
               "Exit status: 0 success, 1 file or processing error, 2 command-line error.\n";
    }
}
