#include "AudioThreadProbes.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    thread_local velk::probe::Counts counts;

    void* allocate (std::size_t size, std::size_t alignment = 0)
    {
        if (counting)
        {
            ++counts.allocations;
            if (std::getenv ("VELK_TRAP_ALLOCATION") != nullptr)
                std::abort(); // run under a debugger to see who allocated
        }
        void* p = alignment == 0 ? std::malloc (size == 0 ? 1 : size)
                                 : std::aligned_alloc (alignment, ((size + alignment - 1) / alignment) * alignment);
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }
}

namespace velk::probe
{
    void begin() noexcept { counts = {}; counting = true; }
    Counts end() noexcept { counting = false; return counts; }
}

// JUCE's CriticalSection, std::mutex and the rest all end up here; a lock that waits is a
// lock that can stall the audio callback behind another thread.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counting)
        ++counts.locks;

    using Lock = int (*) (pthread_mutex_t*);
    static std::atomic<Lock> real { nullptr };
    static std::atomic<bool> resolving { false };
    if (auto* f = real.load())
        return f (mutex);
    if (! resolving.exchange (true))
        real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    // Until the real one is known (dlsym may itself lock), wait by polling.
    int result;
    while ((result = pthread_mutex_trylock (mutex)) == EBUSY)
        sched_yield();
    return result;
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a); }
// Without sized deallocation switched on (clang's default), <new> leaves the sized forms
// undeclared.
#if ! defined (__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
