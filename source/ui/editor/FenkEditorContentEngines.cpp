/*
 * Builds the knobs, shape boxes and buttons of two sound engines, ties them to the processor's
 * parameters and places them. setUpEnginePanels styles the controls and gives them handlers,
 * attachEngineControls connects them to parameters, and layoutEnginePanels sets bounds and
 * visibility on each layout pass. Setup has to run before attaching, because a JUCE combo
 * attachment maps its parameter onto the items already in the box. A shape change calls resized(),
 * so the layout pass also decides whether a draw button shows. engineView carries the state
 * between these steps: the engine mode on show and whether the WAVE item is enabled.
 */
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkKnobValueTexts.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkTextFit.h"

// The ENGINE A and ENGINE B panels: controls, attachments and placement.
// Engine e's IDs are ENGINE A's with "_b" appended for e = 1.

namespace
{
// Captions and IDs run in step: index i names timbre knob i, its parameter and grid cell i. Index
// 3, for example, is JAG with "jag" in engines[e].timbre[3], so an entry moved in one table must
// move in the other.
const char* const timbreCaptions[8] = { "BRIGHT", "SOFT", "FULL", "JAG", "WARP", "STRETCH", "DRIVE", "FORMANT" };
const char* const timbreIds[8] = { "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant" };
const char* const shapeItems[8] = { "SAW", "SQUARE", "TRIANGLE", "RECT", "NOISE", "SINE", "WAVE", "DRAW" };
// These are item IDs, one above the index in shapeItems, because a JUCE combo box keeps ID 0 for
// "nothing selected". WAVE at index 6 has ID 7 and DRAW at index 7 has ID 8; both change if the
// list is reordered.
constexpr int drawItemId = 8, literalWaveItemId = 7;

// The 5 x 3 knob grid of an engine, by the index of engineGridKnob.
enum GridCell { cellTimbre0 = 0, cellPulseWidth = 8, cellCrush, cellCycle, cellWeight, cellAir, cellMesh, cellPan };
// Each of the 15 cells appears exactly once. The layout makes all 15 knobs visible but gives
// bounds only through this table, so a cell dropped here would leave a visible knob unplaced.
constexpr int gridCells[3][5] = { { 0, 1, 2, cellWeight, 6 },
                                  { 3, 4, 5, cellPulseWidth, cellCrush },
                                  { 7, cellAir, cellMesh, cellCycle, cellPan } };

juce::String engineId (const char* id, int engine) { return engine == 0 ? juce::String (id) : juce::String (id) + "_b"; }
juce::Colour engineAccent (int engine) { return engine == 0 ? fenkpalette::accentA : fenkpalette::accentB; }
} // namespace

// Maps a cell number to its knob: 0 to 7 index the timbre array, 8 to 14 index the local table,
// whose order must match GridCell. cellWeight is 11, so it gives rest[3], the weight knob. There
// is no range check, so the caller must pass 0 to 14. shapeAmount is not reachable from here.
FenkEditorContent::CaptionedKnob& FenkEditorContent::engineGridKnob (int engine, int cell)
{
    auto& e = engines[(size_t) engine];
    if (cell < 8)
        return e.timbre[(size_t) cell];
    CaptionedKnob* rest[] = { &e.pulseWidth, &e.crush, &e.cycle, &e.weight, &e.air, &e.mesh, &e.pan };
    return *rest[cell - 8];
}

// Shared by the engine and filter panels. It makes both knob and caption visible, so a caller that
// wants either one hidden has to hide it afterwards.
void FenkEditorContent::styleKnob (CaptionedKnob& k, const juce::String& caption, juce::Colour accent)
{
    fenkStyleSliderTextBox (k.knob, juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow, 52, 16,
                            { accent, juce::Colours::transparentBlack, juce::Colours::transparentBlack });
    // A juce::var has no unsigned 32-bit type, so the ARGB value is stored as an int. The bits
    // stay the same, but an opaque colour reads as a negative number.
    k.knob.getProperties().set ("accentColour", (int) accent.getARGB());
    k.caption.setText (caption, juce::dontSendNotification);
    k.caption.setJustificationType (juce::Justification::centred);
    k.caption.setColour (juce::Label::textColourId, fenkpalette::dimText);
    // Clicks on the caption pass through to whatever lies beneath it.
    k.caption.setInterceptsMouseClicks (false, false);
    fenktextfit::fitLabel (k.caption);
    addAndMakeVisible (k.knob);
    addAndMakeVisible (k.caption);
}

// Fills one box with the full shape list. The caption text set here is provisional:
// layoutEnginePanels replaces it with SHAPE 1 or SHAPE 2.
void FenkEditorContent::setupShapeBox (ShapeComboBox& box, juce::Label& caption, juce::Colour accent)
{
    caption.setText ("SHAPE", juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, fenkpalette::dimText);
    addAndMakeVisible (caption);
    for (int i = 0; i < 8; ++i)
        box.addItem (shapeItems[i], i + 1);
    box.setColour (juce::ComboBox::textColourId, accent);
    box.getProperties().set (fenkFitTextProperty, true);   // TRIANGLE in the narrow box
    addAndMakeVisible (box);
}

// The handler keeps a reference to the box, so the box must live as long as its own onChange; here
// it is a member of the engine record. shapeSlot is 0 for the first shape and 1 for the second.
void FenkEditorContent::bindShapeBox (ShapeComboBox& box, int engine, int shapeSlot)
{
    box.onChange = [this, &box, engine, shapeSlot] {
        // The draw button's visibility is worked out from the selected item during layout, so a
        // change to or from DRAW needs a layout pass whatever caused it.
        resized();
        // Only a pick in the open list opens the editor (also when DRAW was
        // already chosen); automation and preset loads never do.
        if (box.selectingFromPopup && box.getSelectedId() == drawItemId)
            openDrawEditor (engine, shapeSlot);
    };
}

void FenkEditorContent::setupDrawButton (juce::TextButton& button, juce::Colour accent, int engine, int shapeSlot)
{
    // The label is written as UTF-8 bytes, and the plain const char* constructor of juce::String
    // expects ASCII, hence fromUTF8.
    button.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x8e"));
    button.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    button.setColour (juce::TextButton::textColourOffId, accent);
    button.setTooltip ("Edit the drawn wave");
    button.onClick = [this, engine, shapeSlot] { openDrawEditor (engine, shapeSlot); };
    // Added without being made visible; layoutEnginePanels shows it once DRAW is selected.
    addChildComponent (button);
}

void FenkEditorContent::setupEngineSlot (juce::Slider& slot, juce::Colour accent)
{
    fenkStyleSliderTextBox (slot, juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow, 52, 16,
                            { accent, juce::Colours::transparentBlack, juce::Colours::transparentBlack });
    slot.setRange (0.0, 1.0, 0.001);
    slot.getProperties().set ("winSkin", "engineslot");
    slot.getProperties().set ("accentColour", (int) accent.getARGB());
    addAndMakeVisible (slot);
}

void FenkEditorContent::setupKeyButton (juce::TextButton& button, juce::Colour accent)
{
    // A JUCE button attachment writes the toggle state to the parameter on a click, so without
    // this a click would leave the parameter unchanged.
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    // 0xD9 is 217 of 255, about 85 % opaque. The cast selects the 8-bit overload of withAlpha; a
    // bare int would be ambiguous between that and the float one.
    button.setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0xD9));
    addAndMakeVisible (button);
}

void FenkEditorContent::setUpEnginePanels()
{
    // The knobs are added engine by engine within each index: BRIGHT of A, BRIGHT of B, SOFT of A
    // and so on. Child order in JUCE sets the stacking order and the default focus order.
    for (size_t i = 0; i < 8; ++i)
        for (int e = 0; e < 2; ++e)
            styleKnob (engines[(size_t) e].timbre[i], timbreCaptions[i], engineAccent (e));

    for (int e = 0; e < 2; ++e)
    {
        auto& c = engines[(size_t) e];
        const auto accent = engineAccent (e);
        styleKnob (c.pulseWidth, "PULSE W", accent);
        styleKnob (c.crush, "CRUSH", accent);
        styleKnob (c.cycle, "CYCLE", accent);
        styleKnob (c.weight, "WEIGHT", accent);
        // Styled and later attached like the other knobs, then hidden. Both setVisible calls must
        // follow styleKnob, which shows the knob and its caption, and the layout never shows them
        // again because engineGridKnob leaves this knob out.
        styleKnob (c.shapeAmount, {}, accent);
        c.shapeAmount.caption.setVisible (false);
        c.shapeAmount.knob.getProperties().set ("smallKnob", true);
        // The layout shows the engine slot bar for SHAPE INF, not the small knob.
        c.shapeAmount.knob.setVisible (false);
        styleKnob (c.air, "AIR", accent);
        styleKnob (c.mesh, "MESH", accent);
        styleKnob (c.pan, "PAN", accent);
        c.pan.knob.getProperties().set ("centreArc", true);
        setupKeyButton (c.keyButton, accent);
        setupShapeBox (c.shapeBox, c.shapeLabel, accent);
        setupShapeBox (c.shape2Box, c.shape2Label, accent);
        bindShapeBox (c.shapeBox, e, 0);
        bindShapeBox (c.shape2Box, e, 1);
        setupDrawButton (c.drawButton, accent, e, 0);
        setupDrawButton (c.draw2Button, accent, e, 1);
        setupEngineSlot (c.engineSlot, accent);
    }
}

// Can be called repeatedly: a control that already resolves to this look is skipped.
// getLookAndFeel also reports a look inherited from a parent. JUCE components do not own their
// look, so it has to be detached from them before engineBLookAndFeel is destroyed.
void FenkEditorContent::applyEngineBLookAndFeel()
{
    engineBLookAndFeel.enableSecondaryAccent();
    for (auto* c : engineBLookControls())
        if (&c->getLookAndFeel() != &engineBLookAndFeel)
            c->setLookAndFeel (&engineBLookAndFeel);
}

// Collects the knobs and boxes of engine B and FILTER 2 that take the second look. The list is
// rebuilt on each call and holds non-owning pointers to members. Captions, the draw buttons and
// the key button are not in it.
std::vector<juce::Component*> FenkEditorContent::engineBLookControls()
{
    auto& b = engines[1];
    std::vector<juce::Component*> controls;
    for (auto& k : b.timbre)
        controls.push_back (&k.knob);
    // The element type is spelled out because the controls have different classes, from which the
    // compiler could not deduce a common list type.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &b.shapeBox, &b.shape2Box, &b.pulseWidth.knob, &b.crush.knob, &b.cycle.knob, &b.weight.knob,
             &b.air.knob, &b.mesh.knob, &b.pan.knob, &b.shapeAmount.knob, &b.engineSlot })
        controls.push_back (c);
    // FILTER 2 (its record exists before its controls are set up).
    auto& f2 = filterPanels[1];
    for (auto* k : f2.mainRow())
        controls.push_back (&k->knob);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &f2.anchorSlider, &f2.typeBox, &f2.slopeBox, &f2.stagesBox, &f2.shiftBox, &f2.materialBox })
        controls.push_back (c);
    for (auto& k : f2.resonator)
        controls.push_back (&k.knob);
    controls.push_back (&f2.gain.knob);
    controls.push_back (&f2.autoGainButton);
    return controls;
}

// The attachment lives in sliderAttachments, and the link to the parameter lasts only as long as
// it does. It must be destroyed before the slider it refers to.
void FenkEditorContent::attachSlider (const juce::String& id, juce::Slider& slider)
{
    sliderAttachments.push_back (std::make_unique<FenkSliderAttachment> (processor.parameters, id, slider));
}

void FenkEditorContent::attachEngineControls()
{
    auto& state = processor.parameters;
    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    for (size_t i = 0; i < 8; ++i)
        for (int e = 0; e < 2; ++e)
            attachSlider (engineId (timbreIds[i], e), engines[(size_t) e].timbre[i].knob);
    for (int e = 0; e < 2; ++e)
        comboAttachments.push_back (std::make_unique<ComboAttachment> (state, engineId ("shape", e), engines[(size_t) e].shapeBox));
    // Each pair joins a base ID to a pointer to member, so one loop serves both engines: "crush"
    // with e = 1 becomes "crush_b" on engines[1].crush.knob.
    for (auto [id, member] : { std::pair { "pw", &EngineControls::pulseWidth }, std::pair { "crush", &EngineControls::crush },
                               std::pair { "cycle", &EngineControls::cycle }, std::pair { "weight", &EngineControls::weight },
                               std::pair { "shapeinf", &EngineControls::shapeAmount } })
        for (int e = 0; e < 2; ++e)
            attachSlider (engineId (id, e), (engines[(size_t) e].*member).knob);
    for (int e = 0; e < 2; ++e)
        comboAttachments.push_back (std::make_unique<ComboAttachment> (state, engineId ("shape2", e), engines[(size_t) e].shape2Box));
    // The slot bar shares "shapeinf" with the hidden shapeAmount knob attached above, so both
    // controls follow the same parameter.
    for (int e = 0; e < 2; ++e)
        attachSlider (engineId ("shapeinf", e), engines[(size_t) e].engineSlot);
    for (auto [id, member] : { std::pair { "air", &EngineControls::air }, std::pair { "mesh", &EngineControls::mesh },
                               std::pair { "pan", &EngineControls::pan } })
        for (int e = 0; e < 2; ++e)
            attachSlider (engineId (id, e), (engines[(size_t) e].*member).knob);
    for (int e = 0; e < 2; ++e)
        buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, engineId ("cyclekey", e), engines[(size_t) e].keyButton));
    attachControlsFmBody();
    refreshShapeItemsEnabled();
}

// Enables WAVE only while a literal table is active, and touches the boxes only when that has
// changed. The cached flag must match the boxes: new combo items start enabled, so it has to start
// true for the first false to take effect.
void FenkEditorContent::refreshShapeItemsEnabled()
{
    // Relaxed order is enough because only the flag itself is used here; no other data is read on
    // the strength of it.
    const bool literal = processor.wavetable.literalTableActive.load (std::memory_order_relaxed);
    if (literal == engineView.literalShapeItemEnabled)
        return;
    engineView.literalShapeItemEnabled = literal;
    for (auto& e : engines)
    {
        // Disabling an item does not deselect it, so a box already on WAVE keeps showing it.
        e.shapeBox.setItemEnabled (literalWaveItemId, literal);
        e.shape2Box.setItemEnabled (literalWaveItemId, literal);
    }
}

// hb is the top edge of the panel area. Positions are computed as fractions and rounded in
// place(), each of x, y, width and height by itself, so all knobs keep the same size. WEIGHT of
// engine B (row 0, column 3) has cx = 453.75 + 63.25 + 240 = 757, so its knob starts at x = 728
// and y = hb + 85.
void FenkEditorContent::layoutEnginePanels (int hb, bool sectionOpen)
{
    for (int e = 0; e < 2; ++e)
    {
        auto& c = engines[(size_t) e];
        const double dx = e == 0 ? 0.0 : 453.75;
        auto place = [] (juce::Component& comp, double x, double y, double w, double h) {
            comp.setBounds (juce::Rectangle<double> (x, y, w, h).toNearestInt());
        };
        const double y0 = hb;
        // The engine the ENGINE mode leaves silent shows no controls.
        const bool open = sectionOpen && engineModeShows (e);

        juce::Component* all[] = { &c.shapeBox, &c.shape2Box, &c.shapeLabel, &c.shape2Label, &c.engineSlot, &c.keyButton };
        for (auto* comp : all)
            comp->setVisible (open);
        for (int cell = 0; cell < 15; ++cell)
        {
            auto& k = engineGridKnob (e, cell);
            k.knob.setVisible (open);
            k.caption.setVisible (open);
        }
        // Set before the early exit below, so the draw buttons of a closed or silent engine are
        // hidden too.
        c.drawButton.setVisible (open && c.shapeBox.getSelectedId() == drawItemId);
        c.draw2Button.setVisible (open && c.shape2Box.getSelectedId() == drawItemId);
        // A hidden engine keeps its old bounds; they are set again on the first pass that shows
        // it.
        if (! open)
            continue;

        c.shapeLabel.setText ("SHAPE 1", juce::dontSendNotification);
        place (c.shapeLabel, dx + 31.25, y0 + 16, 64, 14);
        place (c.shapeBox, dx + 37.25, y0 + 38, 52, 16);
        place (c.drawButton, dx + 91, y0 + 39, 14, 14);
        c.shape2Label.setText ("SHAPE 2", juce::dontSendNotification);
        place (c.shape2Label, dx + 111.25, y0 + 16, 64, 14);
        place (c.shape2Box, dx + 117.25, y0 + 38, 52, 16);
        place (c.draw2Button, dx + 171, y0 + 39, 14, 14);
        place (c.engineSlot, dx + 202.25, y0 + 27, 198, 35);

        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 5; ++col)
            {
                auto& k = engineGridKnob (e, gridCells[row][col]);
                const double cx = dx + 63.25 + 80.0 * col, cy = y0 + 116.75 + 100.25 * row;
                place (k.knob, cx - 29, cy - 31.5, 58, 79);
                place (k.caption, cx - 32, cy - 48, 64, 14);
            }
        // Sits just below the CYCLE knob in column 3. The x values are already rounded: 283 +
        // 453.75 gives 737.
        place (c.keyButton, e == 0 ? 283 : 737, y0 + 371, 40, 14);
    }
}

//==============================================================================
// ENGINE mode: A alone, MIX or B alone

bool FenkEditorContent::engineModeShows (int engine) const
{
    // A value outside 0..2 reads as MIX, which shows both.
    return engine == 0 ? engineView.shownEngineMode != 2 : engineView.shownEngineMode != 0;
}

// Stores the mode before calling resized(), because the layout asks engineModeShows which panels
// to open. Mode 0 hides engine B, 2 hides engine A, and a value such as 5 or -1 is stored as 1.
void FenkEditorContent::applyEngineModeVisibility (int mode)
{
    engineView.shownEngineMode = mode >= 0 && mode <= 2 ? mode : 1;
    if (getWidth() <= 0)
        return;   // construction: the first layout pass applies it
    resized();   // places (or hides) both panels and registers the shown knobs' targets
    positionAirColorPopup();   // a popup of the hidden engine closes
    repaint();
}

void FenkEditorContent::applyEngineMode()
{
    applyEngineModeVisibility (processor.currentEngineMode());
}
