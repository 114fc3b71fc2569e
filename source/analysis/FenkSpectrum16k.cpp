#include "analysis/FenkSpectrum16k.h"
#include "analysis/FenkAnalysisFft.h"

#include <cmath>

namespace FenkSampleImport
{
void centredTransform16k (const std::vector<float>& signal, int32_t centre, std::vector<Complex>& out)
{
    constexpr int size = 16384;
    std::vector<Complex> in ((size_t) size);
    const auto n = (int64_t) signal.size();
    for (int i = 0; i < size; ++i)
    {
        const int64_t j = (int64_t) centre - 8192 + i;
        const float x = (j >= 0 && j < n) ? signal[(size_t) j] : 0.0f;
        const float w = 0.5f - 0.5f * std::cos (2.0f * 3.14159265358979f * (float) i / 16383.0f);
        in[(size_t) i] = Complex (w * x, 0.0f);
    }
    out.assign ((size_t) size, Complex());
    sharedFft (14)->perform (in.data(), out.data(), false);
}

std::vector<double> centredMagnitudes16k (const std::vector<float>& signal, int32_t centre)
{
    std::vector<Complex> spectrum;
    centredTransform16k (signal, centre, spectrum);
    std::vector<double> mag (8192);
    for (size_t k = 0; k < mag.size(); ++k)
        mag[k] = (double) std::hypot (spectrum[k].real(), spectrum[k].imag());
    return mag;
}
} // namespace FenkSampleImport
