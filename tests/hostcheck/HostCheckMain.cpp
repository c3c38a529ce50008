// Loads the built plug-in bundles through JUCE's VST3 and LV2 hosting and checks what a
// host sees of them.
//
// Usage: velk-hostcheck --vst3 BUNDLE --lv2 BUNDLE [--render VELK_RENDER] [--scratch DIR]
//                       [gtest options]

#include "IgnoreXErrors.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstdio>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    using velk::hostcheck::paths;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (i + 1 >= argc)
        {
            std::fprintf (stderr, "velk-hostcheck: unknown or incomplete option %s\n", argv[i]);
            return 2;
        }

        const juce::File value (juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]));
        if (arg == "--vst3")
            paths().vst3 = value;
        else if (arg == "--lv2")
            paths().lv2 = value;
        else if (arg == "--render")
            paths().render = value;
        else if (arg == "--scratch")
            paths().scratch = value;
        else
        {
            std::fprintf (stderr, "velk-hostcheck: unknown option %s\n", arg.toRawUTF8());
            return 2;
        }
    }

    if (testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    if (paths().scratch == juce::File())
        paths().scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-hostcheck");

    // The plug-ins open their windows through the same Xlib as this program; a bare
    // virtual display lacks window-manager atoms, and Xlib's default handler would end
    // the process on the first error.
    velk::x11::ignoreXErrors();

    const juce::ScopedJuceInitialiser_GUI juceRunning;
    int result = 1;
    {
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());
        formats.addFormat (new juce::LV2PluginFormat());
        velk::hostcheck::setFormatManager (&formats);

        result = RUN_ALL_TESTS();

        velk::hostcheck::setFormatManager (nullptr);
    }
    return result;
}
