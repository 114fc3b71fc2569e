// The RAND buttons of the ENGINES, EFFECTS and MODULATION headers: each
// press draws from a generator of its own (so no two presses give the same
// patch) through the processor's randomizers, then refreshes the views.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchRandomize.h"
#include "state/FenkRandomDraws.h"

void FenkEditorContent::randomizePatch()
{
    auto random = fenkrandomize::makeGenerator();
    fenkpatch::randomizePatch (processor, random);
}

void FenkEditorContent::randomizeEffects()
{
    auto random = fenkrandomize::makeGenerator();
    if (! fenkpatch::randomizeEffects (processor, random))
        return;
    if (! sectionView.sectionCollapsed[(size_t) fenkeditorsections::effects])
    {
        layoutFxRack();
        layoutFxModules();
        repaint();
    }
}

void FenkEditorContent::randomizeModulation()
{
    auto random = fenkrandomize::makeGenerator();
    if (! fenkpatch::randomizeModulation (processor, random))
        return;
    refreshModSlotViews();
    refreshModSlotsFromProcessor();
}
