/*
 * Gives components a screenless top-level window. RecordingWindow's createNewPeer returns a
 * RecordingPeer, which draws nothing and only accumulates each repaint area. Bounds and
 * coordinates map one-to-one onto the window component. A caller opens the window, changes
 * something, then calls takeInvalidRegion to learn what was invalidated.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// A top-level window without a screen. Its peer collects what the components inside
// invalidate, as a native window would, so a frame can be painted over exactly that
// region (velk-bench) and a test can see what a change makes repaint.
namespace velk::test
{

class RecordingPeer : public juce::ComponentPeer
{
public:
    using juce::ComponentPeer::ComponentPeer;

    // Hands back everything gathered since the previous call and leaves the list empty.
    juce::RectangleList<int> takeInvalidRegion() { return std::exchange (invalid, {}); }

    void repaint (const juce::Rectangle<int>& area) override { invalid.add (area); }
    juce::Rectangle<int> getBounds() const override { return component.getBounds(); }
    void setBounds (const juce::Rectangle<int>& r, bool) override { component.setBounds (r); }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;
    // The using declarations above keep the integer overloads visible, which these float overrides
    // would otherwise hide.
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p; }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p; }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    bool isShowing() const override { return true; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return component.getLocalBounds().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    // Nothing is ever painted here; repaint requests only collect in `invalid`.
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::RectangleList<int> invalid;
};

// Holds `content` at its size, on a RecordingPeer.
class RecordingWindow : public juce::Component
{
public:
    RecordingWindow() = default;

    // Takes its size from `content`, which must already be sized. The content stays owned by the
    // caller.
    explicit RecordingWindow (juce::Component& content)
    {
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        open();
    }

    // Removing from the desktop deletes the peer. Children are then detached, not deleted.
    ~RecordingWindow() override
    {
        removeFromDesktop();
        removeAllChildren();
    }

    void open()
    {
        setVisible (true);
        // addToDesktop obtains the peer through createNewPeer below.
        addToDesktop (0);
    }

    // Null until open() has put the window on the desktop.
    RecordingPeer* getRecordingPeer() { return dynamic_cast<RecordingPeer*> (getPeer()); }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new RecordingPeer (*this, styleFlags); }
};

} // namespace velk::test
