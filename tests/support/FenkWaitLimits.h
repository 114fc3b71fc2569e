#pragma once

namespace fenktest
{
// The limit of a test's wait for a state, in ms. Sanitizer builds run the
// code many times slower (ThreadSanitizer 5-15 times, and the software
// renderer's every pixel is checked), so there a wait may go on longer
// before the test gives up. A wait still ends as soon as its state holds;
// fixed pauses are not scaled.
constexpr int waitLimitMs (int ms) noexcept
{
#if FENK_SANITIZED_BUILD
    return ms * 6;
#else
    return ms;
#endif
}
} // namespace fenktest
