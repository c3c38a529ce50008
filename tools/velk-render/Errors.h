#pragma once

#include <stdexcept>

namespace velk::render
{
    // The command line itself is wrong: exit status 2, like other command-line tools.
    struct UsageError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // The files or the processing failed: exit status 1.
    struct RenderError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };
}
