/*
 * Protects the output file from partial writes. checkOutputPath refuses output paths that cannot
 * be written or that name the input. PendingOutput creates a hidden temporary file next to the
 * target, and commit flushes it and renames it over the target. Until commit, the destructor
 * removes the temporary file. A signal handler does the same on SIGINT, SIGTERM or SIGHUP, reading
 * the path from file-level static state. That static state holds a single path and one set of
 * saved handlers, so it serves one PendingOutput at a time.
 */
#include "OutputFile.h"

#include "Errors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace velk::render
{
    namespace
    {
        // Read by the signal handler, which may only touch lock-free state and call
        // async-signal-safe functions (unlink, signal, raise).
        char signalTempPath[4096];
        // Set to 1 only after the whole path, with its terminator, has been copied into
        // signalTempPath. The handler therefore never reads a half-written name.
        volatile std::sig_atomic_t signalTempPathSet = 0;

        constexpr int cleanupSignals[] = { SIGINT, SIGTERM, SIGHUP };
        // The handlers that were in place before, so that restoreHandlers can put them back after
        // the render.
        struct sigaction previousActions[std::size (cleanupSignals)];

        extern "C" void removeTempAndReraise (int sig);
        // The handler is reset to SIG_DFL before the signal is raised again. This way the raised
        // signal takes its default action and ends the process, instead of entering this handler a
        // second time.
        extern "C" void removeTempAndReraise (int sig)
        {
            if (signalTempPathSet != 0)
                ::unlink (signalTempPath);

            // Die of the same signal, so that the shell sees what really happened.
            std::signal (sig, SIG_DFL);
            std::raise (sig);
        }

        void installCleanupHandlers()
        {
            struct sigaction action {};
            action.sa_handler = removeTempAndReraise;
            sigemptyset (&action.sa_mask);

            for (std::size_t i = 0; i < std::size (cleanupSignals); ++i)
                ::sigaction (cleanupSignals[i], &action, &previousActions[i]);
        }

        void restoreHandlers()
        {
            for (std::size_t i = 0; i < std::size (cleanupSignals); ++i)
                ::sigaction (cleanupSignals[i], &previousActions[i], nullptr);
        }

        // Must be called before anything else that may change errno.
        std::string errnoText()
        {
            return std::strerror (errno);
        }

        // A bare file name such as "out.wav" has an empty parent, which is taken as the current
        // directory.
        fs::path directoryOf (const fs::path& file)
        {
            const auto parent = file.parent_path();
            return parent.empty() ? fs::path (".") : parent;
        }

        // A best-effort flush: if the open fails, the sync is skipped without an error.
        void syncPath (const std::string& path, int flags)
        {
            const int fd = ::open (path.c_str(), flags);
            if (fd >= 0)
            {
                ::fsync (fd);
                ::close (fd);
            }
        }
    }

    void checkOutputPath (const std::string& inputPath, const std::string& outputPath)
    {
        std::error_code ec;
        const fs::path output (outputPath);

        // With an error code, is_directory returns false on failure instead of throwing. A path
        // that cannot be inspected is therefore not refused here.
        if (fs::is_directory (output, ec))
            throw RenderError ("output '" + outputPath + "' is a directory");

        const auto directory = directoryOf (output);
        if (! fs::is_directory (directory, ec))
            throw RenderError ("output directory '" + directory.string() + "' does not exist");
        // The directory needs both write and search permission, because the temporary file is
        // created in it and then renamed inside it.
        if (::access (directory.c_str(), W_OK | X_OK) != 0)
            throw RenderError ("cannot write to output directory '" + directory.string() + "': " + errnoText());

        const fs::path input (inputPath);
        // weakly_canonical resolves "." and ".." and symbolic links in the existing part of the
        // path. So "./a.wav" and "a.wav" compare equal. fs::equivalent also catches a hard link,
        // but it needs both files to exist, which is why the output is checked for existence
        // first.
        const auto resolvedInput = fs::weakly_canonical (fs::absolute (input, ec), ec);
        const auto resolvedOutput = fs::weakly_canonical (fs::absolute (output, ec), ec);

        if (resolvedInput == resolvedOutput || (fs::exists (output, ec) && fs::equivalent (input, output, ec)))
            throw UsageError ("output '" + outputPath + "' is the input file; choose another output path");
    }

    PendingOutput::PendingOutput (const std::string& targetPath) : target (targetPath)
    {
        const fs::path targetFile (targetPath);

        // Keeps the temporary name within NAME_MAX even for a long target name.
        auto name = targetFile.filename().string().substr (0, 200);
        // The pattern is "." plus at most 200 characters plus ".velk-render-XXXXXX". That is at
        // most 1 + 200 + 19 = 220 characters, which is below the usual 255-byte name limit.
        auto pattern = (directoryOf (targetFile) / ("." + name + ".velk-render-XXXXXX")).string();

        // Refusing sizes of 4096 or more makes sure the pattern and its terminator fit in
        // signalTempPath for the memcpy below.
        if (pattern.size() >= sizeof (signalTempPath))
            throw RenderError ("output path is too long");

        std::vector<char> buffer (pattern.begin(), pattern.end());
        buffer.push_back ('\0');

        // The handlers are restored by hand on failure, because the destructor does not run when a
        // constructor throws.
        installCleanupHandlers();
        const int fd = ::mkstemp (buffer.data());
        if (fd < 0)
        {
            const auto why = errnoText();
            restoreHandlers();
            throw RenderError ("cannot create a temporary file next to '" + targetPath + "': " + why);
        }

        tempPath = buffer.data();
        std::memcpy (signalTempPath, buffer.data(), buffer.size());
        signalTempPathSet = 1;

        // mkstemp makes the file private (0600); the output should get the permissions
        // any newly created file gets. umask can only be read by setting it.
        const auto mask = ::umask (0);
        ::umask (mask);
        ::fchmod (fd, 0666 & ~mask);
        ::close (fd);
    }

    PendingOutput::~PendingOutput()
    {
        // After a commit the temporary name no longer exists, because it was renamed, so nothing
        // is removed.
        if (! committed)
            ::unlink (tempPath.c_str());

        signalTempPathSet = 0;
        restoreHandlers();
    }

    // Because the temporary file lies in the target's directory, rename stays on one file system
    // and replaces the target in one step. If rename fails, committed stays false, so the
    // destructor removes the temporary file.
    void PendingOutput::commit()
    {
        syncPath (tempPath, O_RDONLY);

        if (::rename (tempPath.c_str(), target.c_str()) != 0)
            throw RenderError ("cannot rename the finished output to '" + target + "': " + errnoText());

        committed = true;
        // Cleared so that a later signal does not unlink a name that now belongs to nothing of
        // ours.
        signalTempPathSet = 0;
        // Syncing the directory makes the rename's new directory entry reach the disk.
        syncPath (directoryOf (fs::path (target)).string(), O_RDONLY | O_DIRECTORY);
    }
}
