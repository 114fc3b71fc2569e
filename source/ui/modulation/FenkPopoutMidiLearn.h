#pragma once

class FenkAudioProcessor;
class FenkPopoutBase;

// Binds the popout's MIDI-learn link to the processor, in the link's order:
// the armed ID, the CC of an ID, arm (at the current millisecond counter),
// forget (disarming first when that ID is the armed one) and disarm. The
// processor must outlive the popout's use of the link. Message thread only.
void fenkLinkPopoutMidiLearn (FenkPopoutBase& popout, FenkAudioProcessor& processor);
