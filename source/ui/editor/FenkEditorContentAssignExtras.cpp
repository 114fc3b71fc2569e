// What the main mod overlay asks the editor about targets beyond routing:
// the one extra row of a knob's ASSIGN TO menu ("SMOOTH FEEDBACK" on FM
// FEEDBACK, "AIR COLOR..." on the AIR knobs) and the live values of targets
// that have no parameter of their own (sync multipliers, switches, the
// selected POST EQ band). Message thread; the live offsets are relaxed reads
// of what the audio thread published, so a stale value shows for one frame.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

namespace
{
constexpr int firstEqBandTarget = 440, lastEqBandTarget = 463;

bool isCentredTarget (int t) { return t == 526 || (t >= 561 && t <= 563); }
bool isSwitchTarget (int t) { return t == 498 || t == 499 || (t >= 506 && t <= 512) || t == 564; }
} // namespace

juce::String FenkEditorContent::knobExtraItemText (int target) const
{
    if (target < 0)
        return {};
    if (target == engineView.fmFeedbackIndex)
        return "SMOOTH FEEDBACK";
    if (target == modTargetIndexOf ("air") || target == modTargetIndexOf ("air_b"))
        return "AIR COLOR...";
    return {};
}

bool FenkEditorContent::knobExtraItemTicked (int target) const
{
    if (target < 0 || target != engineView.fmFeedbackIndex)
        return false;
    auto* smooth = processor.parameters.getRawParameterValue ("fm_fb_smooth");
    return smooth != nullptr && smooth->load() > 0.5f;
}

bool FenkEditorContent::knobExtraItemChosen (int target, juce::Time)
{
    if (target < 0)
        return false;
    if (target == engineView.fmFeedbackIndex)
    {
        auto* smooth = processor.parameters.getRawParameterValue ("fm_fb_smooth");
        if (smooth == nullptr)
            return false;
        setSwitchParam ("fm_fb_smooth", smooth->load() > 0.5f ? 0 : 1, "Toggle SMOOTH FEEDBACK");
        return true;
    }
    for (int e = 0; e < 2; ++e)
        if (target == modTargetIndexOf (e == 1 ? "air_b" : "air"))
        {
            // Opens only while that engine's AIR knob shows.
            openAirColorPopup (e == 1, &engines[(size_t) e].air.knob);
            return airColorPopup.isOpen();
        }
    return false;
}

bool FenkEditorContent::liveValueForSpecialTarget (int t, float& base, float& value)
{
    if (t < 0 || t >= (int) processor.liveOffset.size())
        return false;
    float live = processor.liveOffset[(size_t) t].load (std::memory_order_relaxed);
    if (! std::isfinite (live))
        live = 0.0f;
    if (isCentredTarget (t))
    {
        base = 0.5f;
        value = juce::jlimit (0.0f, 1.0f, live + 0.5f);
        return true;
    }
    if (isSwitchTarget (t))
    {
        base = 0.0f;
        value = juce::jlimit (0.0f, 1.0f, live);
        return true;
    }
    if (t >= firstEqBandTarget && t <= lastEqBandTarget)
    {
        const int band = (t - firstEqBandTarget) / 3, param = (t - firstEqBandTarget) % 3;
        if (band != postEqDisplay.selectedNode || band >= (int) postEqDisplay.model.bands.size())
            return false;
        auto& knob = param == 0 ? postEqFreqKnob.knob : param == 1 ? postEqGainKnob.knob : postEqQKnob.knob;
        // The knob's own proportion (its skew included), as its ring shows it.
        base = (float) knob.valueToProportionOfLength (knob.getValue());
        value = juce::jlimit (0.0f, 1.0f, base + live);
        return true;
    }
    return false;
}

void FenkEditorContent::wireMainOverlayExtras()
{
    modOverlay.targetExtraLabel = [this] (int target) { return knobExtraItemText (target); };
    modOverlay.targetExtraTicked = [this] (int target) { return knobExtraItemTicked (target); };
    modOverlay.runTargetExtra = [this] (int target, juce::Time now) { return knobExtraItemChosen (target, now); };
    modOverlay.liveValuesFor = [this] (int target, float& base, float& value) {
        return liveValueForSpecialTarget (target, base, value);
    };
}
