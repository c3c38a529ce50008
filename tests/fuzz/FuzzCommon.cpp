/*
 * Shared support for the fuzz targets. It starts JUCE once per process and creates a private
 * scratch folder for the XDG data and config paths to point into. A failure routine either aborts
 * or passes the message to an installed hook. Parameter readers supply the values and range checks
 * used by the targets.
 */
#include "FuzzCommon.h"

#include <cstdio>
#include <cstdlib>

namespace velk::fuzz
{
namespace
{
    FailureHook failureHook = nullptr;
}

juce::File scratchRoot()
{
    // The current time and a random number make the folder name unlikely to clash with another
    // fuzzing process; the static builds it only once.
    static const juce::File root = []
    {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("velk-fuzz-" + juce::String (juce::Time::getCurrentTime().toMilliseconds())
                                      + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
        dir.createDirectory();
        return dir;
    }();
    return root;
}

void initialiseOnce()
{
    static const bool done = []
    {
        // Leaked on purpose: libFuzzer leaves through exit(), after which JUCE's
        // shutdown order is not ours to control.
        new juce::ScopedJuceInitialiser_GUI();
        // Later reads of these variables resolve into the scratch folder rather than the user's
        // own.
        setenv ("XDG_DATA_HOME", scratchRoot().getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", scratchRoot().getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        // Removes the scratch folder when the process exits through exit().
        std::atexit ([] { scratchRoot().deleteRecursively(); });
        return true;
    }();
    juce::ignoreUnused (done);
}

void setFailureHook (FailureHook hook) { failureHook = hook; }

void fail (const char* what)
{
    // With a hook installed, as in replay, execution returns to the caller and continues past the
    // failed check.
    if (failureHook != nullptr)
    {
        failureHook (what);
        return;
    }
    std::fprintf (stderr, "velk fuzz check failed: %s\n", what);
    std::abort();
}

std::vector<float> parameterValues (VelkExciterAudioProcessor& proc)
{
    std::vector<float> values;
    for (const auto& id : VelkExciterAudioProcessor::parameterIds())
        values.push_back (proc.parameters.getRawParameterValue (id)->load());
    return values;
}

bool allWithinRange (VelkExciterAudioProcessor& proc)
{
    for (const auto& id : VelkExciterAudioProcessor::parameterIds())
    {
        const auto* p = proc.parameters.getParameter (id);
        const float v = proc.parameters.getRawParameterValue (id)->load();
        const auto range = proc.parameters.getParameterRange (id);
        // A missing parameter counts as a failure, as do NaN and infinite values.
        if (p == nullptr || ! std::isfinite (v) || v < range.start || v > range.end)
            return false;
    }
    return true;
}

} // namespace velk::fuzz
