// Closes an X window the way a window manager does when its close button is clicked:
// with a WM_DELETE_WINDOW client message. xdotool can only destroy a window or kill its
// client, neither of which lets the application shut down by itself.
//
// Usage: velk-xclose --atoms     create the window-manager atoms and exit
//        velk-xclose WINDOW_ID   ask that window to close
//
// A window manager creates WM_PROTOCOLS and WM_DELETE_WINDOW when it starts. On a bare
// virtual display nothing has, and an application that only looks these atoms up (as
// JUCE does) then offers no close protocol at all, so --atoms must run before it starts,
// on a server that does not reset when its last client leaves (Xvfb -noreset).

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: velk-xclose --atoms | WINDOW_ID\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "velk-xclose: cannot open the display\n");
        return 1;
    }

    const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    int result = 0;

    if (std::strcmp (argv[1], "--atoms") != 0)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) std::strtoul (argv[1], nullptr, 0);
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        result = XSendEvent (display, event.xclient.window, False, NoEventMask, &event) != 0 ? 0 : 1;
    }

    XSync (display, False);
    XCloseDisplay (display);
    return result;
}
