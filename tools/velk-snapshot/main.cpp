// velk-snapshot: runs audio through the processor, then draws the editor (or the main
// panel alone) into a PNG, so that the spectrum curve and the harmonic glow show real
// data. Works without a screen: everything is painted into an image.

#include "../common/IgnoreXErrors.h"
#include "../common/PrepareLikeHost.h"
#include "../velk-render/CommandLine.h"
#include "../velk-render/Errors.h"
#include "../velk-render/ParameterSettings.h"
#include "../velk-render/Paths.h"
#include "PluginEditor.h"
#include "menubar/MenuBar.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <iostream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Parsed command line. A width or height of 0 means "use the editor's own size", an empty
    // input means "use the generated signal", and settings collects every --set in order.
    struct Options
    {
        std::string out, input, view = "editor";
        int width = 0, height = 0;
        int scale = MenuBar::scale100;
        std::vector<velk::render::ParameterSetting> settings;
    };

    // The list is built on the first call and kept. parse checks --view against it, and the names
    // ending in "-dialog" are the ones isDialogView treats as needing a display.
    const juce::StringArray& viewNames()
    {
        static const juce::StringArray names { "editor", "panel", "preset-menu", "size-menu", "save-dialog", "rename-dialog",
                                               "delete-dialog", "overwrite-dialog", "success-dialog" };
        return names;
    }

    // main applies this test to every argument, not only to the value after --view.
    bool isDialogView (const std::string& view) { return juce::String (view).endsWith ("-dialog"); }

    void printUsage()
    {
        std::cout << "Usage: velk-snapshot --out FILE.png [--scale 50|75|100|125|150] [--width W] [--height H]\n"
                     "                     [--input FILE.wav] [--set id=value]... [--view VIEW]\n"
                     "       velk-snapshot --compare A.png B.png [--tolerance N]\n"
                     "VIEW: editor (default), panel, preset-menu, size-menu, save-dialog, rename-dialog,\n"
                     "      delete-dialog, overwrite-dialog, success-dialog\n"
                     "\n"
                     "Runs the input (or, without --input, 4 s of a generated tone-and-noise mix at\n"
                     "48 kHz) through the processor and draws the editor into a PNG, at the size the\n"
                     "window opens with on a 1920 x 1055 work area at the chosen display size (100 %:\n"
                     "1121 x 696), or at --width/--height (the other follows the 1.61 aspect ratio).\n"
                     "Menus are drawn row by row with the menu look-and-feel; dialogs are real alert\n"
                     "windows, so they need an X display (the tool starts Xvfb itself when there is none).\n"
                     "Three sample user presets exist in a private folder for the menus and dialogs.\n"
                     "--set takes the same ID=VALUE as velk-render.\n"
                     "\n"
                     "--compare prints how far two pictures of the same size differ: the largest\n"
                     "difference of any colour channel or alpha (0..255) and where it is, and how many\n"
                     "pixels differ by more than N (default 2) in some channel.\n";
    }

    // Two pictures side by side, channel by channel, over black so that the colour of a
    // nearly transparent pixel does not count for more than it shows.
    int compare (const std::vector<std::string>& args)
    {
        // The whole argument list arrives here. The word --compare is skipped wherever it appears,
        // --tolerance takes the next argument (getIntValue turns non-numeric text into 0), and
        // every other argument is treated as a file.
        std::vector<std::string> files;
        int tolerance = 2;
        for (size_t i = 0; i < args.size(); ++i)
        {
            if (args[i] == "--compare")
                continue;
            if (args[i] == "--tolerance" && i + 1 < args.size())
                tolerance = juce::String (args[++i]).getIntValue();
            else
                files.push_back (args[i]);
        }
        if (files.size() != 2)
            throw velk::render::UsageError ("--compare needs two PNG files");

        juce::Image images[2];
        for (size_t k = 0; k < 2; ++k)
        {
            images[k] = juce::ImageFileFormat::loadFrom (velk::render::toJuceFile (files[k]));
            if (! images[k].isValid())
                throw velk::render::RenderError ("cannot read '" + files[k] + "' as a picture");
        }
        // Different sizes are reported and return 1. When the sizes are equal the function returns
        // 0 even if pixels differ, and judging the printed numbers is left to the caller.
        if (images[0].getBounds() != images[1].getBounds())
        {
            std::cout << "sizes differ: " << images[0].getWidth() << " x " << images[0].getHeight() << " and "
                      << images[1].getWidth() << " x " << images[1].getHeight() << '\n';
            return 1;
        }

        int largest = 0, worstX = 0, worstY = 0;
        long over = 0;
        // The pixel count is computed as a long so the product of width and height is not formed
        // in int.
        const long total = (long) images[0].getWidth() * images[0].getHeight();
        for (int y = 0; y < images[0].getHeight(); ++y)
            for (int x = 0; x < images[0].getWidth(); ++x)
            {
                const auto a = images[0].getPixelAt (x, y), b = images[1].getPixelAt (x, y);
                // Compositing each pixel onto opaque black weights its colour by its alpha. A pure
                // red pixel and a pure blue pixel that are both fully transparent therefore both
                // become black and count as equal in colour. Alpha itself is compared as stored.
                const auto oa = juce::Colours::black.overlaidWith (a), ob = juce::Colours::black.overlaidWith (b);
                const int d = std::max ({ std::abs (oa.getRed() - ob.getRed()), std::abs (oa.getGreen() - ob.getGreen()),
                                          std::abs (oa.getBlue() - ob.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
                // Using a strict comparison keeps the first pixel, in row-major order, that
                // reaches the largest difference.
                if (d > largest)
                    largest = d, worstX = x, worstY = y;
                over += d > tolerance ? 1 : 0;
            }

        std::cout << "largest difference " << largest << "/255 at (" << worstX << ", " << worstY << "); " << over << " of "
                  << total << " pixels (" << juce::String (100.0 * (double) over / (double) total, 4) << " %) differ by more than "
                  << tolerance << '\n';
        return 0;
    }

    int parsePositive (const std::string& what, const std::string& value)
    {
        const auto v = juce::String (value).getIntValue();
        // Converting the value back to text must give the same string. This rejects "100px",
        // "+100", " 100" and "0100" as well as values outside 16 to 8192.
        if (v < 16 || v > 8192 || juce::String (v) != juce::String (value))
            throw velk::render::UsageError (what + " must be a whole number from 16 to 8192, not '" + value + "'");
        return v;
    }

    // next() advances i past the value it returns, so the loop never sees a value as an option.
    // --help prints and exits at once, even after other arguments. A later --scale, --view,
    // --width or --height replaces an earlier one, while --set accumulates.
    Options parse (const std::vector<std::string>& args)
    {
        Options o;
        for (size_t i = 0; i < args.size(); ++i)
        {
            const auto& a = args[i];
            auto next = [&] () -> const std::string& {
                if (i + 1 >= args.size())
                    throw velk::render::UsageError ("option " + a + " needs a value");
                return args[++i];
            };

            if (a == "--help" || a == "-h") { printUsage(); std::exit (0); }
            else if (a == "--out") o.out = next();
            else if (a == "--input") o.input = next();
            else if (a == "--width") o.width = parsePositive ("--width", next());
            else if (a == "--height") o.height = parsePositive ("--height", next());
            else if (a == "--view") o.view = next();
            else if (a == "--scale")
            {
                const auto& v = next();
                const juce::String key (v);
                // A scale key is accepted only when turning it into an index and back into a key
                // gives the trimmed input again.
                if (MenuBar::guiScaleKey (MenuBar::guiScaleIndexForKey (key)) != key.trim())
                    throw velk::render::UsageError ("--scale must be 50, 75, 100, 125 or 150, not '" + v + "'");
                o.scale = MenuBar::guiScaleIndexForKey (key);
            }
            else if (a == "--set")
            {
                const auto& s = next();
                const auto eq = s.find ('=');
                // An empty ID is rejected. An empty value, as in "id=", is passed on unchanged.
                if (eq == std::string::npos || eq == 0)
                    throw velk::render::UsageError ("--set needs ID=VALUE, not '" + s + "'");
                o.settings.push_back ({ s.substr (0, eq), s.substr (eq + 1) });
            }
            else
                throw velk::render::UsageError ("unknown argument '" + a + "' (see --help)");
        }
        if (o.out.empty())
            throw velk::render::UsageError ("missing --out FILE.png");
        // The view is checked only after every argument has been read, so the last --view given is
        // the one that counts.
        if (! viewNames().contains (juce::String (o.view)))
            throw velk::render::UsageError ("--view must be one of " + viewNames().joinIntoString ("|").toStdString()
                                            + ", not '" + o.view + "'");
        return o;
    }

    // A stand-in for programme material: three tones and some noise, so the processed
    // curve has peaks and the harmonics have something to grow from.
    juce::AudioBuffer<float> generatedSignal (double sampleRate)
    {
        // Four seconds at 48000 Hz is 192000 frames. The fixed seed makes the picture the same on
        // every run. The peak stays at or below 0.25 + 0.12 + 0.08 + 0.03 = 0.48, and only the
        // noise differs between the two channels.
        const int length = (int) (4.0 * sampleRate);
        juce::AudioBuffer<float> buffer (2, length);
        juce::Random random (7);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            const double tones = 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                               + 0.12 * std::sin (2.0 * juce::MathConstants<double>::pi * 1100.0 * t)
                               + 0.08 * std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * t);
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, (float) tones + 0.03f * (2.0f * random.nextFloat() - 1.0f));
        }
        return buffer;
    }

    // Reads at most 60 seconds of the file, which is 2,880,000 frames at 48 kHz. sampleRate is set
    // only after the read, so a failure leaves the caller's value untouched.
    juce::AudioBuffer<float> readInput (const std::string& path, double& sampleRate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (velk::render::toJuceFile (path)));
        if (reader == nullptr)
            throw velk::render::RenderError ("input '" + path + "' is missing or not a readable audio file");
        if (reader->numChannels < 1 || reader->numChannels > 2)
            throw velk::render::RenderError ("input '" + path + "' must be mono or stereo");
        const auto frames = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (60.0 * reader->sampleRate));
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, frames);
        // For a stereo file both channels are read; for a mono file only the left channel is read.
        reader->read (&buffer, 0, frames, 0, true, reader->numChannels > 1);
        sampleRate = reader->sampleRate;
        return buffer;
    }

    // Draws a pop-up menu with the same look-and-feel calls JUCE's menu window makes:
    // background, then each row at its ideal height.
    juce::Image renderMenu (const juce::PopupMenu& menu, MenuBarLookAndFeel& lnf, int minimumWidth, int standardHeight)
    {
        // Each row points at an item inside menu and records the height chosen for it. Both passes
        // run while menu is alive and unchanged.
        struct Row
        {
            const juce::PopupMenu::Item* item;
            int height;
        };
        std::vector<Row> rows;
        // The width starts at the requested minimum and grows to the widest row plus the borders
        // and 20 pixels when the item has a submenu.
        int width = minimumWidth, total = 0;
        constexpr int border = 2;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            int w = 0, h = 0;
            lnf.getIdealPopupMenuItemSize (item.text, item.isSeparator, standardHeight, w, h);
            if (item.isSectionHeader)
                h += h / 2; // headers stand a little taller, as in JUCE's own menu window
            width = std::max (width, w + 2 * border + (item.subMenu != nullptr ? 20 : 0));
            rows.push_back ({ &item, h });
            total += h;
        }

        // The ARGB image starts fully transparent, so anything the background does not paint stays
        // see-through in the PNG.
        juce::Image image (juce::Image::ARGB, width, total + 2 * border, true);
        juce::Graphics g (image);
        lnf.drawPopupMenuBackground (g, width, total + 2 * border);

        int y = border;
        for (const auto& row : rows)
        {
            const juce::Rectangle<int> area (border, y, width - 2 * border, row.height);
            const auto& item = *row.item;
            if (item.isSectionHeader)
                lnf.drawPopupMenuSectionHeader (g, area, item.text);
            else
                lnf.drawPopupMenuItem (g, area, item.isSeparator, item.isEnabled, false, item.isTicked,
                                       item.subMenu != nullptr, item.text, item.shortcutKeyDescription, nullptr, nullptr);
            y += row.height;
        }
        return image;
    }

    juce::Image snapshotOfTopDialog()
    {
        // Pumps messages for 100 ms so that the dialog opened by the call before this one is on
        // screen before the topmost modal component is fetched.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        if (modal == nullptr)
            throw velk::render::RenderError ("the dialog did not open");
        return modal->createComponentSnapshot (modal->getLocalBounds(), true, 1.0f);
    }

    // Presets for the menus and dialogs to show, in folders of the tool's own, so the
    // pictures never depend on (or touch) the user's files.
    struct PrivateFolders
    {
        // createTempFile yields a fresh path, which is then made a directory. XDG_DATA_HOME and
        // XDG_CONFIG_HOME point inside it, so any code that follows those variables reads and
        // writes only here.
        PrivateFolders()
        {
            root = juce::File::createTempFile ("velk-snapshot");
            root.createDirectory();
            setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        }
        // Deletes the whole tree, including the sample presets, when the object goes out of scope.
        ~PrivateFolders() { root.deleteRecursively(); }
        juce::File root;
    };

    int run (const std::vector<std::string>& args)
    {
        const auto options = parse (args);
        // Created before the processor, so the environment is set before the processor exists and
        // the folders are deleted only after the processor is gone.
        const PrivateFolders folders;

        VelkExciterAudioProcessor processor;
        const auto settings = velk::render::resolveSettings (processor, options.settings);

        double sampleRate = 48000.0;
        // The generated signal uses the default 48000 Hz. readInput replaces the rate with the
        // file's own rate.
        auto signal = options.input.empty() ? generatedSignal (sampleRate) : readInput (options.input, sampleRate);
        const int channels = signal.getNumChannels();

        // The sample presets are saved before the --set values are applied, so they hold the
        // processor's starting state.
        for (auto* name : { "Bright Vocal", "My Drums", "Warm Bus" })
            processor.saveUserPreset (name);
        processor.setCurrentPresetInfo ("Presets", false, false);
        velk::render::applySettings (processor, settings);

        // The last block may be shorter: 192000 frames divide exactly into 375 blocks of 512,
        // while a 1000-frame file gives blocks of 512 and 488.
        constexpr int block = 512;
        {
            // The processor measures only while something shows the spectra: here the
            // picture does. Take the newest measurement after every block, as an open
            // editor would, so the newest spectrum wins.
            const VelkExciterAudioProcessor::ScopedAnalysis analysis (processor);
            if (! velk::host::prepareLikeHost (processor, sampleRate, block, channels))
                throw velk::render::RenderError ("the processor does not accept " + std::to_string (channels) + " channel(s)");

            juce::MidiBuffer midi;
            for (int start = 0; start < signal.getNumSamples(); start += block)
            {
                const int n = std::min (block, signal.getNumSamples() - start);
                // The view refers to signal's own channel data from start onwards without copying
                // it, so processBlock writes its output back into signal.
                juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), channels, start, n);
                processor.processBlock (view, midi);
                processor.takeLatestSnapshot();
            }
        }

        // The editor is created only after the analysis scope has closed, so it opens with the
        // spectrum taken from the last block.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // The concrete editor type is needed to set workAreaProvider and to reach the menu bar and
        // the main panel.
        auto* editorComponent = dynamic_cast<VelkExciterAudioProcessorEditor*> (editor.get());
        if (editorComponent == nullptr)
            throw velk::render::RenderError ("the processor did not create its editor");

        // The window as it opens on a 1920 x 1055 work area at the chosen display size.
        editorComponent->workAreaProvider = [] { return juce::Rectangle<int> (0, 0, 1920, 1055); };
        editorComponent->getMenuBar().onGuiScalePresetChanged ((MenuBar::GuiScalePreset) options.scale);

        // These are whatever size the editor has after the scale change. Either option overrides
        // them.
        int w = editorComponent->getWidth(), h = editorComponent->getHeight();
        // A width alone sets the height from the aspect ratio: with a ratio of 1.61, 1610 gives
        // 1000. A height alone gives the width the same way. With both, the ratio is ignored.
        if (options.width > 0)
        {
            w = options.width;
            h = options.height > 0 ? options.height : juce::roundToInt ((float) w / processor.appInfo.aspectRatio);
        }
        else if (options.height > 0)
        {
            h = options.height;
            w = juce::roundToInt ((float) h * processor.appInfo.aspectRatio);
        }
        editorComponent->setSize (w, h);

        auto& menuBar = editorComponent->getMenuBar();
        juce::Image image;

        // Every snapshot includes child components and is taken at scale 1.0, so one component
        // pixel becomes one image pixel.
        if (options.view == "editor")
            image = editorComponent->createComponentSnapshot (editorComponent->getLocalBounds(), true, 1.0f);
        else if (options.view == "panel")
            image = editorComponent->getMainPanel().createComponentSnapshot (editorComponent->getMainPanel().getLocalBounds(), true, 1.0f);
        else if (options.view == "preset-menu" || options.view == "size-menu")
        {
            menuBar.resized(); // sets the menu metrics from the bar height
            const float barH = (float) menuBar.getHeight();
            const bool presets = options.view == "preset-menu";
            auto menu = presets ? menuBar.buildPresetMenu() : menuBar.buildSettingsMenu();
            // Example with a 40-pixel bar: the preset menu is at least max(160, 180) = 180 wide,
            // the settings menu at least max(112, 130) = 130 wide, and the standard row height is
            // 13.
            image = renderMenu (menu, menuBar.menuLookAndFeel,
                                juce::roundToInt (presets ? std::max (4.0f * barH, 180.0f) : std::max (2.8f * barH, 130.0f)),
                                juce::roundToInt (0.33f * barH));
        }
        else
        {
            if (options.view == "save-dialog")
                menuBar.showSavePresetDialog();
            else if (options.view == "rename-dialog")
                menuBar.showRenamePresetDialog ("My Drums");
            else if (options.view == "delete-dialog")
                menuBar.confirmDeletePreset ("My Drums");
            else if (options.view == "success-dialog")
                menuBar.showSuccessMessage ("Success", "Preset \"My Drums\" has been saved.");
            else if (options.view == "overwrite-dialog")
            {
                // The save dialog is opened, given the name of a preset saved at the start, and
                // closed with result 1. The dialog that is on top afterwards is the one
                // snapshotOfTopDialog captures.
                menuBar.showSavePresetDialog();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
                auto* save = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
                if (save == nullptr || save->getTextEditor ("presetName") == nullptr)
                    throw velk::render::RenderError ("the save dialog did not open");
                save->getTextEditor ("presetName")->setText ("My Drums");
                save->exitModalState (1);
            }
            image = snapshotOfTopDialog();
        }

        const auto file = velk::render::toJuceFile (options.out);
        // The PNG is written to a hidden file next to the target and then moved into place, so the
        // target never holds a partly written picture.
        const auto temp = file.getSiblingFile ("." + file.getFileName() + ".tmp");
        {
            juce::FileOutputStream stream (temp);
            if (! stream.openedOk())
                throw velk::render::RenderError ("cannot write '" + options.out + "'");
            // A FileOutputStream opened on an existing file starts at its end, so the stream
            // rewinds and truncates to drop a stale temporary file.
            stream.setPosition (0);
            stream.truncate();
            juce::PNGImageFormat png;
            if (! png.writeImageToStream (image, stream))
                throw velk::render::RenderError ("PNG encoding failed");
        }
        // The temporary file is removed if the move fails, so nothing is left next to the target.
        if (! temp.moveFileTo (file))
        {
            temp.deleteFile();
            throw velk::render::RenderError ("cannot write '" + options.out + "'");
        }

        std::cout << options.out << ": " << image.getWidth() << " x " << image.getHeight() << ", " << options.view << '\n';
        // The editor is destroyed explicitly here, while the processor and the private folders it
        // may use still exist.
        editor.reset();
        return 0;
    }
}

int main (int argc, char** argv)
{
    // Alert windows are desktop windows: without a display, run again under Xvfb.
    const std::vector<std::string> all (argv + 1, argv + argc);
    // Any argument ending in "-dialog" counts as a dialog request, wherever it appears.
    const bool wantsDialog = std::find_if (all.begin(), all.end(), [] (const std::string& a) { return isDialogView (a); }) != all.end();
    // The process restarts under xvfb-run only when there is no display and it has not already
    // restarted. The child inherits VELK_SNAPSHOT_UNDER_XVFB, which stops it from restarting
    // again.
    if (wantsDialog && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        && juce::SystemStats::getEnvironmentVariable ("VELK_SNAPSHOT_UNDER_XVFB", {}).isEmpty())
    {
        setenv ("VELK_SNAPSHOT_UNDER_XVFB", "1", 1);
        // The command is xvfb-run with its own options, then the original argv including the
        // program path, and ends with the null pointer execvp requires.
        std::vector<char*> command { const_cast<char*> ("xvfb-run"), const_cast<char*> ("-a"), const_cast<char*> ("-s"),
                                     const_cast<char*> ("-screen 0 1920x1080x24 -nolisten tcp") };
        for (int i = 0; i < argc; ++i)
            command.push_back (argv[i]);
        command.push_back (nullptr);
        // execvp replaces this process and returns only if it could not start xvfb-run.
        execvp ("xvfb-run", command.data());
        std::cerr << "velk-snapshot: error: this view needs an X display and xvfb-run could not be started\n";
        return 1;
    }

    // X error handling is set up before the JUCE GUI initialiser, which stays alive until main
    // returns.
    velk::x11::ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    try
    {
        // A "--compare" anywhere among the arguments selects comparison mode, and every other
        // argument is then handled by compare. Usage errors exit with 2 and other failures with 1.
        if (std::find (all.begin(), all.end(), "--compare") != all.end())
            return compare (all);
        return run (std::vector<std::string> (argv + 1, argv + argc));
    }
    catch (const velk::render::UsageError& e)
    {
        std::cerr << "velk-snapshot: error: " << e.what() << '\n';
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "velk-snapshot: error: " << e.what() << '\n';
        return 1;
    }
}
