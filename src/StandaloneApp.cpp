// The Standalone app: JUCE's Standalone window and plug-in holder, started by an app class
// of our own so that the window reaches the screen only once it has its final size.
//
// JUCE's window maps its native window while it is still being built: every time its
// constructor changes the constrainer or the resizability, the window is re-created and
// brought to the front, which maps it at whatever size it has then (1 x 1 at the top-left
// corner, then JUCE's 128 x 128 minimum). The editor and the real size come afterwards.
// With no window manager the X server applies each later move and resize at once, so
// nothing shows. A window manager, though, takes the early window under management and
// answers with configure events that describe those early sizes; they arrive after the
// editor is in place, the window adopts them, and the editor is squeezed to its minimum,
// after which the window shrinks to fit it. That is the 509 x 375 window at 0,0 seen
// under openbox; the editor remembers that size like any other, so the plug-in state
// saved on quitting brings it back at the next launch. So the app throws that early
// native window away and shows a fresh one that is created at the right size before it
// is mapped.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#if JucePlugin_Build_Standalone && JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
    class VelkStandaloneApp final : public juce::JUCEApplication
    {
    public:
        VelkStandaloneApp()
        {
            // The same settings file JUCE's own Standalone app uses, so existing
            // audio-device choices and the saved plug-in state carry over.
            juce::PropertiesFile::Options options;
            options.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";
           #if JUCE_LINUX || JUCE_BSD
            options.folderName = "~/.config";
           #endif
            appProperties.setStorageParameters (options);
        }

        const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            {
                // No screen: the plug-in still runs on the audio device.
                pluginHolder = createPluginHolder();
                return;
            }

            mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                createPluginHolder());

            showWithFreshNativeWindow (*mainWindow);
        }

        void shutdown() override
        {
            pluginHolder = nullptr;
            mainWindow = nullptr;
            appProperties.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            if (pluginHolder != nullptr)
                pluginHolder->savePluginState();

            if (mainWindow != nullptr)
                mainWindow->pluginHolder->savePluginState();

            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, []
                {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            }
            else
            {
                quit();
            }
        }

    private:
        std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
        {
            return std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false);
        }

        static void showWithFreshNativeWindow (juce::ResizableWindow& window)
        {
            // Events the window manager queued for the early window die with it.
            window.removeFromDesktop();
            window.addToDesktop();

            // A new native window starts without the size limits, and the window manager
            // reads them when it takes the window, so they go on before it is mapped.
            if (auto* peer = window.getPeer())
                peer->setConstrainer (window.getConstrainer());

            window.setVisible (true);
        }

        juce::ApplicationProperties appProperties;
        std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
        std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    };
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new VelkStandaloneApp(); }

#endif
