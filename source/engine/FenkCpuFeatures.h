#pragma once

// Which instruction-set extensions the vector kernels may use. The check of
// the processor runs once; the switch lets tests and benchmarks force the
// portable paths, which compute the same values. Any thread; lock-free.
namespace fenkcpu
{
// The processor runs AVX2 (x86-64 only; false elsewhere).
bool hasAvx2() noexcept;

// The processor runs FMA3 fused multiply-adds (x86-64 only; false elsewhere).
bool hasFma() noexcept;

// The kernels that fuse multiply-adds by choice (the RESO block's) are to
// fuse them: the processor has FMA and they are not switched off.
bool useFma() noexcept;

// false makes those kernels take their unfused builds (tests, benchmarks);
// true returns to what the processor offers.
void allowFma (bool allowed) noexcept;

// The AVX2 kernels are to be used: the processor has AVX2 and they are not
// switched off.
bool useAvx2() noexcept;

// false forces the portable paths (tests, benchmarks); true returns to what
// the processor offers. Not meant to change while audio renders.
void allowAvx2 (bool allowed) noexcept;

// The processor runs the AVX-512 subsets the wide kernels use: F, DQ, BW and
// VL (x86-64 only; false elsewhere).
bool hasAvx512() noexcept;

// The AVX-512 kernels are to be used: the processor has them, they are not
// switched off, and the AVX2 kernels are not switched off either (forcing
// the portable paths forces them for every width).
bool useAvx512() noexcept;

// false makes the AVX-512 users fall back to their AVX2 kernels (tests,
// benchmarks); true returns to what the processor offers.
void allowAvx512 (bool allowed) noexcept;
} // namespace fenkcpu
