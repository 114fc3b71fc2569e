/*
 * Lists one MOD slot's controls, as plain components or as slider and key pairs, and supplies the
 * item texts, help texts and undo names that go with them. Both lists hold raw pointers into the
 * record, so they may be used only while that record lives. The item functions each build their
 * list once and hand out a reference to it. The naming functions work from their arguments alone.
 */
#include "ui/editor/FenkModSlotUI.h"

#include "modulation/FenkModEngine.h"

namespace fenkeditormodslot
{
// The non-copyable macro declares a copy constructor, which suppresses the implicit default one,
// so the record needs this explicit constructor.
ModSlotUI::ModSlotUI() = default;

// Gathers the list in runs of 24 + 10 + 20 + 8 + 13 + 8 + 12 + 6 + 12 = 113, because array members
// sit between the single ones. A control added to the record must be added here too, or callers
// that walk this list miss it.
std::vector<juce::Component*> ModSlotUI::components()
{
    std::vector<juce::Component*> c {
        &titleLabel, &rateKnob, &depthKnob, &rateLabel, &depthLabel, &shapeLabel, &syncCaption, &shapeBox,
        &syncButton, &syncNumSlider, &syncDenSlider, &syncSlashLabel, &retrigButton, &assignButton,
        &sourceBox, &sourceLabel, &polarityButton, &polarityLabel, &flipButton, &chainButton,
        &modeBox, &modeLabel, &triggerBox, &triggerLabel,
    };
    for (auto& k : envKnobs) c.push_back (&k);
    for (auto& l : envLabels) c.push_back (&l);
    // The list type is spelled out because pointers to different classes give a bare braced list
    // no single type to deduce; each one converts to its Component base here.
    for (juce::Component* x : std::initializer_list<juce::Component*> {
             &carryKnob, &carryLabel, &valueBox, &valueLabel, &ccSlider, &ccLabel, &stepsSlider, &rotateSlider,
             &stepsLabel, &rotateLabel, &dirBox, &dirLabel, &randomTypeBox, &randomLockButton, &stepsEditButton,
             &glideKnob, &glideLabel, &stepGrid, &lengthSlider, &lengthLabel })
        c.push_back (x);
    for (auto& k : shapingKnobs) c.push_back (&k);
    for (auto& l : shapingLabels) c.push_back (&l);
    for (juce::Component* x : std::initializer_list<juce::Component*> {
             &voicingBox, &voicingLabel, &msegEditButton, &outputBox, &outputLabel, &smoothKnob, &smoothLabel,
             &macroKnob, &macroLabel, &detectBox, &bandBox, &detectLabel, &bandLabel })
        c.push_back (x);
    for (auto& k : followKnobs) c.push_back (&k);
    for (auto& l : followLabels) c.push_back (&l);
    for (juce::Component* x : std::initializer_list<juce::Component*> {
             &tapBox, &tapLabel, &msBox, &msLabel, &inBBox, &inBSlotBox, &inBContextBox, &funcBox, &outBox,
             &inBLabel, &funcLabel, &outLabel })
        c.push_back (x);
    for (auto& l : gateLabels) c.push_back (&l);
    for (auto& k : gateKnobs) c.push_back (&k);
    for (juce::Component* x : std::initializer_list<juce::Component*> {
             &probLabel, &everyNLabel, &probKnob, &everyNSlider, &proc1Box, &proc2Box, &proc1Label, &proc2Label,
             &proc1AmtLabel, &proc2AmtLabel, &proc1AmtKnob, &proc2AmtKnob })
        c.push_back (x);
    return c;
}

// Gives 26 entries. rateKnob and depthKnob are not among them, nor are ccSlider, stepsSlider,
// rotateSlider and lengthSlider, which have no attachment member. Adding the rate, depth, shape,
// retrig and sync attachments makes 31, the highest value attachmentCount can return. Array
// indices follow the order noted at the members, so envKnobs[3] pairs with "sus".
std::vector<ModSlotUI::BoundSlider> ModSlotUI::boundSliders()
{
    // The attachment order after "shape", "retrig" and "syncon".
    return {
        { &syncNumSlider, "syncnum" }, { &syncDenSlider, "syncden" },
        { &envKnobs[0], "atk" }, { &envKnobs[1], "hold" }, { &envKnobs[2], "dec" }, { &envKnobs[3], "sus" },
        { &envKnobs[4], "rel" }, { &glideKnob, "glide" }, { &macroKnob, "macro" },
        { &shapingKnobs[0], "lock" }, { &shapingKnobs[1], "scatter" }, { &shapingKnobs[2], "tilt" },
        { &shapingKnobs[3], "grid" },
        { &followKnobs[0], "fatk" }, { &followKnobs[1], "frel" }, { &followKnobs[2], "fgain" },
        { &followKnobs[3], "ffreq" },
        { &gateKnobs[0], "thresh" }, { &gateKnobs[1], "width" }, { &gateKnobs[2], "gslew" },
        { &probKnob, "prob" }, { &everyNSlider, "everyn" }, { &proc1AmtKnob, "p1amt" }, { &proc2AmtKnob, "p2amt" },
        { &carryKnob, "carry" }, { &smoothKnob, "playsmooth" },
    };
}

// Tests the pointers anew on each call, so a record without attachments gives 0.
int ModSlotUI::attachmentCount() const
{
    int n = 0;
    // Generic because slider, combo and button attachments are held in different unique_ptr types.
    auto count = [&n] (const auto& p) { n += p != nullptr ? 1 : 0; };
    count (rateAttachment); count (depthAttachment); count (shapeAttachment); count (retrigAttachment);
    count (syncAttachment); count (syncNumAttachment); count (syncDenAttachment);
    for (auto& a : envAttachments) count (a);
    count (carryAttachment); count (glideAttachment);
    for (auto& a : shapingAttachments) count (a);
    count (smoothAttachment); count (macroAttachment);
    for (auto& a : followAttachments) count (a);
    for (auto& a : gateAttachments) count (a);
    count (probAttachment); count (everyNAttachment); count (proc1AmtAttachment); count (proc2AmtAttachment);
    return n;
}

// The function-local static is built on the first call, once even if threads race. Position
// decides the combo ID: in sourceItems LFO is 1 and PLAY is 10, so a text inserted in the middle
// shifts the IDs after it.
#define FENK_ITEMS(name, ...)                                      \
    const juce::StringArray& name()                                \
    {                                                              \
        static const juce::StringArray items { __VA_ARGS__ };     \
        return items;                                              \
    }

FENK_ITEMS (shapeItems, "SINE", "TRI", "SAW", "SQUARE", "STEPPY RND", "CURVY RND", "BROWN RND", "PERLIN RND",
            "LORENZ", "ROSSLER")
FENK_ITEMS (sourceItems, "LFO", "ENV", "CONTEXT", "STEP", "MACRO", "FOLLOW", "PACHINKO", "X/Y", "MSEG", "PLAY")
FENK_ITEMS (contextItems, "VELOCITY", "KEYTRACK", "NOTE RANDOM", "MOD WHEEL", "AFTERTOUCH", "PITCH BEND",
            "PRESSURE", "POLY", "NOTE CT", "ALT", "CHORD", "DENSITY", "LAST NT", "VOICE #", "UNI #", "INTERVAL",
            "REL VEL", "SUSTAIN", "GATE", "DURATION", "CC", "CHORD RANK", "NOTE BEND", "SLIDE")
FENK_ITEMS (envModeItems, "SUSTAIN", "ONE-SHOT", "LOOP")
FENK_ITEMS (triggerItems, "VOICES", "KEYS", "FIRST KEY", "NEVER")
FENK_ITEMS (directionItems, "FORWARD", "REVERSE", "PENDULUM", "RANDOM")
FENK_ITEMS (randomTypeItems, "STEPPY", "CURVY", "BROWN", "PERLIN", "LORENZ", "ROSSLER")
FENK_ITEMS (voicingItems, "GLOBAL", "PER-VOICE")
FENK_ITEMS (playOutputItems, "TIMBRE A", "TIMBRE B", "VELOCITY", "ACCENT", "HARMONIC")
FENK_ITEMS (detectorItems, "PEAK", "RMS", "TRANSIENT", "CENTROID", "TONALITY", "ZCR", "PITCH")
FENK_ITEMS (bandItems, "FULL", "LOW", "MID", "HIGH", "TUNED")
FENK_ITEMS (tapItems, "SELF", "SIDECHAIN", "VOICE")
FENK_ITEMS (midSideItems, "MID", "SIDE")
FENK_ITEMS (inputBItems, "NONE", "SLOT", "CONTEXT")
FENK_ITEMS (funcItems, "NONE", "ABOVE", "BELOW", "INSIDE", "OUTSIDE", "ADD", "SUBTRACT", "MULTIPLY", "MIN", "MAX",
            "CROSSFADE")
FENK_ITEMS (outModeItems, "GATE", "TRIGGER", "TOGGLE", "SCALE")
FENK_ITEMS (procItems, "NONE", "INVERT", "RECTIFY", "QUANTIZE", "SLEW", "CURVE", "DEAD ZONE", "CLAMP", "SAMPLE HOLD",
            "SCALE", "OFFSET")

#undef FENK_ITEMS

juce::String controlStepName (int slot, const juce::String& suffix)
{
    // Slots count from 0 but are named from 1, so slot 11 reads "Set MOD 12". No space is added
    // before the suffix, which has to bring its own.
    return "Set MOD " + juce::String (slot + 1) + suffix;
}

// A const at namespace scope has internal linkage by default; the extern declarations in the
// included header are what let other sources link to these help texts.
const char* const playDomainHelp =
    "DOMAIN - NOTE (default): this OUTPUT's value is latched once per voice at note-on, so held/overlapping notes "
    "can each carry a different value. STEP: one shared value that follows the pattern's current step for every "
    "voice, smoothed by SMOOTH.";
const char* const msegDomainHelp =
    "DOMAIN - GLOBAL (default): one shared curve for the whole plugin. PER-VOICE: each note runs its own "
    "independent curve, phase reset to 0 every time it's played.";
const char* const pachinkoVoicingHelp =
    "VOICING - GLOBAL (default): one shared Pachinko stream for the whole plugin. PER-VOICE: each note runs its "
    "own independent loop, with a fresh random sequence and its clock reset to the start, every time it's played.";
const char* const msegModeHelp =
    "MODE - SUSTAIN loops between the markers while held then plays to the end; ONE-SHOT plays once; LOOP cycles "
    "between the markers.";
const char* const envModeHelp =
    "ENVELOPE MODE - SUSTAIN (default): A-H-D, holds at SUSTAIN until note-off, then RELEASE. ONE-SHOT: runs A-H-D "
    "through to zero and ignores note-off (a percussive trigger envelope). LOOP: cycles A-H-D repeatedly while the "
    "note is held (a custom-contour LFO), then releases on note-off.";

juce::String voicingSuffix (int sourceKind)
{
    // The leading space is for controlStepName: slot 0 with a PLAY source gives "Set MOD 1
    // Domain".
    return (sourceKind == talven::sourceMseg || sourceKind == talven::sourcePlay) ? " Domain" : " Voicing";
}
} // namespace fenkeditormodslot
