// The three randomizers through the real editor's RAND buttons: what each
// may and may not touch, the shape of a random modulation set-up, and one
// undo step per press.
#include "FenkEditorPatchTestSupport.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "modulation/FenkModEngine.h"
#include "state/FenkModTargetTable.h"

using namespace fenkeditortest;
using namespace fenkpatchtest;

namespace
{
// Normalised values by ID of the parameters the predicate picks.
std::map<juce::String, float> valuesWhere (FenkAudioProcessor& p, const std::function<bool (const juce::String&)>& pick)
{
    // Parameters that are not RangedAudioParameter are skipped. The map is keyed by ID, so two
    // snapshots taken with the same predicate compare with ==.
    std::map<juce::String, float> out;
    for (auto* base : p.getParameters())
        if (auto* prm = dynamic_cast<juce::RangedAudioParameter*> (base); prm != nullptr && pick (prm->getParameterID()))
            out[prm->getParameterID()] = prm->getValue();
    return out;
}

struct RouteCounts
{
    int total = 0;
    std::vector<std::pair<int, int>> routes;   // slot, target
};

RouteCounts routesOf (FenkAudioProcessor& p)
{
    RouteCounts r;
    // Walks the slots in order and the targets within each, so equal patches give equal lists. The
    // sign is ignored: a depth of -0.3 is a route, while a residue up to 1e-6 counts as none.
    for (int s = 0; s < 12; ++s)
        for (int t = 0; t < modTargetCount(); ++t)
            if (std::abs (p.getModDepth (s, t)) > 1.0e-6f)
                r.routes.emplace_back (s, t);
    r.total = (int) r.routes.size();
    return r;
}

// Undo state, parameters, slots and routes as one comparable text.
juce::String patchText (FenkAudioProcessor& p)
{
    // Has to come before the tree's properties are read below, so that they reflect the latest
    // parameter values.
    p.flushParamsToState();
    juce::String text;
    // Four places: an undo restores a skewed value through its real value.
    for (const float v : parameterValues (p))
        text << juce::String (v, 4) << ",";
    for (int s = 0; s < 12; ++s)
        text << (p.isModSlotActive (s) ? "A" : "-") << p.modEngine.slots[(size_t) s].sourceType;
    for (const auto& [s, t] : routesOf (p).routes)
        text << s << ":" << t << "=" << p.getModDepth (s, t) << " ";
    // Effect order and bypass are read as properties of the state tree, not as parameters, so the
    // values listed above do not cover them. A missing property adds empty text.
    for (int i = 0; i < 7; ++i)
        text << p.parameters.state.getProperty ("fxOrderSlot" + juce::String (i)).toString()
             << p.parameters.state.getProperty ("fxBypass" + juce::String (i)).toString();
    return text;
}
} // namespace

TEST (EditorRandomize, ThePatchRandomizerKeepsToTheEnginesTheModePlays)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto isB = [] (const juce::String& id) { return id.endsWith ("_b"); };
    const auto isA = [] (const juce::String& id) {
        for (const auto* base : { "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant", "pw",
                                  "crush", "weight", "aircolor", "shape", "shape2", "shapeinf" })
            if (id == base)
                return true;
        return false;
    };
    struct Case { float mode; bool aChanges, bChanges; };
    // Mode 0 may change the plain IDs, mode 2 the "_b" ones, and mode 1 must change both.
    for (const auto& k : { Case { 0.0f, true, false }, Case { 2.0f, false, true }, Case { 1.0f, true, true } })
    {
        auto* mode = p.parameters.getParameter ("engmode");
        mode->setValueNotifyingHost (mode->convertTo0to1 (k.mode));
        // Taken after the mode is set and again for each case, so the comparison sees this press
        // alone.
        const auto a = valuesWhere (p, isA), b = valuesWhere (p, isB);
        click (c.randomizeButton);
        EXPECT_EQ (valuesWhere (p, isA) != a, k.aChanges) << k.mode;
        EXPECT_EQ (valuesWhere (p, isB) != b, k.bChanges) << k.mode;
        EXPECT_EQ (p.undoManager.getUndoDescription(), "Randomize");
    }
    // One draw could stay under the cap by luck, so many are made. The limit of 0.6 is on the
    // normalised value, with a small margin for float rounding.
    for (int run = 0; run < 40; ++run)
    {
        c.randomizePatch();
        for (const auto* id : { "pw", "crush", "pw_b", "crush_b" })
            EXPECT_LE (p.parameters.getParameter (id)->getValue(), 0.6f + 1.0e-6f) << id;
    }
}

TEST (EditorRandomize, TheEffectsRandomizerLeavesTheListedSettingsAndKeepsRezModeLow)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    static const juce::StringArray kept { "fxRez_freeze", "fxRez_size", "fxRez_gate", "fxRez_scsens", "fxRez_snap",
                                          "fxRez_scvoices", "fxRez_scrange", "fxRez_sclook", "fxRez_sccut" };
    const auto untouched = [] (const juce::String& id) {
        // "cutoff" counts as untouched because it lacks the "fx" prefix, "fxRez_size" because it
        // is listed, and "fxmix" by name. What is left is what the button may change.
        return id == "fxmix" || (id.startsWith ("fx") && (id.contains ("_poly") || id.contains ("_os") || id.contains ("_key")))
            || kept.contains (id) || ! id.startsWith ("fx");
    };
    const auto before = valuesWhere (p, untouched);
    // Guards against a predicate that picks next to nothing, which would make the equality checks
    // below meaningless.
    ASSERT_GT (before.size(), 600u);
    const auto fx = valuesWhere (p, [&] (const juce::String& id) { return ! untouched (id); });
    for (int run = 0; run < 30; ++run)
    {
        // Cleared before each press, since no audio block runs here; a request left from the
        // previous run would hide a press that made none.
        p.blockRun.resetRequest = false;
        click (c.randomizeFxButton);
        EXPECT_TRUE (p.blockRun.resetRequest.load());   // the panic comes first
        EXPECT_EQ (valuesWhere (p, untouched), before);
        auto* mode = p.parameters.getParameter ("fxRez_mode");
        EXPECT_LE (juce::roundToInt (mode->convertFrom0to1 (mode->getValue())), 3);
        EXPECT_EQ (p.undoManager.getUndoDescription(), "Randomize Effects");
    }
    // The untouched settings would also match if the button did nothing, so at least some of the
    // others must differ after thirty presses.
    EXPECT_NE (valuesWhere (p, [&] (const juce::String& id) { return ! untouched (id); }), fx);
}

TEST (EditorRandomize, ModulationHasTwoToSixLowSlotsOneXyAtMostAndRoutesWithinTheRules)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    p.parameters.getParameter ("glidemode")->setValueNotifyingHost (0.0f);
    static const juce::StringArray switches { "fxSat_on",    "fxGrind_on", "fxChorus_on", "fxDelay_on", "fxReverb_on",
                                              "fxSmear_on",  "f2_on",      "fxRez_on",    "engmode",    "fxmix",
                                              "play_slot",   "play_mute",  "voice_level", "glidetime" };
    // Both outcomes, with and without an X/Y slot, must turn up within the sixty runs, or the
    // checks that depend on them would go untested.
    bool sawXy = false, sawNoXy = false;
    for (int run = 0; run < 60; ++run)
    {
        click (c.randomizeModButton);
        EXPECT_EQ (p.undoManager.getUndoDescription(), "Randomize Modulation");
        int active = 0;
        // Counts the unbroken run from slot 0. With slots 0, 1 and 3 active it stops at 2, and the
        // loop below then fails on slot 3, so gaps are caught.
        while (active < 12 && p.isModSlotActive (active))
            ++active;
        EXPECT_GE (active, 2);
        EXPECT_LE (active, 6);
        int xy = -1, xyCount = 0;
        for (int s = 0; s < 12; ++s)
        {
            if (s >= active)
                EXPECT_FALSE (p.isModSlotActive (s)) << s;   // the lowest slots only
            else if (p.modEngine.slots[(size_t) s].sourceType == talven::sourceXyPad)
                xy = s, ++xyCount;
        }
        EXPECT_LE (xyCount, 1);
        if (xy >= 0)
        {
            // The X/Y slot is the last active one, which leaves the slots below it to drive its
            // pad.
            EXPECT_EQ (xy, active - 1);
        }
        (xy >= 0 ? sawXy : sawNoXy) = true;

        const auto routes = routesOf (p);
        EXPECT_GE (routes.total, 4);
        // Extras stop at 24; each slot's first route and the X/Y ones come first.
        EXPECT_LE (routes.total, 24 + 6 + 6);
        for (const auto& [s, t] : routes.routes)
        {
            const auto& id = modTargetIdAt (t);
            EXPECT_FALSE (id.startsWith ("lfo") || id.startsWith ("hb_") || id.startsWith ("body_")) << id;
            EXPECT_FALSE (switches.contains (id)) << id;
            EXPECT_FALSE (fenkmodtargets::isFilter2ModTarget (t)) << id;   // FILTER 2 is off
            // The 24 pad targets are two axes for each of the 12 slots.
            if (t >= fenkmodtargets::firstPadTarget && t < fenkmodtargets::firstPadTarget + 24)
            {
                // Only a pad's own drivers reach its axes, and only the X/Y slot's.
                EXPECT_GE (xy, 0);
                // Halving the offset gives the slot that owns the pad: offsets 6 and 7 both give
                // slot 3. Without an X/Y slot xy is -1, so a route to a pad fails the check above.
                EXPECT_EQ ((t - fenkmodtargets::firstPadTarget) / 2, xy);
                EXPECT_NE (s, xy);
            }
        }
    }
    EXPECT_TRUE (sawXy);
    EXPECT_TRUE (sawNoXy);
}

TEST (EditorRandomize, EachPressIsOneUndoEvenWhenTheyComeAtOnce)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    p.undoManager.clearUndoHistory();
    const auto start = patchText (p);

    // No message loop between the presses.
    c.randomizePatch();
    const auto afterPatch = patchText (p);
    c.randomizeEffects();
    const auto afterEffects = patchText (p);
    c.randomizeModulation();
    // Newest first, so the list runs opposite to the order of the calls.
    EXPECT_EQ (p.undoManager.getUndoDescriptions(),
               juce::StringArray ({ "Randomize Modulation", "Randomize Effects", "Randomize" }));

    // Each undo must land exactly on the snapshot taken before the press it takes back, which
    // shows that no press merged with its neighbour.
    c.undoOrRedo (false);
    EXPECT_EQ (patchText (p), afterEffects);
    c.undoOrRedo (false);
    EXPECT_EQ (patchText (p), afterPatch);
    c.undoOrRedo (false);
    EXPECT_EQ (patchText (p), start);
    runMessageLoop (600);   // the parameter tree's own flush adds no step
    EXPECT_FALSE (p.undoManager.canUndo());
}
