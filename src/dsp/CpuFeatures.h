#pragma once

namespace velk::dsp
{

// Whether this CPU runs the AVX2 builds of our vectorised kernels. Each kernel is compiled
// once for the x86-64 baseline and once with the "avx2" target (never "fma", so no
// multiply-add is fused and both builds give the same bits), and picks one when the
// library loads.
inline bool cpuHasAvx2() noexcept
{
   #if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
   #else
    return false;
   #endif
}

} // namespace velk::dsp
