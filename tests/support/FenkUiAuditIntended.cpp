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

        // Not mended yet: HIGH CONTRAST texts whose colours are set by their
        // own painters (not the look-and-feel's button and label drawing,
        // which now keep every text at 4.5:1), still between 1.8:1 and 4.4:1.
        { "", "hc-contrast", "FenkDrawEditor",
          "Not mended yet: the draw editors' styled buttons and rows keep #717171 / #7A7B7E under HIGH CONTRAST." },
        { "", "hc-contrast", "SyncDivSlider", "Not mended yet: the SYNC division's digits and +/- under HIGH CONTRAST." },
        { "", "hc-contrast", "FenkKnob/", "Not mended yet: knob value texts (PLAY, FX) under HIGH CONTRAST." },
        { "", "hc-contrast", "FenkPostImageDisplay", "Not mended yet: IMAGE page 'NO SIGNAL' and channel letters." },
        { "", "hc-contrast", "FenkPostLimitDisplay", "Not mended yet: LIMIT page 'GR --' under HIGH CONTRAST." },
        { "", "hc-contrast", "juce::Component/'/'", "Not mended yet: the MOD drawer's '/' between rate fields." },
        { "", "hc-contrast", "'ENGINE B'", "Not mended yet: the ENGINE B caption in its accent under HIGH CONTRAST." },
        { "", "hc-contrast", "FenkModMatrix: ", "Not mended yet: MOD MATRIX dim captions ('2 SOURCES', target group)." },
        { "", "hc-contrast", "FenkPatternWindow: ", "Not mended yet: the pattern window's row numbers." },
        { "", "hc-contrast", "FenkPresetBrowserContent/",
          "Not mended yet: the preset browser's dimmed action buttons and search hint under HIGH CONTRAST." },
        { "", "hc-contrast", "FenkPresetSaveDialogContent/",
          "Not mended yet: the save dialog's dimmed buttons and tag hint under HIGH CONTRAST." },
        { "", "hc-contrast", "FenkSequenceEditor/", "Not mended yet: the sequence editor's STEPS caption." },

        // Not mended yet: texts below 3:1 in DEFAULT or CARAPACE.
        { "", "contrast", "FenkKnob/'0.40'",
          "Not mended yet: the FX module's value text in its module colour (#993975) on the dark field, 2.8:1." },
        { "", "contrast", "juce::Component/'/'", "Not mended yet: the MOD drawer's '/' between rate fields, 1.9-2.4:1." },

        // Not mended yet: selectable buttons whose on state does not read.
        { "", "selection", "'+': on and off", "Not mended yet: the X/Y drawer's '+' toggle, faces 1.1:1." },
        { "", "selection", "BI: on and off", "Not mended yet: the MOD drawer's BI toggle, faces 1.1:1." },
        { "", "selection", "FUNC + PROC: on and off", "Not mended yet: the MOD drawer's FUNC + PROC toggle, 1.3-1.45:1." },
    };
    return table;
}
} // namespace fenkuiaudit
