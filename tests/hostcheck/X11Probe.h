#pragma once

// Looks at the virtual display from outside JUCE, through a connection of its own, so
// that what it sees is what the X server shows and not what JUCE believes it shows.
namespace velk::hostcheck
{
    class X11Probe
    {
    public:
        X11Probe();
        ~X11Probe();
        X11Probe (const X11Probe&) = delete;
        X11Probe& operator= (const X11Probe&) = delete;

        bool isOpen() const noexcept { return display != nullptr; }

        // Windows of this process at any depth: those marked with its _NET_WM_PID and
        // everything inside them. Other programs may share the display.
        int countOwnWindows() const;

        bool isViewable (unsigned long window) const;

        // Distinct pixel values inside the window's area of the screen, on a 2-pixel grid.
        int countColours (unsigned long window) const;

    private:
        void* display = nullptr;
    };
}
