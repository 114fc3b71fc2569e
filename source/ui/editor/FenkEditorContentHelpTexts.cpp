// FenkEditorContent: the hover-help texts of every control, filled once by
// the constructor (installHelpTexts). Knobs bound to a parameter take the
// text of their parameter (FenkHelpTextTable.cpp); buttons, selectors and
// displays get theirs here. The texts of the areas the content paints
// itself are in FenkEditorContentHelpAreas.cpp. Message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkHelpTextTable.h"

#include <set>

namespace
{
// The component property that holds the ID of the bound parameter. The passes below find bound
// knobs through it, so a knob without the property is skipped by the tree walks.
const juce::Identifier midiParamTag ("midiParam");

// A component without the property gives an empty string, which is why the tree walks test the
// result before they look up a text.
juce::String taggedId (const juce::Component& c) { return c.getProperties()[midiParamTag].toString(); }

// Visits the tree depth first, each child before its own children. The root itself is not visited,
// so a caller that wants it included has to handle it separately, as installMadeModSlotHelp does.
template <typename Fn>
void forEachDescendant (juce::Component& root, Fn&& fn)
{
    // The loop runs over the component's live child list, so the callback must not add or remove
    // children.
    for (auto* child : root.getChildren())
    {
        fn (*child);
        // The callback is passed on as it is and not forwarded, because the same object is called
        // again for the remaining children.
        forEachDescendant (*child, fn);
    }
}

// Only the fixed part of the gear's help. hoverHelpText appends the tuning state and the available
// update after it, each starting with a space, so this text has to end as a complete sentence.
const char* const settingsButtonText =
    "Settings. PAUSE ANIMATIONS ON KNOB TURN / SCROLL steadies knob drags and scrolling while the displays animate "
    "(off by default). ALWAYS SHOW BODY keeps the hidden BODY rows visible. HIGH CONTRAST brightens text and graphics. "
    "HIDE PLAYHEAD TRAILS leaves only the bright scan line in the wavetable display. MPE INPUT treats channels 2-16 as "
    "per-note MPE channels: each note gets its own pitch bend (48 semitones by default), pressure, and slide (CC74). "
    "Channel 1 stays global. Enable this for MPE controllers or Ableton's per-note Expression lanes. PRESSURE then "
    "reads each note's own pressure, falling back to channel aftertouch when a note has none (ordinary poly "
    "aftertouch works without MPE INPUT). Off = standard MIDI. In Ableton Live, also right-click Fenk's device title "
    "bar and tick Enable MPE Mode. When MPE comes from another track's plugin, set that track as MIDI From and pick "
    "the plugin in the second box. SCROLL LONG PRESET NAMES scrolls names that do not fit. KEYBOARD SHORTCUTS: turn "
    "off to pass every key to your host. SKIN changes the look of the plugin. POLYPHONY sets the voice limit (32 to "
    "256, default 64). ECO MODE computes per-voice modulation every 16 samples instead of every sample, which saves "
    "CPU with many voices. Very fast modulation (above 50 Hz) always runs at full rate. Turn it off for the most "
    "exact modulation. MIDI LEARN lists your learned CC mappings (click one to forget it); CLEAR ALL MIDI LEARN "
    "removes them all. To learn a knob, right-click it, pick MIDI LEARN, then move a controller; Esc or a "
    "right-click cancels. Mappings belong to you, not to presets or projects, and every Fenk instance shares them. "
    "BORDER COLOR outlines this Fenk instance and its windows in a color, to tell instances apart; it is saved with "
    "the project, not with presets. TUNING: LOAD SCALA (.SCL) retunes every note to a Scala scale (19-EDO, just "
    "intonation, and so on); LOAD KEYBOARD MAP (.KBM) sets which key plays which scale degree and the reference "
    "pitch (keys marked x do not sound), and works on its own with standard 12-TET. CLEAR KEYBOARD MAP removes only "
    "the map; RESET TO STANDARD TUNING removes both. A loaded tuning is saved with the project and with presets, and "
    "the TUNING lock in the preset browser keeps it while you browse. When an MTS-ESP master (for example MTS-ESP "
    "Mini) is running, its tuning overrides the loaded one; IGNORE MTS-ESP makes this instance use its own tuning "
    "instead (saved with the project, not presets). A violet dot at the lower right of the gear (and on the TUNING "
    "menu rows) means a non-standard tuning or MTS-ESP is active. Filter KEY TRACK follows the tuned pitch; PLAY's "
    "key and scale and the note names stay 12-TET. UPDATES: CHECK NOW looks for a newer Fenk right away and tells "
    "you the result. DOWNLOAD (shown when a newer version is known) opens the installer for your system in your "
    "browser. ALWAYS CHECK FOR UPDATES checks quietly in the background at most once a day and tells you once per "
    "new version (turn it off to only check by hand). An acid dot at the top right of the gear (and on the UPDATES "
    "rows) lights when a newer version is available.";

// The keys are spelled out by hand here, so a change to a shortcut has to be repeated in this
// text.
const char* const helpButtonText =
    "Toggle hover-help - while active, hovering any control shows a description here. Keys: 1-0 toggle a section "
    "open/closed; SHIFT+Q W E R T Y U toggle the 7 effects (left-to-right rack order; U is the 7th, SMEAR by "
    "default); M = MOD MATRIX; P = PATTERN; END = PANIC; SHIFT+DEL = RESET; ~ toggles this help; ESC exits ASSIGN "
    "mode. Turn shortcuts off in the gear menu (KEYBOARD SHORTCUTS) if required by host.";

// For the MOD slots' numerator; hoverHelpText adds the live SYNC MULT part behind it. It is
// separate from the effects' text below because the two differ in where a change lands by default,
// the cycle boundary here and the next beat there, and in the STEP choice, which only this one
// names.
const char* const modSyncNumeratorText =
    "SYNC numerator - the division's top number. Double-click to type a value directly, drag/use the arrows to step "
    "it, or right-click for the common divisions (1/2/4/8/16/32/64), the SYNC MULT steps and SHOW LIVE RESULT. SYNC "
    "MULT: the line on the top edge of this readout is a MOD target that speeds the synced clock up or down in "
    "musical steps (x1/4 to x4 by default, x1 in the middle). RATE modulation is ignored while SYNC is on; SYNC MULT "
    "is how a MOD changes a synced clock. A change waits for the next cycle boundary, so the phase stays locked to "
    "the song. SWITCH AT (right-click menu) picks where a change lands instead: the next STEP, beat or bar, or the "
    "cycle boundary; a change off the song grid free-runs until the transport restarts.";

const char* const fxSyncNumeratorText =
    "SYNC numerator - the division's top number. Double-click to type a value, drag to step it, or right-click for "
    "the common divisions, the SYNC MULT steps, SWITCH AT and SHOW LIVE RESULT. SYNC MULT: the line on the top edge "
    "of this readout is a MOD target that speeds the synced LFO rate up or down in musical steps (x1/4 to x4 by "
    "default, x1 in the middle). A change lands on the next beat (or at the SWITCH AT point: beat, bar, cycle, in "
    "the right-click menu).";
} // namespace

// The writer of the help texts: a control whose text a panel set while it
// was built keeps it; an empty text sets nothing.
struct FenkEditorContent::HelpTextWriter
{
    // Takes a snapshot of the components that already have a text. Entries the writer adds later
    // are not in it, so a later pass can replace the text of an earlier one but not the text of a
    // panel.
    explicit HelpTextWriter (FenkEditorContent& e) : editor (e)
    {
        for (const auto& entry : editor.hoverHelp.helpTexts)
            ownedByPanels.insert (entry.first);
    }
    // Every text of this file goes through here, which keeps the rule about the panels' own texts
    // in one place. Writing to the map directly would bypass it.
    void set (juce::Component& c, const juce::String& text)
    {
        // An empty text leaves the earlier entry as it is, so a parameter without a text does not
        // wipe out what a previous pass found. The map is keyed by the component's address, the
        // same key hoverHelpText looks up while it climbs from the hovered component.
        if (text.isNotEmpty() && ownedByPanels.count (&c) == 0)
            editor.hoverHelp.helpTexts[&c] = text;
    }
    // A knob and its caption: the text of the knob's parameter.
    void captioned (CaptionedKnob& k)
    {
        // The ID is read from the knob and the result is used for both. hoverHelpText climbs only
        // to ancestors, so a caption that sits beside its knob needs an entry of its own.
        const auto text = fenkhelptext::forParameter (taggedId (k.knob));
        set (k.knob, text);
        set (k.caption, text);
    }

    // A plain reference: a writer is a local of one install call and must not outlive the editor.
    FenkEditorContent& editor;
    // Filled once by the constructor and not updated by set. If it grew with each write, the first
    // text for a component would stick and the specific passes could not replace the general one.
    std::set<const juce::Component*> ownedByPanels;
};

// Runs the general pass first and the passes with hand-written texts after it. The controls must
// be built, added and tagged by then, since the tree walk finds only what is already in the tree.
void FenkEditorContent::installHelpTexts()
{
    // One writer serves all the passes. A new one for each pass would count the earlier passes'
    // entries as panel texts and refuse to replace them.
    HelpTextWriter w (*this);

    // Has to stay first: where a control is both bound to a parameter and named in a later pass,
    // the later text is meant to win.
    installBoundKnobHelp (w);
    installTopBarHelp (w);
    installEngineHelp (w);
    installXyPadHelp (w);
    installFilterAmpHelp (w);
    installModulationHelp (w);
    installEffectsHelp (w);
    installPostHelp (w);
    installPlayHelp (w);
    // Set last, so the flag is up only when all the passes are through.
    hoverHelp.helpTextsInstalled = true;
}

// Every knob bound to a parameter: the text of its parameter.
void FenkEditorContent::installBoundKnobHelp (HelpTextWriter& w)
{
    using fenkhelptext::forParameter;
    // Starts at the content and so reaches bound controls that no later pass names, such as those
    // nested inside other components.
    forEachDescendant (*this, [&] (juce::Component& c) {
        if (const auto id = taggedId (c); id.isNotEmpty())
            w.set (c, forParameter (id));
    });
}

// Top bar.
void FenkEditorContent::installTopBarHelp (HelpTextWriter& w)
{
    // The field is written in any case, while the set call below it leaves the map entry alone if
    // a panel already gave the box a text.
    hoverHelp.presetBoxHelp = "Browse and load presets - click to open the PRESET browser. Right-click for quick actions.";
    w.set (presetBox, hoverHelp.presetBoxHelp);
    w.set (prevPresetButton, "Load the previous preset (the browser's current list if it's been opened, else the whole library).");
    w.set (nextPresetButton, "Load the next preset (the browser's current list if it's been opened, else the whole library).");
    w.set (favoriteButton, "Favourite - star or unstar the loaded preset; the browser's FAVOURITES filter lists the starred ones.");
    // Outside the standalone these two controls get no entry here, so a hover over them would fall
    // back to an ancestor's text, or to none.
    if (topBarState.isStandalone)
    {
        w.set (bpmField, "BPM - the standalone tempo. Drag or double-click to type it; with SYNC SOURCE on a MIDI input it shows the external clock.");
        w.set (tapButton, "TAP - tap twice or more to set the standalone tempo.");
    }
    w.set (saveButton, "Save the current sound as a preset (name, pack, tags and an optional embedded sample).");
    w.set (deleteButton, "Delete the loaded preset: it is moved to the system trash after a question.");
    w.set (exportButton, "Export the current wavetable as a Vital/Serum-compatible WAV file.");
    w.set (importButton, "Import a wavetable WAV and reverse-engineer the closest Fenk A/B patch (an editable projection - massage it further with the knobs).");
    w.set (sampleButton, "Analyse an audio file into a patch: engines, filter, envelopes and modulation follow the sample.");
    w.set (refineButton, "Refine the last sample import: analyse it again for a closer match (Ctrl-click for the wider search).");
    w.set (resetButton, "Reset the patch to its initial state; locked sections keep theirs.");
    w.set (panicButton, "PANIC - silences every voice and resets the effects' tails at once.");
    w.set (undoButton, "Undo the last edit (in-plugin - independent of host undo, so it also covers RESET/RANDOMIZE/IMPORT/SAMPLE/REFINE/preset loads).");
    w.set (redoButton, "Redo the last undone edit.");
    w.set (helpButton, helpButtonText);
    w.set (renderScaleButton, "Display resolution of the wavetable display: 1/4, 1/2 or FULL. Lower values save CPU on slow machines.");
    // Only the fixed text is stored. What can change while the editor is open is added at each
    // hover, where the source is compared with this very button.
    w.set (settingsButton, settingsButtonText);
}

// Engines A and B.
void FenkEditorContent::installEngineHelp (HelpTextWriter& w)
{
    using fenkhelptext::forParameter;
    // Both engines get the same texts for the controls named by a fixed ID such as "shape", which
    // carries no engine prefix. The knobs passed to captioned are looked up by their own tagged ID
    // instead.
    for (auto& e : engines)
    {
        for (auto& t : e.timbre)
            w.captioned (t);
        // The list holds addresses because a braced list of the knobs themselves would have to
        // copy them, and a JUCE component cannot be copied.
        for (auto* k : { &e.pulseWidth, &e.crush, &e.cycle, &e.weight, &e.mesh, &e.pan, &e.shapeAmount })
            w.captioned (*k);
        // Box and label are separate components, so each gets the text; otherwise pointing at the
        // label could show nothing.
        w.set (e.shapeBox, forParameter ("shape"));
        w.set (e.shapeLabel, forParameter ("shape"));
        w.set (e.shape2Box, forParameter ("shape2"));
        w.set (e.shape2Label, forParameter ("shape2"));
        // Built once and shared, so the two draw buttons of an engine cannot drift apart in
        // wording.
        const juce::String draw ("DRAW - opens the draw editor on this shape: draw the single cycle the DRAW shape plays.");
        w.set (e.drawButton, draw);
        w.set (e.draw2Button, draw);
        w.set (e.engineSlot, forParameter ("shapeinf"));
        w.set (e.keyButton, forParameter ("cyclekey"));
    }
    for (auto& k : wavetableKnobs)
        w.captioned (k);
    for (auto* k : { &blurKnob, &spreadKnob, &glideModeKnob, &glideTimeKnob })
        w.captioned (*k);
    for (auto& k : fmKnobs)
        w.captioned (k);
    for (auto& k : bodyHarmKnobs)
        w.captioned (k);
    // The seed is not a captioned knob here, so the knob and its label are set one by one from a
    // fixed ID.
    w.set (seedKnob, forParameter ("seed"));
    w.set (seedLabel, forParameter ("seed"));
    w.set (randomizeButton, "RANDOMIZE - rolls the engine timbre, shapes and seed of the engines the ENGINE MODE plays, as one undo step.");
}

// X/Y pad and the pop-outs.
void FenkEditorContent::installXyPadHelp (HelpTextWriter& w)
{
    w.set (xyPad, "X/Y PAD - drag the dot: its four edges drive the four SOURCE outputs A (top), B (right), C (bottom) and D (left).");
    w.set (xyPopoutButton, "POP OUT - opens the X/Y PADS window with every X/Y pad slot.");
    w.set (macroPopoutButton, "POP OUT - opens the MACROS window with every MACRO slot.");
    w.set (xyKnobX, "X - the pad's dot across (left 0, right 1); drag it, double-click for the middle.");
    w.set (xyKnobY, "Y - the pad's dot up and down (bottom 0, top 1); drag it, double-click for the middle.");
    // The order has to match the source buttons and the pad's text above: 0 is A at the top, 1 is
    // B at the right, 2 is C at the bottom and 3 is D at the left.
    const char* letters[] = { "A", "B", "C", "D" };
    for (int j = 0; j < 4; ++j)
    {
        // For j = 1 the text starts with "SOURCE B". The first piece is wrapped in a juce::String
        // because two plain character pointers cannot be joined with +.
        w.set (xySourceButtons[(size_t) j],
             juce::String ("SOURCE ") + letters[j]
                 + " - this edge's mod output. Click the box, then click any knob or target to assign it (depth is set on that target's own ring). Right-click to clear.");
        w.set (xySourcePolarityButtons[(size_t) j], juce::String ("Polarity for SOURCE ") + letters[j]
                                                      + ": + drives the target up, - drives it down.");
    }
}

// Filter panels (FILTER 2's texts carry its prefix; the selectors' texts
// go to their captions too).
void FenkEditorContent::installFilterAmpHelp (HelpTextWriter& w)
{
    using fenkhelptext::forParameter;
    // One loop serves both filters: index 0 uses the bare parameter IDs, index 1 the same IDs
    // behind "f2_".
    for (int f = 0; f < 2; ++f)
    {
        auto& panel = filterPanels[(size_t) f];
        const juce::String prefix = f == 1 ? "f2_" : "";
        // The knobs are looked up by the ID they are tagged with, so the prefix is not added for
        // them.
        for (auto* k : panel.allKnobs())
            w.captioned (*k);
        w.set (panel.typeBox, forParameter (prefix + "filttype"));
        w.set (panel.typeLabel, forParameter (prefix + "filttype"));
        // Runs parallel to the ID list below it, so the two must keep the same order and length; a
        // new selector needs an entry in both and a higher loop limit.
        const std::pair<juce::Component*, juce::Component*> selectors[] = { { &panel.slopeBox, &panel.slopeLabel },
                                                                            { &panel.stagesBox, &panel.stagesLabel },
                                                                            { &panel.shiftBox, &panel.shiftLabel },
                                                                            { &panel.materialBox, &panel.materialLabel } };
        const char* ids[] = { "filtslope", "filtstages", "filtshift", "filtreso_material" };
        for (int i = 0; i < 4; ++i)
        {
            // For f = 1 and i = 3 this looks up "f2_filtreso_material", for f = 0 and i = 3
            // "filtreso_material".
            w.set (*selectors[i].first, forParameter (prefix + ids[i]));
            w.set (*selectors[i].second, forParameter (prefix + ids[i]));
        }
        w.set (panel.autoGainButton, forParameter (prefix + "filtreso_autogain"));
        w.set (panel.anchorSlider, forParameter (prefix + "keytrack_anchor"));
        w.set (panel.anchorLabel, forParameter (prefix + "keytrack_anchor"));
        // The display has no parameter of its own to look up, so its text is written out and the
        // FILTER 2 prefix is put in front by hand. Both arms are made a juce::String so that the
        // choice has one type.
        w.set (panel.envDisplay, (f == 1 ? juce::String (fenkhelptext::filter2Prefix) : juce::String())
                                   + "FILTER ENV - the filter envelope's shape; drag its points to set ATK, DEC, SUS and REL.");
    }
    for (auto& k : bodyKnobs)
        w.captioned (k);
    for (auto& k : ampKnobs)
        w.captioned (k);
    w.set (ampEnvDisplay, "AMP ENV - the amplitude envelope's shape; drag its points to set ATK, DEC, SUS and REL.");
    for (auto& k : unisonKnobs)
        w.captioned (k);
}

// MODULATION header and the MOD slot panels.
void FenkEditorContent::installModulationHelp (HelpTextWriter& w)
{
    using fenkhelptext::forParameter;
    // The same button's toggle state decides in hoverHelpText which of the two overlay texts is
    // shown.
    w.set (showAllButton, "SHOW ALL - shows every knob's rings from all MOD slots at once, not only the focused slot's.");
    w.set (matrixButton, "MATRIX - opens the MOD MATRIX window: every routing of every slot at a glance.");
    w.set (randomizeModButton, "RAND - randomizes the modulation (sources, rates and routings) as one undo step.");
    w.set (modDisplay, "MOD output - the focused slot's live output; drag from here onto a knob to route it.");
    w.set (inputBMeter, "INPUT B METER - the level of the slot's second input (IN B).");
    // Covers the slots that exist when the pass runs. A slot made afterwards gets its texts from
    // installMadeModSlotHelp, which ends in the same function, so both ways give the same wording.
    modSlots.forEachMade ([&] (int, ModSlotUI& m) { installModSlotHelp (w, m); });
}

// One MOD slot's controls.
void FenkEditorContent::installModSlotHelp (HelpTextWriter& w, ModSlotUI& m)
{
    using fenkhelptext::forParameter;
    // All controls of the slot are set whatever its source is at the moment, so switching the
    // source needs no new pass.
    w.set (m.titleLabel, "MOD slot title - double-click to rename the slot; drag it onto a knob to route it.");
    // Rate and depth use the ID each knob is tagged with, while their labels below use the fixed
    // "lfo_rate" and "lfo_depth". These are plain knobs with separate labels, so captioned does
    // not fit them.
    for (auto* k : { &m.rateKnob, &m.depthKnob })
        w.set (*k, forParameter (taggedId (*k)));
    w.set (m.rateLabel, forParameter ("lfo_rate"));
    w.set (m.depthLabel, forParameter ("lfo_depth"));
    w.set (m.shapeBox, "LFO SHAPE - the waveform of the LFO: sine, triangle, saw, square, random and more; DRAW... makes it an MSEG.");
    w.set (m.shapeLabel, "LFO SHAPE - the waveform of the LFO: sine, triangle, saw, square, random and more; DRAW... makes it an MSEG.");
    // The anchor note is not part of this text: hoverHelpText adds it for some source types only,
    // and it follows the slot's current setting.
    w.set (m.syncButton, "SYNC - lock the LFO to host tempo (green = on). Off = the free-running RATE knob applies.");
    w.set (m.syncNumSlider, modSyncNumeratorText);
    w.set (m.syncDenSlider, forParameter ("lfo_syncden"));
    w.set (m.retrigButton, "RETRIG - restarts the modulator at every new note.");
    w.set (m.assignButton, "ASSIGN - turns ASSIGN mode on for this slot: click knobs to connect them. Right-click for ASSIGN TO and UNASSIGN ALL.");
    w.set (m.sourceBox, "SOURCE - what this slot is: LFO, envelope, step, random, MSEG, follower, X/Y pad, macro, context or PLAY.");
    w.set (m.polarityButton, "POLARITY - BI swings around the knob's value, UNI only adds to it.");
    w.set (m.flipButton, "FLIP - turns the modulator's output upside down.");
    w.set (m.chainButton, "FUNC + PROC - shows the slot's second input, function and the two processing stages.");
    w.set (m.modeBox, "ENVELOPE MODE - how the envelope runs: once per note, looping, or gated.");
    w.set (m.triggerBox, "TRIGGER - what restarts the modulator: notes, the host's beat, or another slot.");
    w.set (m.valueBox, "VALUE - the context value this slot outputs: velocity, key, pressure, slide, the mod wheel and more.");
    w.set (m.ccSlider, "CC# - the MIDI controller number this slot follows.");
    w.set (m.stepGrid, "STEP GRID - click or drag to set each step's value; double-click to open the sequence editor.");
    w.set (m.stepsEditButton, "EDIT - opens the STEP sequence editor for this slot.");
    w.set (m.stepsSlider, "STEPS - how many steps the sequence has.");
    w.set (m.dirBox, "DIR - the order the steps play in: forward, backward, ping-pong or random.");
    w.set (m.randomTypeBox, "STEP generator - the kind of random values the slot makes.");
    w.set (m.randomLockButton, "LOCK - keeps the current random pattern instead of rolling new values.");
    w.set (m.rotateSlider, "ROTATE - shifts the sequence's start step.");
    w.set (m.lengthSlider, "LENGTH - how many steps the PACHINKO pattern runs.");
    w.set (m.voicingBox, "VOICING - whether the slot runs once for all notes or separately in every voice.");
    w.set (m.msegEditButton, "EDIT - opens the MSEG editor for this slot's curve.");
    w.set (m.outputBox, "OUTPUT - which value of the PLAY engine this slot outputs.");
    w.set (m.detectBox, "DETECTOR - how the follower measures the level: peak or RMS.");
    w.set (m.bandBox, "BAND - the frequency band the follower listens to.");
    w.set (m.tapBox, "TAP - where in the chain the follower listens.");
    w.set (m.msBox, "M/S - whether the follower listens to the mid, the side or both channels.");
    // This box and the two after it belong together: the kind of second input, then the slot or
    // the context value that feeds it.
    w.set (m.inBBox, "INPUT B - the second input this slot combines with its own output.");
    w.set (m.inBSlotBox, "INPUT B slot - the MOD slot that feeds INPUT B.");
    w.set (m.inBContextBox, "INPUT B context - the context value that feeds INPUT B.");
    w.set (m.funcBox, "FUNCTION - how the slot's output and INPUT B combine: add, multiply, min, max and more.");
    w.set (m.outBox, "OUT MODE - the shape of the combined output.");
    w.set (m.proc1Box, "PROC 1 - the first processing stage of the output (smooth, quantise, fold and more).");
    w.set (m.proc2Box, "PROC 2 - the second processing stage of the output.");
}

// Repeats for a single slot what the constructor's pass does for the whole editor, in the same
// order: parameter texts first, then the slot's own.
void FenkEditorContent::installMadeModSlotHelp (ModSlotUI& m)
{
    // As the constructor's pass: first the bound knobs' parameter texts.
    using fenkhelptext::forParameter;
    // A fresh writer counts every text already in the map as owned, so this call only fills in
    // components that have none. Calling it twice for one slot leaves the first call's texts in
    // place.
    HelpTextWriter w (*this);
    for (auto* c : m.components())
    {
        // The component itself is tested here because the walk below starts with its children.
        if (const auto id = taggedId (*c); id.isNotEmpty())
            w.set (*c, forParameter (id));
        forEachDescendant (*c, [&] (juce::Component& d) {
            if (const auto id = taggedId (d); id.isNotEmpty())
                w.set (d, forParameter (id));
        });
    }
    // May replace what the loop above has just written, since those entries came after the writer
    // took its snapshot.
    installModSlotHelp (w, m);
}

// EFFECTS.
void FenkEditorContent::installEffectsHelp (HelpTextWriter& w)
{
    using fenkhelptext::forParameter;
    // The modules share one layout with flags that say which controls a module uses. Each block is
    // guarded by its flag, so unused members get no entry.
    for (auto& fx : fxModules)
    {
        w.captioned (fx.rack);
        // Only the first knobCount knobs are in use; the array can be longer than that.
        for (int k = 0; k < fx.knobCount; ++k)
            w.captioned (fx.knobs[(size_t) k]);
        if (fx.hasTypeCombo)
        {
            w.set (fx.typeCombo, forParameter (fx.typeParamId));
            w.set (fx.typeLabel, forParameter (fx.typeParamId));
        }
        // Numerator and button are worded for an effect. The live SYNC MULT part is added at hover
        // time, and only for the modules listed in hoverHelpText, so another synced module has to
        // be added there too.
        if (fx.hasSync)
        {
            w.set (fx.syncOnButton, "SYNC - lock the effect's rate to host tempo (green = on).");
            w.set (fx.syncNumerator, fxSyncNumeratorText);
            w.set (fx.syncDenominator, "SYNC denominator - the division's bottom number.");
        }
        if (fx.isRez)
        {
            w.set (fx.pageButton, "PAGE - switches the REZN8R panel between its pages of knobs.");
            w.set (fx.chordCombo, forParameter ("fxRez_chord"));
            w.set (fx.scaleCombo, forParameter ("fxRez_scale"));
            w.set (fx.snapCombo, forParameter ("fxRez_snap"));
            w.set (fx.timbreCombo, forParameter ("fxRez_timbre"));
        }
        // WIDEN and LIMIT: the module's own parameters ("fxSat_" + "limit").
        const auto prefix = fx.rackParamId.upToFirstOccurrenceOf ("_", true, false);
        // The button's caption doubles as the end of the parameter ID: "LIMIT" becomes "limit"
        // and, behind "fxSat_", gives "fxSat_limit". Renaming a caption therefore changes which
        // text is looked up.
        for (size_t t = 0; t < fx.toggles.size(); ++t)
            if (fx.togglePresent[t])
                w.set (fx.toggles[t], forParameter (prefix + fx.toggles[t].getButtonText().toLowerCase()));
        if (fx.hasExtraCombo)
        {
            // This selector's ID comes from a property of its own, "helpParam", and not from the
            // tag the bound knobs use. The label has no such property read here and takes the
            // selector's text.
            const auto id = fx.extraCombo.getProperties()["helpParam"].toString();
            w.set (fx.extraCombo, forParameter (id));
            w.set (fx.extraLabel, forParameter (id));
        }
        // The module's name leads the text, so one wording serves all modules that offer the
        // choice.
        if (fx.hasPoly)
            w.set (fx.polyButton, fx.name + " MONO / POLY - POLY runs it inside each voice, MONO once on the sum.");
        if (fx.hasOversample)
            w.set (fx.oversampleButton, forParameter ("fxSat_os"));
    }
    w.captioned (fxMixKnob);
    w.set (randomizeFxButton, "RAND - randomizes the effects rack (types, settings and order) as one undo step.");
    w.set (airColorPopup.slider, forParameter ("aircolor"));
    w.set (rezDisplay, "SPECTRUM - the REZN8R's resonators and the tracked pitches; click to open the POP-OUT.");
}

// POST.
void FenkEditorContent::installPostHelp (HelpTextWriter& w)
{
    for (auto& b : postPreButtons)
        w.set (b, "PRE - runs this POST stage before the effects rack instead of after it.");
    for (auto& k : postCompKnobs)
        w.captioned (k);
    w.set (postCompMeters, "COMP gain-change meters - how much each band is compressed right now.");
    w.set (postEqDisplay, "EQ display - the POST EQ's curve over the live spectrum; drag a node to move a band.");
    w.set (postEqModeButton, "MODE - NODES edits the bands as points, the other modes draw the curve.");
    w.set (postEqTypeBox, "TYPE - the selected band's filter type: bell, shelf, cut or notch.");
    // All four knobs first get their parameter texts; the loop below then replaces three of them,
    // and OUT keeps its own.
    for (auto* k : { &postEqFreqKnob, &postEqGainKnob, &postEqQKnob, &postEqOutKnob })
        w.captioned (*k);
    // FREQ, GAIN and Q edit the band selected in the display.
    const std::pair<CaptionedKnob*, const char*> eqBandTexts[] = {
        { &postEqFreqKnob, "FREQ - the selected EQ band's frequency." },
        { &postEqGainKnob, "GAIN - the selected EQ band's boost or cut." },
        { &postEqQKnob, "Q - the selected EQ band's width: higher is narrower." },
    };
    // Replaces the texts set just above, which works because the writer's snapshot is older than
    // both. The order must stay: with captioned called last, the parameter texts would come back.
    for (const auto& [k, text] : eqBandTexts)
    {
        w.set (k->knob, text);
        w.set (k->caption, text);
    }
    w.set (postEqEditButton, "EQ EDIT - opens the EQ editor window with the full curve.");
    // The POST header's layout writes the same text whenever it shows the button.
    w.set (postResetButton, "Reset " + postModuleName (postView.postPage) + " to defaults");
    w.set (postEqGridButton, "EQ grid - switches the display's grid between decades and octaves.");
    for (auto& k : postImageKnobs)
        w.captioned (k);
    w.set (postMonoCheckButton, "MONO CHECK - listen to the output in mono to check it folds down well.");
    w.set (postImageDisplay, "Stereo scope - the output's stereo image.");
    for (auto& k : postLimitKnobs)
        w.captioned (k);
}

// PLAY.
void FenkEditorContent::installPlayHelp (HelpTextWriter& w)
{
    using fenkhelptext::forParameter;
    for (auto& k : playKnobs)
        w.captioned (k);
    // Pairs an index into the PLAY selectors with its text, so the order of the rows does not
    // matter, but each index must lie within the selector array. A selector missing from this list
    // gets no text from this loop.
    const std::pair<int, const char*> playComboTexts[] = {
        { playComboOrder, playOrderHelp },
        { playComboOctOrder, "OCTAVE ORDER - the order the octaves are walked through." },
        { playComboRetrig, "RETRIGGER - when the pattern starts again from its first step." },
        { playComboVelMode, "VELOCITY MODE - whether the played notes keep their own velocity or use VELOCITY." },
        { playComboKey, "KEY - the key the scale and the transposition use." },
        { playComboScale, "SCALE - the scale played notes are kept in." },
        { playComboMode, "MODE - arpeggiator, sequencer or chord mode." },
        { playComboChanceMode, "CHANCE MODE - how CHANCE decides: per step or per pass." },
        { playComboShape, "SHAPE - the shape the transposition follows over the pattern." },
        { playComboSource, "SOURCE - what PLAY plays from: the held notes or the pattern's own notes." },
    };
    for (const auto& [index, text] : playComboTexts)
    {
        // The text goes to the box and its caption alike, as captioned does for knobs; captioned
        // itself reads a knob's tag and so cannot be used for these.
        w.set (playCombos[(size_t) index].box, text);
        w.set (playCombos[(size_t) index].caption, text);
    }
    w.set (playSyncButton, "SYNC - lock the PLAY steps to host tempo (green = on).");
    // The two sync fields take the texts of their parameters, unlike the slots' and effects'
    // numerators, which have long texts written out at the top.
    w.set (playSyncNum, forParameter ("play_syncnum"));
    w.set (playSyncDen, forParameter ("play_syncden"));
    w.set (playLatchButton, "LATCH - keeps the pattern playing after the keys are released.");
    w.set (playThruButton, "THRU - lets the held notes sound as well as the pattern. Right-click to choose whether they share a voice.");
}
