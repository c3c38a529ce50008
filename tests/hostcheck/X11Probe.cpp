/*
 * Queries the X server through the probe's own connection. It counts windows carrying this
 * process's ID in _NET_WM_PID together with everything beneath them, checks whether a window is
 * viewable, and samples the screen colours over a window's area. countBelow walks the tree from
 * the root recursively. Once a window matches, its whole subtree counts without further property
 * reads. countColours reads the root window's pixels, so anything on screen over that area counts
 * too.
 */
#include "X11Probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unordered_set>

#include <unistd.h>

namespace velk::hostcheck
{
    namespace
    {
        bool belongsToThisProcess (Display* d, Window w, Atom pidAtom)
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty (d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) != Success)
                return false;

            // Xlib returns format-32 data as an array of unsigned long, hence the cast rather than
            // a 32-bit read.
            const bool ours = data != nullptr && format == 32 && count == 1 && *reinterpret_cast<unsigned long*> (data) == (unsigned long) getpid();
            if (data != nullptr)
                XFree (data);
            return ours;
        }

        // `insideOurs` carries a match down the tree. For example, our top-level with two
        // children, each having one child, gives 1 + 2 + 2 = 5.
        int countBelow (Display* d, Window w, Atom pidAtom, bool insideOurs)
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            // A window that vanished mid-walk fails here and adds nothing, with none of its
            // subtree.
            if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
                return 0;

            const bool ours = insideOurs || belongsToThisProcess (d, w, pidAtom);
            int total = ours ? 1 : 0;
            for (unsigned int i = 0; i < count; ++i)
                total += countBelow (d, children[i], pidAtom, ours);

            if (children != nullptr)
                XFree (children);
            return total;
        }
    }

    X11Probe::X11Probe() : display (XOpenDisplay (nullptr)) {}

    X11Probe::~X11Probe()
    {
        if (display != nullptr)
            XCloseDisplay (static_cast<Display*> (display));
    }

    int X11Probe::countOwnWindows() const
    {
        auto* d = static_cast<Display*> (display);
        XSync (d, False);
        // With False, XInternAtom creates the atom if it is absent, so the lookup never yields
        // None.
        return countBelow (d, DefaultRootWindow (d), XInternAtom (d, "_NET_WM_PID", False), false);
    }

    bool X11Probe::isViewable (unsigned long window) const
    {
        auto* d = static_cast<Display*> (display);
        XWindowAttributes attributes {};
        // IsViewable needs the window and all its ancestors mapped; a mapped window under an
        // unmapped parent reports false.
        return XGetWindowAttributes (d, (Window) window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    int X11Probe::countColours (unsigned long window) const
    {
        auto* d = static_cast<Display*> (display);
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (d, (Window) window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
            return 0;

        // Read from the root window, which holds what is on the screen, children included.
        const Window root = DefaultRootWindow (d);
        int x = 0, y = 0;
        Window child = 0;
        // Converts the window's origin to root coordinates, where the screen read below starts.
        XTranslateCoordinates (d, (Window) window, root, 0, 0, &x, &y, &child);

        XImage* image = XGetImage (d, root, x, y, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;

        std::unordered_set<unsigned long> colours;
        // Stepping by 2 samples a quarter of the pixels. A 100 x 50 window gives 50 x 25 = 1250
        // samples.
        for (int py = 0; py < attributes.height; py += 2)
            for (int px = 0; px < attributes.width; px += 2)
                colours.insert (XGetPixel (image, px, py));

        XDestroyImage (image);
        return (int) colours.size();
    }
}
