// Which MOD slots carry the PLAY lanes TIMBRE A, TIMBRE B and ACCENT, and the
// ACCENT 303 button's state. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkAsyncMenu.h"

#include <cmath>

namespace
{
// The output number getPlayOutput must report for a slot to count as the ACCENT lane's.
constexpr int accentOutput = 3;

// A route counts as present when its depth differs from zero in either direction, so -0.3 counts
// like 0.3. The target is tested first so that a failed name lookup, a negative index, does not
// reach getModDepth.
bool routePresent (const FenkAudioProcessor& p, int slot, int target)
{
    return target >= 0 && std::abs (p.getModDepth (slot, target)) > 1.0e-6f;
}
} // namespace

// Slots above 11 are read as 11, but a negative slot is passed on as it is, so callers hand in 0
// or more. The output is compared only if the slot is a PLAY slot at all.
bool FenkPatternWindow::isPlayModSlotOf (int slot, int output) const
{
    return processor != nullptr && processor->isPlayModSlot (juce::jmin (slot, 11))
           && processor->getPlayOutput (juce::jmin (slot, 11)) == output;
}

// Two passes, so a slot that already carries the lane wins over a free one with a lower number:
// with the lane in slot 5 and slot 0 free, the result is 5. A slot from the second pass is still
// inactive, so callers run ensurePlayModSlot before they give it routes. -1 means that no slot is
// left or there is no processor.
int FenkPatternWindow::playModSlotFor (int output) const
{
    if (processor == nullptr)
        return -1;
    for (int s = 0; s < 12; ++s)
        if (isPlayModSlotOf (s, output))
            return s;
    for (int s = 0; s < 12; ++s)
        if (! processor->isModSlotActive (s))
            return s;
    return -1;
}

// The accent counts as on only when one slot holds all three routes. Two routes, or three spread
// over two slots, give -1, and toggleAccent303 then adds what is missing.
int FenkPatternWindow::accentModSlot() const
{
    if (processor == nullptr)
        return -1;
    // The target table is fixed: looked up once (the header asks every tick).
    static const int targets[] = { modTargetIndexOf ("filtenv"), modTargetIndexOf ("cutoff"),
                                   modTargetIndexOf ("fxSat_drive") };
    for (int t : targets)
        if (t < 0)
            return -1;
    for (int s = 0; s < 12; ++s)
        if (isPlayModSlotOf (s, accentOutput) && routePresent (*processor, s, targets[0])
            && routePresent (*processor, s, targets[1]) && routePresent (*processor, s, targets[2]))
            return s;
    return -1;
}

// Unlike playModSlotFor, this wants a slot that drives something: a lane slot without routes is
// passed over and the search goes on.
int FenkPatternWindow::timbreModSlot (int output) const
{
    if (processor == nullptr)
        return -1;
    for (int s = 0; s < 12; ++s)
    {
        if (! isPlayModSlotOf (s, output))
            continue;
        for (int t = 0; t < fenkmodtargets::targetCount; ++t)
            if (routePresent (*processor, s, t))
                return s;
    }
    return -1;
}

void FenkPatternWindow::updateAccentButton()
{
    const bool on = accentModSlot() >= 0;
    // The state is read from the routing each time, not stored, and is set without notification so
    // that a refresh does not act like a click.
    accent303Button.setToggleState (on, juce::dontSendNotification);
    accent303Button.setTooltip (on ? "ACCENT 303 is on: accented steps push filter envelope, cutoff and SATURATE "
                                     "drive. Click to remove those routings."
                                   : "ACCENT 303 - route accented steps to filter envelope, cutoff and SATURATE drive, "
                                     "like a TB-303 accent. If the filter is wide open, it also closes CUTOFF to 650 "
                                     "Hz so the accent can be heard.");
}

//==============================================================================
// One-click routing of the TIMBRE lanes (TARGET) and ACCENT 303. Each change
// is one named undo step holding the slot, its routes (saved into the state
// tree, or the next undo or redo reload would lose them) and the parameters
// it set (flushed into the tree before the step ends).

void FenkPatternWindow::ensurePlayModSlot (int slot, int output)
{
    if (processor == nullptr || slot < 0)
        return;
    slot = juce::jmin (slot, 11);
    auto& p = *processor;
    if (isPlayModSlotOf (slot, output))
        return;   // already the lane's slot: even a DEPTH of 0 is the user's
    p.setModSlotActive (slot, true, &p.undoManager);
    p.setModSlotSource (slot, talven::sourcePlay);   // domain and polarity follow the source
    p.setPlayOutput (slot, output);                  // writes the slot properties with undo
    p.setPlayStepDomain (slot, false);               // DOMAIN NOTE
    // Parameter IDs count from 1, so slot 0 uses lfo1_depth. A depth of zero would mute the new
    // routes and is raised to full; any other depth is kept.
    if (auto* depth = p.parameters.getParameter ("lfo" + juce::String (slot + 1) + "_depth"))
        if (depth->getValue() < 1.0e-6f)
            depth->setValueNotifyingHost (1.0f);
}

void FenkPatternWindow::showNotice (const juce::String& title, const juce::String& text)
{
    if (onNotice)
        onNotice (title, text);
    else
        FenkDialogs::fenkShowMessage (this, juce::MessageBoxIconType::InfoIcon, title, text);
}

void FenkPatternWindow::openLaneTargetMenu (int output, const juce::String& laneName)
{
    if (processor == nullptr)
        return;
    const int slot = playModSlotFor (output);
    if (slot < 0)
    {
        showNotice ("PLAY " + laneName, "All 12 MOD slots are in use. Free one to route " + laneName + ".");
        return;
    }
    // The menu answers after this function has returned, so the callback shares ownership of the
    // item map.
    auto items = std::make_shared<FenkModTargetItemMap>();
    auto menu = buildModTargetMenu (processor, slot, "+ PLAY " + laneName + " TO", *items, -1);
    const auto at = juce::Desktop::getMousePosition();
    const auto options =
        juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea ({ at.x, at.y, 1, 1 });
    juce::Component::SafePointer<FenkPatternWindow> self (this);
    fenkShowMenuAsync (menu, options, [self, output, laneName, slot, items] (int result) {
        if (self != nullptr)
            self->routeLaneToTarget (output, laneName, slot, result, *items);
    });
}

// The 0 of a dismissed menu and items missing from the map return before the transaction opens.
// The chosen target's depth becomes 0.5 even if it had another one.
void FenkPatternWindow::routeLaneToTarget (int output, const juce::String& laneName, int slot, int itemId,
                                           const FenkModTargetItemMap& items)
{
    const auto found = items.find (itemId);
    if (itemId <= 0 || processor == nullptr || found == items.end())
        return;
    auto& p = *processor;
    p.undoManager.beginNewTransaction ("Route PLAY " + laneName);
    ensurePlayModSlot (slot, output);
    p.setModDepth (slot, found->second, 0.5f);
    p.saveModRoutingsToState (&p.undoManager);
    p.flushParamsToState();
    repaint();
}

void FenkPatternWindow::toggleAccent303()
{
    if (processor == nullptr)
        return;
    auto& p = *processor;
    // The target table is fixed: looked up once (the header asks every tick).
    static const int targets[] = { modTargetIndexOf ("filtenv"), modTargetIndexOf ("cutoff"),
                                   modTargetIndexOf ("fxSat_drive") };
    const int slot = accentModSlot();
    if (slot < 0)
    {
        const int s = playModSlotFor (accentOutput);
        // Refused before a transaction opens; the button is read again so that it shows the
        // routing and not the click.
        if (s < 0)
        {
            showNotice ("ACCENT 303", "All 12 MOD slots are in use. Free one to route ACCENT.");
            updateAccentButton();
            return;
        }
        p.undoManager.beginNewTransaction ("ACCENT 303");
        ensurePlayModSlot (s, accentOutput);
        const float depths[] = { 0.5f, 0.3f, 0.4f };
        // Only missing routes are added: with filtenv already at 0.2, that depth stays, and cutoff
        // and drive get 0.3 and 0.4.
        for (int i = 0; i < 3; ++i)
            if (targets[i] >= 0 && ! routePresent (p, s, targets[i]))
                p.setModDepth (s, targets[i], depths[i]);

        // A wide-open low-pass would hide the accent's filter push.
        auto* cutoff = p.parameters.getParameter ("cutoff");
        auto* type = p.parameters.getRawParameterValue ("filttype");
        if (cutoff != nullptr && type != nullptr)
        {
            // The limit is tested on the number in the parameter's own text, and 650 goes back
            // through the same conversion. With type 0, 4 or 5 a reading of 8000 drops to 650,
            // while 5000 stays.
            const int t = juce::roundToInt (type->load());
            const double hz = cutoff->getCurrentValueAsText().getDoubleValue();
            if ((t == 0 || t == 4 || t == 5) && hz > 5000.0)
                cutoff->setValueNotifyingHost (cutoff->getValueForText ("650"));
        }
        // Amounts closer to zero than 0.02, on either side, are raised to 0.4; -0.5 is kept.
        if (auto* env = dynamic_cast<juce::RangedAudioParameter*> (p.parameters.getParameter ("filtenv")))
            if (std::abs (env->convertFrom0to1 (env->getValue())) < 0.02f)
                env->setValueNotifyingHost (env->convertTo0to1 (0.4f));
    }
    else
    {
        // Removal zeroes the three routes but leaves the cutoff and envelope amount that switching
        // on may have changed; undo, not a second click, restores those.
        p.undoManager.beginNewTransaction ("Remove ACCENT 303");
        for (int t : targets)
            if (t >= 0)
                p.setModDepth (slot, t, 0.0f);
        // The slot may drive other targets too, so it is switched off only when no route is left.
        bool stillRoutes = false;
        for (int t = 0; t < fenkmodtargets::targetCount && ! stillRoutes; ++t)
            stillRoutes = routePresent (p, slot, t);
        if (! stillRoutes)
            p.setModSlotActive (slot, false, &p.undoManager);
    }
    p.saveModRoutingsToState (&p.undoManager);
    p.flushParamsToState();
    updateAccentButton();
    repaint();
}
