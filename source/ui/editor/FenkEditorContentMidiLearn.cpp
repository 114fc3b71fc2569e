// FenkEditorContent: the editor's side of MIDI learn. Arming tells the
// processor, rings the content's knob of the parameter and listens for a
// right press anywhere in the process (which cancels); the refresh tick
// follows the processor's change count and ends the arm the processor ended
// (a controller learned: the knob flashes; the 15 s timeout: no flash).
// Message thread only; the processor's learn tick runs on its own
// message-thread timer, so both sides meet only through its change count and
// its armed and last-learned IDs.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"

namespace
{
// The component and its ancestors below `top` are visible.
bool isShowingBelow (const juce::Component& c, const juce::Component& top)
{
    for (auto* p = &c; p != nullptr && p != &top; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}
} // namespace

juce::Component* FenkEditorContent::findMidiKnob (const juce::String& parameterId)
{
    if (parameterId.isEmpty())
        return nullptr;
    juce::Component* hidden = nullptr;
    std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& parent) -> juce::Component* {
        for (auto* child : parent.getChildren())
        {
            if (child == &midiArmOverlay)
                continue;
            if (dynamic_cast<juce::Slider*> (child) != nullptr && fenkMidiParamOf (*child) == parameterId)
            {
                if (isShowingBelow (*child, *this))
                    return child;
                if (hidden == nullptr)
                    hidden = child;
            }
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    if (auto* shown = search (*this))
        return shown;
    return hidden;
}

juce::Slider* FenkEditorContent::findTaggedSlider (juce::Component& root, const juce::String& parameterId,
                                                   const juce::Component* skipA, const juce::Component* skipB)
{
    if (parameterId.isEmpty())
        return nullptr;
    // Only showing branches are walked: a hidden parent hides its sliders.
    std::function<juce::Slider* (juce::Component&)> search = [&] (juce::Component& parent) -> juce::Slider* {
        for (auto* child : parent.getChildren())
        {
            if (child == nullptr || child == skipA || child == skipB || ! child->isVisible())
                continue;
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
            {
                if (fenkMidiParamOf (*slider) == parameterId)
                    return slider;
                continue;
            }
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    return search (root);
}

void FenkEditorContent::armMidiLearn (const juce::String& parameterId, juce::Component* knob, bool grabFocus)
{
    if (parameterId.isEmpty() || ! processor.isMidiLearnable (parameterId))
        return;
    processor.armMidiLearn (parameterId, juce::Time::getMillisecondCounter());
    midiLearnView.midiArmedId = parameterId;
    midiLearnView.seenLearnSequence = processor.midiLearn.midiLearnChangeCount.load();

    // A knob of a floating window marks the content's knob of the parameter.
    const bool knobInContent = knob != nullptr && isParentOf (knob);
    midiLearnView.armedKnob = knobInContent ? knob : findMidiKnob (parameterId);
    midiArmOverlay.setArmedTarget (midiLearnView.armedKnob.getComponent());
    midiArmOverlay.repaint();

    if (! midiLearnView.midiArmMouseAdded)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (&midiArmMouse);
        midiLearnView.midiArmMouseAdded = true;
    }
    refreshWindowSurfaces (true);

    // Escape must reach the content; a knob of another window keeps its
    // window's focus.
    if (grabFocus && ! midiLearnView.suppressFocusGrab && (knob == nullptr || knobInContent) && isShowing())
        grabKeyboardFocus();
}

void FenkEditorContent::cancelMidiLearnArm()
{
    // The listener goes even when nothing is armed: the destructor relies on it.
    if (midiLearnView.midiArmMouseAdded)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (&midiArmMouse);
        midiLearnView.midiArmMouseAdded = false;
    }
    if (midiLearnView.midiArmedId.isEmpty())
        return;
    midiLearnView.midiArmedId.clear();
    midiLearnView.armedKnob = nullptr;
    processor.cancelMidiLearnArm();
    midiLearnView.seenLearnSequence = processor.midiLearn.midiLearnChangeCount.load();
    midiArmOverlay.clearArmedTarget();
    midiArmOverlay.repaint();
    refreshWindowSurfaces (true);
}

void FenkEditorContent::pollMidiLearnArm()
{
    const auto sequence = processor.midiLearn.midiLearnChangeCount.load();
    if (sequence == midiLearnView.seenLearnSequence)
        return;
    midiLearnView.seenLearnSequence = sequence;

    const auto processorArmed = processor.getMidiLearnArmedId();
    if (processorArmed != midiLearnView.midiArmedId)
    {
        juce::Component* rememberedKnob = midiLearnView.armedKnob.getComponent();
        const auto oldArmed = midiLearnView.midiArmedId;
        midiLearnView.midiArmedId = processorArmed;

        // Learned, timed out or cancelled elsewhere. An arm the processor
        // moved to another ID leaves the content's own ring as it was.
        if (processorArmed.isEmpty())
        {
            midiLearnView.armedKnob = nullptr;
            midiArmOverlay.clearArmedTarget();
            midiArmOverlay.repaint();
            if (midiLearnView.midiArmMouseAdded)
            {
                juce::Desktop::getInstance().removeGlobalMouseListener (&midiArmMouse);
                midiLearnView.midiArmMouseAdded = false;
            }
        }

        const auto learned = processor.takeLastLearnedParamId();
        if (learned.isNotEmpty() && learned == oldArmed)
        {
            midiArmOverlay.flash (rememberedKnob != nullptr ? rememberedKnob : findMidiKnob (learned));
            flashWindowSurfaces (learned);
        }
        refreshWindowSurfaces (true);
    }
    repaint();
}
