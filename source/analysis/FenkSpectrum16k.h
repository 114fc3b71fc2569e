#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
using Complex = std::complex<float>;

// The centred analysis transform: 16384 samples signal[centre - 8192 + i]
// (zero outside the signal) under a Hann window 0.5 - 0.5 cos(2 pi i / 16383),
// a forward 16384-point transform without scaling. Bin k is k x rate / 16384.
// Uses the shared order-14 engine: sample analysis thread only.
void centredTransform16k (const std::vector<float>& signal, int32_t centre, std::vector<Complex>& out);

// Magnitudes (single-precision hypot, kept as double) of bins 0..8191 of the
// centred transform.
std::vector<double> centredMagnitudes16k (const std::vector<float>& signal, int32_t centre);

// The same 16384 windowed samples zero-padded to a 65536-point transform
// (order 16): magnitudes of bins 0..32767, bin k at k x rate / 65536. The
// finer bins let a harmonic sum read a lone partial between the bins of the
// 16384-point spectrum, where that spectrum's Hann main lobe dips by up to
// 15 %.
std::vector<double> centredMagnitudes16kPadded (const std::vector<float>& signal, int32_t centre);
} // namespace FenkSampleImport
