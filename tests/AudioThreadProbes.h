#pragma once

// Counts heap allocations and mutex locks made by the calling thread between begin() and
// end(). Only compiled into unsanitized builds (VELK_COUNT_ALLOCATIONS): it replaces the
// global allocation functions and pthread_mutex_lock, which the sanitizers need for
// themselves.
namespace velk::probe
{
    struct Counts { long allocations = 0, locks = 0; };
    void begin() noexcept;
    Counts end() noexcept;
}
