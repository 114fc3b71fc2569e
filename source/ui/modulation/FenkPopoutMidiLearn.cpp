/*
 * Fills the popout's link with lambdas that hold a bare processor pointer and look everything up
 * at call time, so the popout keeps no copy of the learn state.
 */
#include "ui/modulation/FenkPopoutMidiLearn.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/modulation/FenkPopoutBase.h"

void fenkLinkPopoutMidiLearn (FenkPopoutBase& popout, FenkAudioProcessor& processor)
{
    auto* p = &processor;
    auto& link = popout.midiLearn;
    link.armedParamId = [p] { return p->getMidiLearnArmedId(); };
    link.learnedCcFor = [p] (const juce::String& id) { return p->ccOfMidiLearnParam (id); };
    link.learn = [p] (const juce::String& id) { p->armMidiLearn (id, juce::Time::getMillisecondCounter()); };
    link.forget = [p] (const juce::String& id) {
        // Forgetting one parameter leaves a pending arm for another untouched.
        if (p->getMidiLearnArmedId() == id)
            p->cancelMidiLearnArm();
        p->forgetMidiLearnForParam (id);
    };
    link.cancelLearn = [p] {
        if (p->getMidiLearnArmedId().isNotEmpty())
            p->cancelMidiLearnArm();
    };
}
