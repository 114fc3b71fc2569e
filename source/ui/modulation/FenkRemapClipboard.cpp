/*
 * Hands out one function-local static, so callers share a single clipboard.
 */
#include "ui/modulation/FenkRemapClipboard.h"

namespace fenkremaptime
{
RemapClipboard& remapClipboard()
{
    static RemapClipboard clipboard;
    return clipboard;
}
} // namespace fenkremaptime
