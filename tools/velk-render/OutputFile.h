#pragma once

#include <string>

namespace velk::render
{
    // Refuses an output path that is a directory, lies in a directory that does not
    // exist or cannot be written, or names the input file (also through another
    // spelling, a symbolic link or a hard link). Throws UsageError or RenderError.
    void checkOutputPath (const std::string& inputPath, const std::string& outputPath);

    // A hidden temporary file next to the output. It becomes the output only through
    // commit(); otherwise it is removed, also when the process is interrupted by
    // SIGINT, SIGTERM or SIGHUP, so a failed render never leaves a partial file.
    class PendingOutput
    {
    public:
        explicit PendingOutput (const std::string& targetPath);
        ~PendingOutput();

        PendingOutput (const PendingOutput&) = delete;
        PendingOutput& operator= (const PendingOutput&) = delete;

        const std::string& temporaryPath() const noexcept { return tempPath; }

        // Flushes the finished temporary file to disk and renames it over the target.
        void commit();

    private:
        std::string target, tempPath;
        bool committed = false;
    };
}
