// The findings every window audit leaves out. Two kinds, each line with its
// reason: findings that are meant, and faults the audit sees that are not
// mended yet (each of those is work to do, listed so that the audit's other
// findings keep failing the tests; remove a line once its fault is mended).
#include "support/FenkUiAudit.h"

namespace fenkuiaudit
{
namespace
{
const char* const patternFade =
    "Not mended yet: the pattern window fades an inactive control with a component alpha of 0.35 over the "
    "look-and-feel's disabled colours, so under HIGH CONTRAST its text falls to about 3:1; the fade must keep "
    "the HIGH CONTRAST floor and follow a live switch.";
} // namespace

const std::vector<Intended>& intendedFindings()
{
    static const std::vector<Intended> table {
        // Meant.
        { "", "cut", "FenkModMatrix: ",
          "The MOD MATRIX graph never zooms out past its legible zoom, so a large graph is larger than its view "
          "and the texts at the view's edge are cut, as in any scrolled view; the minimap reaches the rest." },
        // Not mended yet.
        { "HIGH CONTRAST", "hc-contrast", "FenkPatternWindow/'PITCH': ", patternFade },
        { "HIGH CONTRAST", "hc-contrast", "FenkPatternWindow/'RANGE': ", patternFade },
        { "HIGH CONTRAST", "hc-contrast", "FenkPatternWindow/FenkWindowKnob/", patternFade },
        { "HIGH CONTRAST", "hc-contrast", "FenkPatternWindow/STEP MODE", patternFade },
        { "HIGH CONTRAST", "hc-contrast", "FenkPatternWindow/TIME", patternFade },
        { "HIGH CONTRAST", "hc-contrast", "FenkPatternWindow/WRAP: ", patternFade },
        { "HIGH CONTRAST", "hc-contrast", "FenkDrawEditor/'/': ",
          "Not mended yet: the draw editors' sync \"/\" is disabled with the division steppers and also faded to "
          "a component alpha of 0.4, so under HIGH CONTRAST it falls to about 3.6:1; the disabled look alone "
          "must carry it." },
    };
    return table;
}
} // namespace fenkuiaudit
