#pragma once

#include <dlfcn.h>

// JUCE installs its tolerant X error handler only in stand-alone applications. In a bare
// Xvfb (no window manager) some window-manager atoms do not exist, and Xlib's default
// handler would end the whole process on the first BadAtom. Tools and tests that open
// windows install a handler that ignores such errors, as JUCE does for applications.
namespace velk::x11
{
    inline void ignoreXErrors()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (void* lib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (lib, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }
}
