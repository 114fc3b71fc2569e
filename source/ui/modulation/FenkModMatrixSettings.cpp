// The MOD slot settings behind the MOD MATRIX chips: the chip under the
// mouse, the setting menus (from a chip, the node menu and the inspector)
// and their apply with its undo name, the inspector's settings rows and
// their texts, the live SYNC MULT division, and the layer toggles. A node
// index is its MOD slot.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkTempoSync.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <cmath>
#include <numeric>

namespace
{
// Shows a MOD slot's settings and applies changes to them. settingKindsFor picks the kinds that
// suit the slot's source type, and those numbers select the titles, menus and inspector texts.
// buildSettingMenu gives each choice an ID of base plus item, and applySettingMenuResult turns the
// ID back into a stored value, so the two must agree on bases, item order and conditions. The
// bases stand 10 apart, which keeps the ID blocks from overlapping. After a change the graph is
// refreshed and onModSlotsChanged is called.
constexpr int anchorBase = 1000, triggerBase = 1010, envTimeBase = 1020, rangeBase = 1030, switchBase = 1040;

// The same four types for which settingKindsFor returns kinds 1, 4 and 6. A type added there but
// not here would get menus whose choices are refused on apply.
bool inSyncFamily (int type) noexcept
{
    return type == talven::sourceLfo || type == talven::sourceStep || type == talven::sourcePachinko
        || type == talven::sourceMseg;
}

bool isStepLike (int type) noexcept
{
    return type == talven::sourceStep || type == talven::sourcePachinko;
}

int defaultSwitchUnit (int type) noexcept
{
    // Step-like types start at unit 1, the others at 2. The item count and item units below rest
    // on the same split.
    return isStepLike (type) ? 1 : 2;
}

// The unit a stored SWITCH AT value means: 2..4 as they are, else the default.
int effectiveSwitchUnit (int stored, int type) noexcept
{
    return stored >= 2 && stored <= 4 ? stored : defaultSwitchUnit (type);
}

int switchItemCount (int type) noexcept
{
    return isStepLike (type) ? 4 : 3;
}

int switchItemUnit (int item, int type) noexcept
{
    // Step-like types give units 1, 2, 3, 4 for items 0 to 3, the others 2, 3, 4 for items 0 to 2.
    // Item 0 is therefore the default unit in both cases.
    return std::min (item + 1 + (isStepLike (type) ? 0 : 1), 4);
}

juce::String slotPrefix (int slot)
{
    // Parameter IDs count slots from 1, so slot 0 gives "lfo1_".
    return "lfo" + juce::String (slot + 1) + "_";
}

int roundedParam (const FenkAudioProcessor& p, const juce::String& id)
{
    const auto* v = p.parameters.getRawParameterValue (id);
    // A missing parameter reads as 1, and the result is never below 1, which keeps zero out of the
    // fraction in liveSyncDivisionText.
    if (v == nullptr)
        return 1;
    return std::max (1, (int) std::lround (v->load()));
}
} // namespace

//==============================================================================
bool FenkModMatrix::chipAt (juce::Point<float> g, int& node, MmNodeChip& chip) const
{
    for (int n = 0; n < (int) sourceNodes.size(); ++n)
    {
        if (! isNodeShown (n))
            continue;
        for (const auto& c : layoutNodeChips (n))
        {
            // Tags are labels, not controls.
            if (c.kind == MmChipKind::Tag)
                continue;
            const float w = std::max (0.0f, c.width);
            // Adds one unit of margin on each side, with the far edges excluded: a chip at x 10
            // and 30 wide is hit from 9 up to just under 41. Where margins overlap, the first chip
            // in slot and layout order wins.
            if (g.x >= c.x - 1.0f && g.x < c.x - 1.0f + w + 2.0f && g.y >= c.y - 1.0f && g.y < c.y - 1.0f + c.height + 2.0f)
            {
                node = n;
                chip = c;
                return true;
            }
        }
    }
    return false;
}

// The numbers are MmChipKind values. The type is read from the engine's slot, not from the cached
// node. Kind 5, the live SYNC MULT, is absent because it shares the menu of kind 4.
std::vector<int> FenkModMatrix::settingKindsFor (int node) const
{
    if (processor == nullptr || node < 0 || node >= (int) sourceNodes.size())
        return {};
    switch (processor->modEngine.slots[(size_t) juce::jlimit (0, 11, node)].sourceType)
    {
        case talven::sourceLfo:
        case talven::sourceStep:
        case talven::sourcePachinko: return { 1, 4, 6 };
        case talven::sourceMseg: return { 1, 2, 4, 6 };
        case talven::sourceEnv: return { 3 };
        default: return {};
    }
}

juce::String FenkModMatrix::settingKindTitle (int kind)
{
    switch (kind)
    {
        case 1: return "ANCHOR";
        case 2: return "TRIGGER";
        case 3: return "ENV TIME";
        case 4: return "SYNC MULT RANGE";
        case 6: return "SWITCH AT";
        default: return {};
    }
}

juce::PopupMenu FenkModMatrix::buildSettingMenu (int node, int kind, bool withHeader) const
{
    juce::PopupMenu menu;
    if (processor == nullptr || node < 0 || node >= (int) sourceNodes.size())
        return menu;
    const int s = juce::jlimit (0, 11, node);
    const auto& st = processor->modEngine.slots[(size_t) s];
    const bool voice = st.perVoice == 1;
    // Kind 5 has no title of its own, so it borrows that of kind 4.
    if (withHeader)
        menu.addSectionHeader (settingKindTitle (kind == 5 ? 4 : kind));
    switch (kind)
    {
        case 1:
            // AUTO stays available in a per-voice slot, where the other anchors are greyed out.
            // SONG POSITION also needs the slot's sync to be on.
            menu.addItem (anchorBase, "AUTO", true, st.msegAnchor == 0);
            menu.addItem (anchorBase + 1, "NOTE-ON", ! voice, st.msegAnchor == 1);
            menu.addItem (anchorBase + 2, "SONG POSITION", ! voice && isSlotSyncOn (s), st.msegAnchor == 2);
            menu.addItem (anchorBase + 3, "FREE", ! voice, st.msegAnchor == 3);
            break;
        case 2:
        {
            // The enabled state covers the four items together, while the tick still follows the
            // stored trigger, so a greyed menu shows what is set.
            const bool enabled = ! voice && st.envMode != 2;
            const char* names[] = { "VOICES", "KEYS", "FIRST KEY", "NEVER" };
            for (int i = 0; i < 4; ++i)
                menu.addItem (triggerBase + i, names[i], enabled, st.msegTrigger == i);
            break;
        }
        case 3:
        {
            const bool x10 = processor->timeMultiplierOf (timexParamId (s)) > 1;
            menu.addItem (envTimeBase, "x1", true, ! x10);
            menu.addItem (envTimeBase + 1, "x10 (UP TO 300 s)", true, x10);
            break;
        }
        case 4:
        case 5:
        {
            const char* names[] = { "x1/4 TO x4 (DEFAULT)", "x1/2 TO x2", "x1/8 TO x8" };
            for (int i = 0; i < 3; ++i)
                menu.addItem (rangeBase + i, names[i], ! voice, st.syncMultSet == i);
            break;
        }
        case 6:
        {
            const int type = st.sourceType;
            const int current = effectiveSwitchUnit (st.syncMultSwitch, type);
            for (int i = 0; i < switchItemCount (type); ++i)
            {
                const int unit = switchItemUnit (i, type);
                // The tick compares effective units, so an LFO that stores 0 and one that stores 2
                // both tick the first item.
                menu.addItem (switchBase + i, juce::String (syncSwitchUnitName (unit)) + (i == 0 ? " (DEFAULT)" : ""),
                              ! voice, unit == current);
            }
            break;
        }
        default: break;
    }
    return menu;
}

// Returns false, with the menu untouched, when the slot's type has no settings.
bool FenkModMatrix::buildNodeSettingsSubmenus (int node, juce::PopupMenu& into) const
{
    bool any = false;
    for (const int kind : settingKindsFor (node))
    {
        into.addSubMenu (settingKindTitle (kind), buildSettingMenu (node, kind, false), true);
        any = true;
    }
    return any;
}

// Returns true only if a setting was changed. Each branch tests the type and the conditions again
// at this point, because the slot may have changed since the menu was built. Choosing the value
// already in effect makes no undo step.
bool FenkModMatrix::applySettingMenuResult (int node, int id)
{
    if (processor == nullptr || node < 0 || node >= (int) sourceNodes.size() || id < anchorBase)
        return false;
    auto& p = *processor;
    const int s = juce::jlimit (0, 11, node);
    const auto& st = p.modEngine.slots[(size_t) s];
    const int type = st.sourceType;
    const bool voice = st.perVoice == 1;
    const juce::String prefix = "Set MOD " + juce::String (s + 1) + " ";
    auto& um = p.undoManager;
    bool changed = false;

    if (id >= anchorBase && id <= anchorBase + 3)
    {
        const int v = id - anchorBase;
        // AUTO passes even in a per-voice slot; value 2, SONG POSITION, also needs sync, as in the
        // menu.
        if (inSyncFamily (type) && v != st.msegAnchor && (v == 0 || ! voice) && (v != 2 || isSlotSyncOn (s)))
        {
            um.beginNewTransaction (prefix + "Anchor");
            p.setModMsegAnchor (s, v);
            changed = true;
        }
    }
    else if (id >= triggerBase && id <= triggerBase + 3)
    {
        const int v = id - triggerBase;
        if (type == talven::sourceMseg && v != st.msegTrigger && ! voice && st.envMode != 2)
        {
            um.beginNewTransaction (prefix + "Trigger");
            p.setModMsegTrigger (s, v);
            changed = true;
        }
    }
    else if (id == envTimeBase || id == envTimeBase + 1)
    {
        const float h = id == envTimeBase ? 0.0f : 1.0f;
        auto* param = p.parameters.getParameter (timexParamId (s));
        // The parameter is compared in its normalised range, 0 for x1 and 1 for x10, with a small
        // tolerance in place of exact float equality.
        if (type == talven::sourceEnv && param != nullptr && std::abs (param->getValue() - h) >= 0.000001f)
        {
            // A parameter reaches the state tree late: the pending name makes
            // the gesture its own step and flushes the value into it.
            p.setPendingUndoName (id == envTimeBase ? "ENV TIME x1" : "ENV TIME x10");
            param->beginChangeGesture();
            param->setValueNotifyingHost (h);
            param->endChangeGesture();
            changed = true;
        }
    }
    else if (id >= rangeBase && id <= rangeBase + 2)
    {
        const int v = id - rangeBase;
        if (inSyncFamily (type) && ! voice && v != st.syncMultSet)
        {
            um.beginNewTransaction (prefix + "Sync Mult Steps");
            p.setModSyncMultSet (s, v);
            changed = true;
        }
    }
    else if (id >= switchBase && id <= switchBase + 4)
    {
        const int item = id - switchBase;
        // The DEFAULT item stores 0, not its unit.
        const int stored = item == 0 ? 0 : std::min (item + (isStepLike (type) ? 1 : 2), 4);
        // Effective units are compared, not stored numbers: for an LFO that stores 2, DEFAULT
        // gives 2 against 2 and nothing is written. The item count also refuses ID 1043 for an
        // LFO, which has three items.
        if (inSyncFamily (type) && ! voice && item < switchItemCount (type)
            && effectiveSwitchUnit (stored, type) != effectiveSwitchUnit (st.syncMultSwitch, type))
        {
            um.beginNewTransaction (prefix + "Sync Mult Switch");
            p.setModSyncMultSwitch (s, stored);
            changed = true;
        }
    }
    // A refused or unchanged choice stops here, without a refresh or a callback.
    if (! changed)
        return false;
    refreshGraph();
    if (onModSlotsChanged)
        onModSlotsChanged();
    return true;
}

void FenkModMatrix::showSettingMenu (int node, int kind, juce::Rectangle<float> area)
{
    if (processor == nullptr || node < 0 || node >= (int) sourceNodes.size())
        return;
    auto menu = buildSettingMenu (node, kind, true);
    // The component can be deleted while the menu is open; the safe pointer then yields null and
    // the result is dropped. ID 0 means that nothing was chosen.
    juce::Component::SafePointer<FenkModMatrix> safe (this);
    presentMenu (menu, menuOptionsFor (area), [safe, node] (int id) {
        if (auto* m = safe.getComponent(); m != nullptr && id != 0)
            m->applySettingMenuResult (node, id);
    });
}

//==============================================================================
std::vector<FenkModMatrix::InspectorRow> FenkModMatrix::nodeSettingRows (int node) const
{
    std::vector<InspectorRow> rows;
    // An empty slot gets no rows, even though settingKindsFor would still return kinds for its
    // source type.
    if (processor == nullptr || node < 0 || node >= (int) sourceNodes.size() || sourceNodes[(size_t) node].empty)
        return rows;
    for (const int kind : settingKindsFor (node))
    {
        bool dim = false;
        // settingValueText also sets dim, so it runs before the row is put together.
        auto value = settingValueText (node, kind, dim);
        rows.push_back ({ settingKindTitle (kind), std::move (value), dim, kind });
    }
    return rows;
}

// The text is the stored setting even when it has no effect; inactive then tells the caller to dim
// it. A setting at its default is not marked inactive.
juce::String FenkModMatrix::settingValueText (int node, int kind, bool& inactive) const
{
    inactive = false;
    if (processor == nullptr || node < 0 || node >= (int) sourceNodes.size())
        return {};
    const int s = juce::jlimit (0, 11, node);
    const auto& st = processor->modEngine.slots[(size_t) s];
    const bool voice = st.perVoice == 1;
    const bool unsynced = ! isSlotSyncOn (s);
    switch (kind)
    {
        case 1:
        {
            const int v = st.msegAnchor;
            // NOTE-ON and FREE are inactive in a per-voice slot; SONG POSITION is also inactive
            // without sync.
            inactive = v != 0 && (voice || (v == 2 && unsynced));
            return anchorName (v);
        }
        case 2:
        {
            const int v = st.msegTrigger;
            inactive = v != 0 && (voice || st.envMode == 2);
            return triggerName (v);
        }
        case 3: return processor->timeMultiplierOf (timexParamId (s)) > 1 ? "x10" : "x1";
        case 4:
        {
            const int v = st.syncMultSet;
            inactive = v != 0 && (voice || unsynced);
            return syncMultRangeName (v);
        }
        case 6:
        {
            const int u = effectiveSwitchUnit (st.syncMultSwitch, st.sourceType);
            // Compared with the default unit and not with 0, since the default can be held as 0 or
            // as its own number.
            inactive = u != defaultSwitchUnit (st.sourceType) && (voice || unsynced);
            return syncSwitchUnitName (u);
        }
        default: return {};
    }
}

bool FenkModMatrix::liveSyncDivisionText (int slot, juce::String& stepName, juce::String& division, bool& pending) const
{
    if (processor == nullptr || slot < 0 || slot > 11 || ! processor->isModSlotSynced (slot))
        return false;
    const auto& sync = processor->tempoState.modSyncMult[(size_t) slot];
    const int first = sync.displayExponent.load (std::memory_order_relaxed);
    const int second = sync.displayTarget.load (std::memory_order_relaxed);
    const int target = modSyncTarget (slot);
    bool modulated = false;
    // One slot with a depth other than zero on this slot's sync target is enough, and the search
    // ends there.
    for (int i = 0; i < 12 && ! modulated; ++i)
        modulated = std::abs (processor->getModDepth (i, target)) > 0.000001f;
    // Once modulation is gone, the text stays until the displayed exponent is back at 0. With
    // first still at 1, c is 0 and pending is true.
    if (! modulated && first == 0)
        return false;
    const int c = modulated ? second : 0;
    pending = c != first;
    stepName = fenksync::syncMultName (c);
    long long num = roundedParam (*processor, slotPrefix (slot) + "syncnum");
    long long den = roundedParam (*processor, slotPrefix (slot) + "syncden");
    // A positive exponent shortens the division and a negative one lengthens it: 1/4 with c = 1
    // becomes 1/8, and 3/8 with c = -1 becomes 6/8, which the reduction below turns into 3/4.
    if (c >= 0)
        den <<= c;
    else
        num <<= -c;
    if (const auto g = std::gcd (num, den); g > 1)
    {
        num /= g;
        den /= g;
    }
    division = juce::String (num) + "/" + juce::String (den);
    return true;
}

//==============================================================================
void FenkModMatrix::setLayerVisible (int layer, bool on)
{
    // Layer 0 is targets, 1 is control, and any other number means settings. Button, key and flag
    // must follow the same choice.
    auto& button = layer == 0 ? targetsLayerButton : layer == 1 ? controlLayerButton : settingsLayerButton;
    const char* key = layer == 0 ? "modMatrixLayerTargets" : layer == 1 ? "modMatrixLayerControl" : "modMatrixLayerSettings";
    (layer == 0 ? layerTargets : layer == 1 ? layerControl : layerSettings) = on;
    // No notification is sent, so setting the button here does not set off its click handling.
    button.setToggleState (on, juce::dontSendNotification);
    writeSetting (key, on);
    // The new layout can move or hide what lies under the mouse, so the old hover state and
    // tooltip are dropped first. The layer flag is already set by now, so autoLayout works with
    // the new value.
    hoveredBadgeWire = hoveredLinkWire = hoveredChipNode = hoveredChipKind = -1;
    setTooltipText ({}, {});
    autoLayout();
    repaint();
}
