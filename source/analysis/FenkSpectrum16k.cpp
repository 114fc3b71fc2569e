/*
 * Cuts 16384 samples around a centre, applies a Hann window and transforms them. The functions
 * share one windowing routine and differ in transform order: 14 is as long as the frame, 16 adds
 * zeros for finer bins. Magnitudes are kept for the lower half, because the input is real and the
 * upper half mirrors it.
 */
#include "analysis/FenkSpectrum16k.h"
#include "analysis/FenkAnalysisFft.h"

#include <cmath>

namespace FenkSampleImport
{
namespace
{
// The centred Hann-windowed 16384 samples at the start of a transform of
// `size` points (size >= 16384), zeros after them, through the shared
// engine of that order.
void windowedTransform (const std::vector<float>& signal, int32_t centre, int order, std::vector<Complex>& out)
{
    constexpr int frame = 16384;
    const int size = 1 << order;
    std::vector<Complex> in ((size_t) size);
    const auto n = (int64_t) signal.size();
    for (int i = 0; i < frame; ++i)
    {
        // 64-bit, so the subtraction cannot overflow. A centre of 0 starts at -8192, and the first
        // half of the frame reads as zeros.
        const int64_t j = (int64_t) centre - 8192 + i;
        const float x = (j >= 0 && j < n) ? signal[(size_t) j] : 0.0f;
        const float w = 0.5f - 0.5f * std::cos (2.0f * 3.14159265358979f * (float) i / 16383.0f);
        in[(size_t) i] = Complex (w * x, 0.0f);
    }
    out.assign ((size_t) size, Complex());
    sharedFft (order)->perform (in.data(), out.data(), false);
}

std::vector<double> lowerHalfMagnitudes (const std::vector<Complex>& spectrum)
{
    // Half of 16384 gives bins 0 to 8191, so the bin at half the sample rate is not included.
    std::vector<double> mag (spectrum.size() / 2);
    for (size_t k = 0; k < mag.size(); ++k)
        mag[k] = (double) std::hypot (spectrum[k].real(), spectrum[k].imag());
    return mag;
}
} // namespace

void centredTransform16k (const std::vector<float>& signal, int32_t centre, std::vector<Complex>& out)
{
    windowedTransform (signal, centre, 14, out);
}

std::vector<double> centredMagnitudes16k (const std::vector<float>& signal, int32_t centre)
{
    std::vector<Complex> spectrum;
    centredTransform16k (signal, centre, spectrum);
    return lowerHalfMagnitudes (spectrum);
}

std::vector<double> centredMagnitudes16kPadded (const std::vector<float>& signal, int32_t centre)
{
    std::vector<Complex> spectrum;
    windowedTransform (signal, centre, 16, spectrum);
    return lowerHalfMagnitudes (spectrum);
}
} // namespace FenkSampleImport
