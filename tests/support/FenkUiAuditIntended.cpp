// The findings every window audit leaves out. Two kinds, each line with its
// reason: findings that are meant, and faults the audit sees that are not
// mended yet (each of those is work to do, listed so that the audit's other
// findings keep failing the tests; remove a line once its fault is mended).
#include "support/FenkUiAudit.h"

namespace fenkuiaudit
{
const std::vector<Intended>& intendedFindings()
{
    static const std::vector<Intended> table {
        // Meant.
        { "", "cut", "FenkModMatrix: ",
          "The MOD MATRIX graph never zooms out past its legible zoom, so a large graph is larger than its view "
          "and the texts at the view's edge are cut, as in any scrolled view; the minimap reaches the rest." },
    };
    return table;
}
} // namespace fenkuiaudit
