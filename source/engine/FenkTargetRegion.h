#pragma once

// A stretch of a kernel file compiled for more instructions than the
// baseline build, from FENK_TARGET_BEGIN ("avx2,fma") to FENK_TARGET_END:
// placed after every shared header, so that no code outside the stretch
// uses them; what it builds runs only once the processor has been seen to
// support them. Each kernel file names its own features: FMA only where the
// kernel writes its fused multiply-adds out itself (the compiler fuses none
// in those files, CMakeLists.txt).
#define FENK_TARGET_PRAGMA(...) _Pragma (#__VA_ARGS__)

#if defined(__clang__)
#define FENK_TARGET_BEGIN(features) \
    FENK_TARGET_PRAGMA (clang attribute push (__attribute__ ((target (features))), apply_to = function))
#define FENK_TARGET_END FENK_TARGET_PRAGMA (clang attribute pop)
#elif defined(__GNUC__)
#define FENK_TARGET_BEGIN(features) FENK_TARGET_PRAGMA (GCC push_options) FENK_TARGET_PRAGMA (GCC target (features))
#define FENK_TARGET_END FENK_TARGET_PRAGMA (GCC pop_options)
#else
#define FENK_TARGET_BEGIN(features)
#define FENK_TARGET_END
#endif
