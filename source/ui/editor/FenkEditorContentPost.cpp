/*
 * Connects the controls of four stages, COMP, EQ, IMAGE and LIMIT, to the processor and shows one
 * stage's page at a time under a row of tabs. Modules and pages share the numbers 0 to 3 in that
 * order, while the tabs of the first three stand in the order the processor's chain reports and
 * LIMIT stays last. setupPostModules() does the wiring; from then on selectPostPage() sets
 * postView.postPage, and the two layout methods place the controls from the rectangles in laidOut.
 * The header layout leaves the tab rectangles in postView for paintPostHeader(). The tile
 * functions read back the bounds of placed controls, so they give current results only after a
 * layout.
 */
#include "ui/editor/FenkEditorContent.h"
#include "ui/editor/FenkBackdropTiles.h"
#include "ui/editor/FenkContrastRecolour.h"
#include "ui/editor/FenkSelectedTabFace.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

// The POST section of the main editor: the one-time set-up of every POST
// control, the header strip (stage tabs in the processor's POST order, PRE,
// RESET, EDIT) and the layout of the shown page. Message thread.

namespace
{
namespace sections = fenkeditorsections;

// The four stage accents in accent-table order (COMP, LIMIT, EQ, IMAGE). They
// are fixed at start-up and do not follow HIGH CONTRAST.
constexpr juce::uint32 postAccentTable[4] = { 0xFFB4FF61u, 0xFFFF6A6Au, 0xFFCF70FFu, 0xFF17D3FFu };

// A knob's caption and the parameter it is attached to. A row's position in its table is also the
// knob's index in the matching member array.
struct KnobRow
{
    const char* caption;
    const char* id;
};

// The order is fixed by code that uses bare indices: 7 is MIX, 8 and 9 are the two crossovers, in
// the set-up, the tiles and the page layout alike.
constexpr KnobRow compKnobRows[10] = {
    { "DEPTH", "postComp_depth" }, { "TIME", "postComp_time" }, { "IN", "postComp_in" },     { "OUT", "postComp_out" },
    { "LOW", "postComp_low" },     { "MID", "postComp_mid" },   { "HIGH", "postComp_high" }, { "MIX", "postComp_mix" },
    { "LO X", "postComp_xlo" },    { "HI X", "postComp_xhi" },
};
// WIDTH has to stay first: the set-up gives index 0 the arc that starts at the centre.
constexpr KnobRow imageKnobRows[3] = { { "WIDTH", "postImg_width" }, { "BASS MONO", "postImg_bassmono" },
                                       { "SPACE", "postImg_space" } };
constexpr KnobRow limitKnobRows[4] = { { "DRIVE", "postLim_drive" }, { "CEILING", "postLim_ceiling" },
                                       { "RELEASE", "postLim_release" }, { "LINK", "postLim_link" } };

// A name's position is the style number: layoutPostModules() lights the button whose index equals
// the rounded "postLim_style".
const char* const limitStyleNames[3] = { "CLEAN", "PUNCH", "CLIP" };

// The help texts of the LIMIT controls, in the order DRIVE, CEILING, RELEASE,
// LINK, CLEAN, PUNCH, CLIP, AUTO, TRUE PEAK, DELTA, display.
const char* const limitHelpTexts[11] = {
    "DRIVE - pushes the signal into the limiter for loudness. The limiter then holds it at the ceiling.",
    "CEILING - the output never goes above this level.",
    "RELEASE - how fast the limiter lets go after a peak. AUTO adapts it to the material.",
    "LINK - 100% = left and right are limited together. Lower keeps the stereo image livelier.",
    "CLEAN - transparent peak limiting.",
    "PUNCH - lets the start of each hit through, then catches it. Punchier, a little more dense.",
    "CLIP - no gain riding: peaks are clipped softly at the ceiling. Loudest and grittiest.",
    "AUTO - the release adapts to the material: quick on single hits, slow on sustained loud parts. RELEASE still "
    "scales it.",
    "TRUE PEAK - also catches peaks that only appear between samples (what a DAC or MP3 would overshoot).",
    "DELTA - hear only what the limiter removes. Not saved.",
    "Limiter display: the output waveform with the input faintly behind it, the gain reduction hanging from the top, "
    "and the dashed CEILING line. Meters at the right: GR and OUT peak.",
};

constexpr int eqTypeCount = 6;
// The box gives each type the item id index + 1, because JUCE keeps id 0 for "nothing selected".
const char* const eqTypeNames[eqTypeCount] = { "PEAK", "LOWSHELF", "HIGHSHELF", "LP", "HP", "NOTCH" };

const juce::Identifier winSkin ("winSkin");
// Property of the state tree that holds the EQ display's grid choice. It is a plain property, not
// a parameter.
const juce::Identifier gridOctaveKey ("postEqGridOctave");

// 0xD9 is 217 of 255, about 85 percent, the same strength the EQ mode button uses for its own
// accent.
juce::Colour toggleOnColour() { return fenkpalette::accentA.withAlpha ((juce::uint8) 0xD9); }

// Places a knob with its caption above it and shows both; x and y are the caption's top left
// corner. The pair is 58 wide and 92 high: 14 for the caption, a gap of 2, then 76. At y + 19 it
// ends at y + 111, 8 px above a second row at y + 119.
void placeCaptioned (FenkEditorContent::CaptionedKnob& k, int x, int y)
{
    k.caption.setBounds (x, y, 58, 14);
    k.knob.setBounds (x, y + 16, 58, 76);
    k.caption.setVisible (true);
    k.knob.setVisible (true);
}

void hideCaptioned (FenkEditorContent::CaptionedKnob& k)
{
    k.knob.setVisible (false);
    k.caption.setVisible (false);
}

int textWidth (const juce::Font& font, const juce::String& text) { return font.getStringWidth (text); }

// The controls' tooltip (where the control takes one) and its hover-help text.
void setHelp (FenkEditorContent& content, juce::Component& c, const juce::String& text)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
        client->setTooltip (text);
    content.setControlHelp (c, text);
}
} // namespace

//==============================================================================
// Stage table

int FenkEditorContent::postColourIndex (int module) noexcept
{
    // Translates the module order into the order of the accent table: EQ (1) is entry 2, LIMIT (3)
    // is entry 1, IMAGE (2) is entry 3. Numbers out of range also end at 3, so the result always
    // fits the table.
    switch (module)
    {
        case 0: return 0;
        case 1: return 2;
        case 3: return 1;
        default: return 3;
    }
}

juce::Colour FenkEditorContent::postAccent (int module) noexcept
{
    return juce::Colour (postAccentTable[postColourIndex (module)]);
}

juce::String FenkEditorContent::postModuleName (int module)
{
    static const char* const names[4] = { "COMP", "EQ", "IMAGE", "LIMIT" };
    // Out of range numbers are clamped to the nearest name: -1 gives COMP, 9 gives LIMIT.
    return names[juce::jlimit (0, 3, module)];
}

bool FenkEditorContent::isPostSectionOpen() const { return ! sectionView.sectionCollapsed[(size_t) sections::post]; }

//==============================================================================
// Set-up

void FenkEditorContent::stylePostToggle (juce::TextButton& b)
{
    // The button flips its own state before its click callback runs, so a callback that reads
    // getToggleState() gets the new state.
    b.setClickingTogglesState (true);
    b.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    b.setColour (juce::TextButton::buttonOnColourId, toggleOnColour());
    b.getProperties().set (winSkin, "fxtoggle");
    addAndMakeVisible (b);
}

void FenkEditorContent::setupPostModules()
{
    auto& state = processor.parameters;
    auto attach = [&state] (const char* id, juce::Slider& knob) -> std::unique_ptr<FenkSliderAttachment> {
        // A knob whose parameter does not exist stays on its page without an attachment.
        if (state.getParameter (id) == nullptr)
            return nullptr;
        // The attachment has to be kept, as the link lasts only as long as the object. Each caller
        // stores it in a member.
        return std::make_unique<FenkSliderAttachment> (state, id, knob);
    };
    const auto baseFont = FenkLookAndFeel::getBaseFont();
    const auto displayFont = mainLookAndFeel.getDisplayFont (14.0f);

    // PRE of COMP, EQ, IMAGE: the processor's flag is the state, so a
    //    click only asks for the toggle.
    for (int m = 0; m < 3; ++m)
    {
        auto& b = postPreButtons[(size_t) m];
        b.setButtonText ("PRE");
        b.setClickingTogglesState (false);
        b.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
        b.setColour (juce::TextButton::buttonOnColourId, toggleOnColour());
        b.getProperties().set (winSkin, "fxtoggle");
        addAndMakeVisible (b);
        // m is captured by value: by the time of a click the loop variable is gone.
        b.onClick = [this, m] { togglePostPre (m); };
    }

    // RESET.
    postResetButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    postResetButton.getProperties().set (winSkin, "button");
    addAndMakeVisible (postResetButton);
    postResetButton.onClick = [this] { resetPostPage(); };

    // IMAGE.
    for (int i = 0; i < 3; ++i)
    {
        auto& k = postImageKnobs[(size_t) i];
        styleKnob (k, imageKnobRows[i].caption, postAccent (2));
        k.knob.getProperties().set (fenkFixedColoursProperty, true);
        postImageAttachments[(size_t) i] = attach (imageKnobRows[i].id, k.knob);
    }
    postImageKnobs[0].knob.getProperties().set ("centreArc", true);
    postMonoCheckButton.setClickingTogglesState (true);
    postMonoCheckButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    postMonoCheckButton.setColour (juce::TextButton::buttonOnColourId, toggleOnColour());
    postMonoCheckButton.getProperties().set (winSkin, "fxtoggle");
    addAndMakeVisible (postMonoCheckButton);
    // The mono check is a switch on the processor, not a parameter, and could still be on from an
    // earlier editor. Clearing it matches the new button, which starts off.
    processor.blockRun.monoFoldSwitch.store (false);
    postMonoCheckButton.onClick = [this] { processor.blockRun.monoFoldSwitch.store (postMonoCheckButton.getToggleState()); };
    postImageDisplay.processor = &processor;
    postImageDisplay.meterColour = postAccent (2).getARGB();
    postImageDisplay.font = baseFont;
    postImageDisplay.valueFont = displayFont;
    addAndMakeVisible (postImageDisplay);

    // LIMIT.
    for (int i = 0; i < 4; ++i)
    {
        auto& k = postLimitKnobs[(size_t) i];
        styleKnob (k, limitKnobRows[i].caption, postAccent (3));
        k.knob.getProperties().set (fenkFixedColoursProperty, true);
        postLimitAttachments[(size_t) i] = attach (limitKnobRows[i].id, k.knob);
    }
    for (int s = 0; s < 3; ++s)
    {
        auto& b = postLimitStyleButtons[(size_t) s];
        b.setButtonText (limitStyleNames[s]);
        b.setClickingTogglesState (true);
        b.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
        b.setColour (juce::TextButton::buttonOnColourId, toggleOnColour());
        b.getProperties().set (winSkin, "fxtoggle");
        // In one radio group, switching a style on turns the other two off, and clicking the lit
        // one leaves it lit.
        b.setRadioGroupId (9611, juce::dontSendNotification);
        addAndMakeVisible (b);
        // Three buttons stand for one parameter, so none has an attachment. A click writes through
        // setPostLimitStyle(), and layoutPostModules() reads the value back.
        b.onClick = [this, s] { setPostLimitStyle (s); };
    }
    stylePostToggle (postLimitAutoButton);
    stylePostToggle (postLimitTruePeakButton);
    // The attachment is made only when the parameter exists, since JUCE's ButtonAttachment expects
    // a valid id.
    if (state.getParameter ("postLim_auto") != nullptr)
        postLimitAutoAttachment =
            std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, "postLim_auto", postLimitAutoButton);
    if (state.getParameter ("postLim_tp") != nullptr)
        postLimitTruePeakAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            state, "postLim_tp", postLimitTruePeakButton);
    stylePostToggle (postLimitDeltaButton);
    // Like the mono check, DELTA is a plain switch on the processor: it is cleared here and the
    // button writes it directly.
    processor.post.limiterDelta.store (false);
    postLimitDeltaButton.onClick = [this] { processor.post.limiterDelta.store (postLimitDeltaButton.getToggleState()); };
    // The display keeps pointers into the processor, which it does not own, so the processor has
    // to outlive it.
    postLimitDisplay.meterRecord = &processor.post.limiter;
    // A pointer to the parameter's live value, not a copy, so the display can read the current
    // ceiling without being told of changes.
    postLimitDisplay.ceilingValue = state.getRawParameterValue ("postLim_ceiling");
    postLimitDisplay.meterColour = postAccent (3).getARGB();
    postLimitDisplay.font = baseFont;
    postLimitDisplay.valueFont = displayFont;
    addAndMakeVisible (postLimitDisplay);
    // Same order as limitHelpTexts, which is matched by index; the two lists have to be changed
    // together.
    juce::Component* limitHelpTargets[11] = { &postLimitKnobs[0].knob, &postLimitKnobs[1].knob, &postLimitKnobs[2].knob,
                                              &postLimitKnobs[3].knob, &postLimitStyleButtons[0], &postLimitStyleButtons[1],
                                              &postLimitStyleButtons[2], &postLimitAutoButton, &postLimitTruePeakButton,
                                              &postLimitDeltaButton, &postLimitDisplay };
    for (int i = 0; i < 11; ++i)
        setHelp (*this, *limitHelpTargets[i], limitHelpTexts[i]);

    // COMP: the crossover knobs also move the meters' crossover marks.
    for (int i = 0; i < 10; ++i)
    {
        auto& k = postCompKnobs[(size_t) i];
        styleKnob (k, compKnobRows[i].caption, postAccent (0));
        k.knob.getProperties().set (fenkFixedColoursProperty, true);
        postCompAttachments[(size_t) i] = attach (compKnobRows[i].id, k.knob);
    }
    auto crossoversToMeters = [this] {
        // Indices 8 and 9 are LO X and HI X. Both values are sent whichever knob moved, as the
        // meters take them as a pair.
        postCompMeters.setCrossovers ((float) postCompKnobs[8].knob.getValue(), (float) postCompKnobs[9].knob.getValue());
        postCompMeters.repaint();
    };
    postCompKnobs[8].knob.onValueChange = crossoversToMeters;
    postCompKnobs[9].knob.onValueChange = crossoversToMeters;
    postCompMeters.processor = &processor;
    postCompMeters.meterColour = postAccent (0).getARGB();
    postCompMeters.font = baseFont;
    postCompMeters.valueFont = displayFont;
    addAndMakeVisible (postCompMeters);

    // EQ page.
    const auto eqAccent = postAccent (1);
    postEqDisplay.processor = &processor;
    postEqDisplay.curveColour = eqAccent.getARGB();
    postEqDisplay.font = baseFont;
    // A new selection also registers the modulation targets again, while a change to the model
    // only needs the header refreshed.
    postEqDisplay.onSelectionChanged = [this] {
        refreshEqHeader();
        registerPostModTargets();
    };
    postEqDisplay.onModelChanged = [this] { refreshEqHeader(); };
    postEqDisplay.modulationOffset = [this] (int band, int param) { return eqBandModulationOffset (band, param); };
    addAndMakeVisible (postEqDisplay);

    // The button does not flip by itself; togglePostEqMode() decides what a click changes.
    postEqModeButton.setClickingTogglesState (false);
    postEqModeButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    postEqModeButton.setColour (juce::TextButton::buttonOnColourId, eqAccent.withAlpha (0.85f));
    postEqModeButton.getProperties().set (fenkFixedColoursProperty, true);
    postEqModeButton.getProperties().set (winSkin, "fxtype");
    addAndMakeVisible (postEqModeButton);
    postEqModeButton.onClick = [this] { togglePostEqMode(); };

    postEqBandLabel.setJustificationType (juce::Justification::centredLeft);
    postEqBandLabel.setColour (juce::Label::textColourId, fenkpalette::dimText);
    // The label lies on the EQ display, so clicks have to pass through it to reach the curve
    // below.
    postEqBandLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (postEqBandLabel);

    for (int t = 0; t < eqTypeCount; ++t)
        postEqTypeBox.addItem (eqTypeNames[t], t + 1);
    postEqTypeBox.setColour (juce::ComboBox::textColourId, fenkpalette::text);
    postEqTypeBox.getProperties().set (winSkin, "fxcombo");
    addAndMakeVisible (postEqTypeBox);
    postEqTypeBox.onChange = [this] { setPostEqBandType(); };

    styleKnob (postEqFreqKnob, "FREQ", eqAccent);
    styleKnob (postEqGainKnob, "GAIN", eqAccent);
    styleKnob (postEqQKnob, "Q", eqAccent);
    styleKnob (postEqOutKnob, "OUTPUT", eqAccent);
    for (auto* k : { &postEqFreqKnob, &postEqGainKnob, &postEqQKnob, &postEqOutKnob })
        k->knob.getProperties().set (fenkFixedColoursProperty, true);
    // FREQ, GAIN and Q serve whichever band is selected, so they have no fixed parameter. Their
    // ranges and text conversions are set by hand here and their changes go through
    // wireEqBandKnob(); only OUTPUT is attached.
    auto& freq = postEqFreqKnob.knob;
    freq.setNormalisableRange (fenkpost::eqFreqRange());
    freq.textFromValueFunction = [] (double v) { return formatEqFrequency (v); };
    freq.valueFromTextFunction = [] (const juce::String& t) {
        // Keeps the digits and multiplies by 1000 if the text has a k in it: "1.5k" and "1.5 kHz"
        // give 1500, "440 Hz" gives 440.
        const double v = t.retainCharacters ("0123456789.-").getDoubleValue();
        return t.containsIgnoreCase ("k") ? v * 1000.0 : v;
    };
    auto& gain = postEqGainKnob.knob;
    gain.setNormalisableRange (fenkpost::eqGainRange());
    gain.textFromValueFunction = [] (double v) { return formatEqGain (v); };
    // Units are dropped but the sign is kept: "-3.5 dB" gives -3.5.
    gain.valueFromTextFunction = [] (const juce::String& t) { return t.retainCharacters ("0123456789.-").getDoubleValue(); };
    gain.setDoubleClickReturnValue (true, 0.0);
    auto& q = postEqQKnob.knob;
    q.setNormalisableRange (fenkpost::eqQRange());
    q.textFromValueFunction = [] (double v) { return formatEqQ (v); };
    // Unlike the gain, the minus sign is dropped as well, since Q is not negative: "-2" reads as
    // 2.
    q.valueFromTextFunction = [] (const juce::String& t) { return t.retainCharacters ("0123456789.").getDoubleValue(); };
    q.setDoubleClickReturnValue (true, 1.0);
    // The second argument tells the shared wiring which value of the band a knob edits: 0
    // frequency, 1 gain, 2 Q.
    wireEqBandKnob (freq, 0);
    wireEqBandKnob (gain, 1);
    wireEqBandKnob (q, 2);
    // Needed because the text functions were replaced after the knobs had been set up; without it
    // they could keep a text made the old way until the next change.
    for (auto* k : { &freq, &gain, &q })
        k->updateText();
    postEqOutAttachment = attach ("postEq_out", postEqOutKnob.knob);

    postEqEditButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    postEqEditButton.getProperties().set (winSkin, "button");
    addAndMakeVisible (postEqEditButton);
    postEqEditButton.onClick = [this] { openEqEditor(); };

    // The choice comes back from the state tree when the editor is built. With nothing stored the
    // decade grid is used.
    postEqDisplay.octaveGrid = (bool) processor.parameters.state.getProperty (gridOctaveKey, false);
    for (int id : { (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId, 0x1000C00 })
        postEqGridButton.setColour (id, juce::Colours::transparentBlack);
    postEqGridButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    // The text names the grid now shown, not the one a click would switch to.
    postEqGridButton.setButtonText (postEqDisplay.octaveGrid ? "OCTAVE" : "DECADE");
    addAndMakeVisible (postEqGridButton);
    postEqGridButton.onClick = [this] { togglePostEqGrid(); };

    // The EQ header follows the new page.
    refreshEqHeader();
}

//==============================================================================
// Header

void FenkEditorContent::selectPostPage (int page)
{
    // The page is stored before the layouts because both read it. A number out of range goes to
    // the nearest page, for example 7 to LIMIT.
    postView.postPage = juce::jlimit (0, 3, page);
    layoutPostModules();
    layoutPostHeader();
    repaint (laidOut.postHeaderArea);
}

void FenkEditorContent::layoutPostHeader()
{
    const auto area = laidOut.postHeaderArea;
    // Without a header area the rectangles are emptied as well as the buttons hidden, so that no
    // tab from an earlier layout can be painted or hit.
    if (area.getWidth() < 1 || area.getHeight() < 1)
    {
        postView.postTabDots.fill ({});
        postView.postTabAreas.fill ({});
        for (auto& b : postPreButtons)
            b.setVisible (false);
        postResetButton.setVisible (false);
        postEqEditButton.setVisible (false);
        return;
    }

    const int x = area.getX(), y = area.getY(), w = area.getWidth();
    const auto font = FenkLookAndFeel::getBaseFont();
    // Everything is cleared before the stages are placed. A stage the loop below skips then has no
    // tab and no PRE button, rather than one left at its old place.
    postView.postTabDots.fill ({});
    postView.postTabAreas.fill ({});
    for (auto& b : postPreButtons)
        b.setVisible (false);
    const auto order = processor.post.chain.getOrder();
    for (int k = 0; k < 3; ++k)
    {
        const int m = order[(size_t) k];
        // The chain holds only modules 0 to 2; any other number would index past the PRE buttons.
        if (m < 0 || m > 2)
            continue;
        const int f = textWidth (font, postModuleName (m));
        // The last 52 px belong to RESET and the rest is split into four equal columns. This is
        // the centre of column k: with w = 852 the columns are 200 wide and the centres lie at
        // 100, 300 and 500.
        const int centre = x + (2 * k + 1) * (w - 52) / 8;
        // Dot, name and PRE are centred as one group of f + 64 px: PRE starts at f + 24 and is 40
        // wide. A name 36 px wide puts the dot 50 px left of the centre.
        const int d = centre - (f + 64) / 2;
        postView.postTabDots[(size_t) m] = { d, y + 23, 8, 8 };
        postView.postTabAreas[(size_t) m] = { d, y + 17, f + 14, 20 };
        auto& pre = postPreButtons[(size_t) m];
        pre.setBounds (d + f + 24, y + 18, 40, 18);
        pre.setButtonText ("PRE");
        // The processor's flag is copied to the button without a notification, so showing it can't
        // count as a click. postPreShown records what the button now displays.
        const bool flag = processor.post.chain.isPre (m);
        pre.setToggleState (flag, juce::dontSendNotification);
        postView.postPreShown[(size_t) m] = flag;
        pre.setVisible (true);
    }

    const int c = textWidth (font, "LIMIT") + 14;
    // 7 * w - 364 is 7 * (w - 52), so this is the centre of the fourth column: 700 for w = 852.
    // LIMIT has no PRE button, so its group is only the dot and the name.
    const int d = x + (7 * w - 364) / 8 - c / 2;
    postView.postTabDots[3] = { d, y + 23, 8, 8 };
    postView.postTabAreas[3] = { d, y + 17, c, 20 };

    postResetButton.setBounds (x + w - 52, y + 18, 48, 18);
    postResetButton.setVisible (true);
    // RESET acts on the page shown, so its help text has to follow the page; selectPostPage() lays
    // out the header again for that reason too.
    const auto resetText = "Reset " + postModuleName (postView.postPage) + " to defaults";
    setHelp (*this, postResetButton, resetText);

    postEqEditButton.setBounds (x + w - 106, y + 18, 48, 18);
    // Only the EQ page has an editor window to open. postHeaderTiles() looks at this visibility to
    // place its last two tiles.
    postEqEditButton.setVisible (postView.postPage == 1);
}

std::vector<juce::Rectangle<int>> FenkEditorContent::postHeaderTiles() const
{
    // The four tab columns the layout centres the tabs in, then the RESET
    // (and EDIT) column at the right; 8 px between them.
    std::vector<juce::Rectangle<int>> tiles;
    const auto area = laidOut.postHeaderArea;
    if (area.isEmpty())
        return tiles;
    const int x = area.getX(), w = area.getWidth();
    // Held at 0 for a header lower than the 20 px of margins.
    const int top = area.getY() + 10, height = juce::jmax (0, area.getHeight() - 20);
    // The EQ page's EDIT button shares RESET's panel: the LIMIT column
    // ends before it, so the button does not read as part of LIMIT's tab.
    const int resetLeft = postEqEditButton.isVisible() ? postEqEditButton.getX() - 4 : x + w - 54;
    for (int k = 0; k < 4; ++k)
    {
        // Left and right edges come from the same formula, so rounding opens no gap between
        // columns. Each tile is then inset by 4 px per side: with w = 852 the first spans 4 to 196
        // and the second starts at 204.
        const int left = x + k * (w - 52) / 4;
        // The LIMIT column stops 4 px before the RESET tile and the inset adds 4 more, which keeps
        // the 8 px gap. Without EDIT, RESET's tile starts at w - 54 and LIMIT's ends at w - 62;
        // with EDIT these are w - 110 and w - 118.
        const int right = k < 3 ? x + (k + 1) * (w - 52) / 4 : juce::jmin (x + w - 52, resetLeft - 4);
        tiles.push_back ({ left + 4, top, juce::jmax (0, right - left - 8), height });
    }
    tiles.push_back ({ resetLeft, top, x + w - 2 - resetLeft, height });
    return tiles;
}

std::vector<juce::Rectangle<int>> FenkEditorContent::postBodyTiles() const
{
    // Per page: the controls left of the display, the display with what
    // sits on it, the controls right of it.
    const auto area = laidOut.postBodyArea;
    if (area.isEmpty() || ! isPostSectionOpen())
        return {};
    std::vector<FenkBackdropGroup> groups (3);
    auto& left = groups[0];
    auto& middle = groups[1];
    auto& right = groups[2];
    auto addKnob = [] (FenkBackdropGroup& group, const CaptionedKnob& k) {
        group.add (k.caption);
        group.add (k.knob);
    };
    switch (postView.postPage)
    {
        case 0:
            // The left group follows the layout, not the table order: MIX (7) sits beside DEPTH
            // and TIME, and the crossovers are on the right with the band knobs.
            for (int i : { 0, 1, 2, 3, 7 })
                addKnob (left, postCompKnobs[(size_t) i]);
            middle.add (postCompMeters);
            for (int i : { 4, 5, 6, 8, 9 })
                addKnob (right, postCompKnobs[(size_t) i]);
            break;
        case 1:
            // The grid button and the band label lie on the display, so they join its group
            // instead of getting a tile of their own.
            for (const juce::Component* c : { (const juce::Component*) &postEqDisplay, (const juce::Component*) &postEqGridButton,
                                              (const juce::Component*) &postEqBandLabel })
                middle.add (*c);
            right.add (postEqModeButton);
            right.add (postEqTypeBox);
            for (const auto* k : { &postEqFreqKnob, &postEqGainKnob, &postEqQKnob, &postEqOutKnob })
                addKnob (right, *k);
            break;
        case 2:
            // IMAGE and LIMIT have no controls right of their display, so their third group stays
            // empty.
            for (const auto& k : postImageKnobs)
                addKnob (left, k);
            left.add (postMonoCheckButton);
            middle.add (postImageDisplay);
            break;
        default:
            for (const auto& k : postLimitKnobs)
                addKnob (left, k);
            for (const auto& b : postLimitStyleButtons)
                left.add (b);
            for (const juce::Component* c : { (const juce::Component*) &postLimitAutoButton,
                                              (const juce::Component*) &postLimitTruePeakButton,
                                              (const juce::Component*) &postLimitDeltaButton })
                left.add (*c);
            middle.add (postLimitDisplay);
            break;
    }
    // The tiles may use the whole width of the component less 12 px per side, whatever the body
    // area's own x and width.
    return fenkBackdropTiles (groups, {}, 6, 4, area.withX (12).withWidth (getWidth() - 24));
}

void FenkEditorContent::paintPostHeader (juce::Graphics& g)
{
    if (laidOut.postHeaderArea.isEmpty())
        return;
    const auto font = FenkLookAndFeel::getBaseFont();
    g.setFont (font);
    const float alpha = panelAlpha();
    auto scaled = [alpha] (juce::Colour c) { return fenkScaleAlpha (c, alpha); };
    const auto& well = panelImages[(size_t) imgDotWell];
    for (int m = 0; m < postModuleCount; ++m)
    {
        const auto dot = postView.postTabDots[(size_t) m];
        // An empty dot means that layoutPostHeader() gave this stage no tab.
        if (dot.isEmpty())
            continue;
        // The tile backdrop: the dot well, or a dark disc without the art.
        const auto backdrop = dot.expanded (3).toFloat();
        if (well.isValid())
            g.drawImage (well, backdrop, juce::RectanglePlacement::stretchToFit);
        else
        {
            g.setColour (scaled (fenkpalette::deepPanel));
            g.fillEllipse (backdrop);
        }
        // Painted before the drag highlight, the dot and the name, or it would cover them.
        if (m == postView.postPage)
            fenkPaintSelectedTabFace (g, postView.postTabAreas[(size_t) m], alpha);   // the page shown below
        const bool dragged = postView.postDragActive && postView.postDragTab == m;
        if (dragged)
        {
            g.setColour (scaled (fenkpalette::highlight.withAlpha ((juce::uint8) 89)));
            g.fillEllipse (dot.expanded (5).toFloat());
        }
        // The limiter is not part of the chain, so its bypass state comes from a different place
        // than that of modules 0 to 2.
        const bool bypassed = m == 3 ? processor.post.isLimiterBypassed() : processor.post.chain.isBypassed (m);
        auto accent = postAccent (m);
        // Only the brightness goes down to 45 percent. The hue stays, so a bypassed stage can
        // still be told by its colour; its name drops to 153 of 255, which is 60 percent.
        if (bypassed)
            accent = accent.withBrightness (juce::jmin (1.0f, accent.getBrightness() * 0.45f));
        g.setColour (scaled (accent));
        g.fillEllipse (dot.toFloat());
        if (m == postView.postPage)
        {
            g.setColour (scaled (fenkpalette::highlight.withAlpha ((juce::uint8) 191)));
            g.drawEllipse (dot.toFloat(), dragged ? 2.4f : 1.6f);
        }
        g.setColour (scaled (bypassed ? fenkpalette::dimText.withAlpha ((juce::uint8) 153) : fenkpalette::text));
        fenkui::drawText (g, postModuleName (m), dot.getRight() + 6, dot.getY() - 3, 60, dot.getHeight() + 6,
                    juce::Justification::centredLeft, true);
    }
    // A negative drop slot means that the drag has no landing place at the moment, so no line is
    // drawn.
    if (postView.postDragActive && postView.postDropSlot >= 0)
    {
        // Where the dragged stage would land.
        const int x = laidOut.postHeaderArea.getX(), w = laidOut.postHeaderArea.getWidth();
        // The line stands at the left edge of the column: with w = 852, slot 2 is at x + 400,
        // between the second and third tabs.
        const int between = x + postView.postDropSlot * (w - 52) / 4;
        g.setColour (scaled (fenkpalette::highlight.withAlpha ((juce::uint8) 0x80)));
        g.fillRect (between, laidOut.postHeaderArea.getY() + 15, 2, 24);
    }
}

//==============================================================================
// Pages

void FenkEditorContent::layoutPostModules()
{
    // Everything of every page hidden.
    for (auto& k : postCompKnobs)
        hideCaptioned (k);
    for (auto& k : postImageKnobs)
        hideCaptioned (k);
    for (auto& k : postLimitKnobs)
        hideCaptioned (k);
    for (auto* k : { &postEqFreqKnob, &postEqGainKnob, &postEqQKnob, &postEqOutKnob })
        hideCaptioned (*k);
    // Hiding the controls of all pages first means that a change of page need not know which one
    // was shown before.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &postCompMeters, &postEqDisplay, &postEqModeButton, &postEqBandLabel, &postEqTypeBox, &postEqGridButton,
             &postMonoCheckButton, &postImageDisplay, &postLimitStyleButtons[0], &postLimitStyleButtons[1],
             &postLimitStyleButtons[2], &postLimitAutoButton, &postLimitTruePeakButton, &postLimitDeltaButton,
             &postLimitDisplay })
        c->setVisible (false);

    // The old and the new page area are repainted.
    if (! laidOut.postBodyArea.isEmpty())
        postView.postRepaintArea = laidOut.postBodyArea;
    // When the section closes the body area is empty, but postRepaintArea still holds the last
    // real one, so the place the page has left is repainted too. The margin of 48 px is cut off at
    // the component's edges.
    if (! postView.postRepaintArea.isEmpty())
        repaint (postView.postRepaintArea.expanded (48).getIntersection (getLocalBounds()));

    // Only the shown page's display is fed.
    const bool open = isPostSectionOpen();
    // A closed section switches all three displays off, whichever page is selected.
    postEqDisplay.setActive (open && postView.postPage == 1);
    postImageDisplay.setActive (open && postView.postPage == 2);
    postLimitDisplay.setActive (open && postView.postPage == 3);

    // The shown page.
    const auto area = laidOut.postBodyArea;
    // With the section closed or without space everything stays hidden, but the modulation targets
    // are still registered again at the end.
    if (open && ! area.isEmpty())
    {
        const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        switch (postView.postPage)
        {
            case 0:
            {
                // The knobs stand 72 px apart, three above and two below, with the lower row
                // shifted by half a step (36) so that it sits between the upper ones.
                placeCaptioned (postCompKnobs[0], x + 53, y + 19);    // DEPTH
                placeCaptioned (postCompKnobs[1], x + 125, y + 19);   // TIME
                placeCaptioned (postCompKnobs[7], x + 197, y + 19);   // MIX
                placeCaptioned (postCompKnobs[2], x + 89, y + 119);   // IN
                placeCaptioned (postCompKnobs[3], x + 161, y + 119);  // OUT
                // Mirrors the left block. Three knobs take 2 * 72 + 58 = 202 px, so starting 255
                // px from the right edge leaves 53 px free there, the same as on the left.
                const int s = x + w - 255;
                placeCaptioned (postCompKnobs[4], s, y + 19);         // LOW
                placeCaptioned (postCompKnobs[5], s + 72, y + 19);    // MID
                placeCaptioned (postCompKnobs[6], s + 144, y + 19);   // HIGH
                placeCaptioned (postCompKnobs[8], s + 36, y + 119);   // LO X
                placeCaptioned (postCompKnobs[9], s + 108, y + 119);  // HI X
                // The meters take what is left between the two blocks, 285 px in from both sides.
                // Below a width of 630 they stop shrinking at 60 px.
                postCompMeters.setBounds (x + 285, y + 13, juce::jmax (60, w - 570), 204);
                postCompMeters.setVisible (true);
                // Sent again at each layout of the page: the knob callbacks report only changes
                // made after they were installed.
                postCompMeters.setCrossovers ((float) postCompKnobs[8].knob.getValue(),
                                              (float) postCompKnobs[9].knob.getValue());
                postCompMeters.repaint();
                break;
            }
            case 1:
            {
                // The left margin of the display grows with the page, 61 px at a width of 1000.
                // The display ends 198 px before the right edge, and the control columns start 24
                // px after it.
                const int p = juce::roundToInt (0.061 * w);
                const int e = x + w - 174;
                postEqDisplay.setBounds (x + p, y + 4, w - p - 198, h - 18);
                // The button lies in the display's upper right corner: it ends at e - 28, which is
                // 4 px inside the display's right edge.
                postEqGridButton.setBounds (e - 72, y + 7, 44, 14);
                postEqBandLabel.setBounds (x + p + 38, y + 10, 100, 14);
                postEqModeButton.setBounds (e, y + 4, 58, 22);
                // Wide enough for its longest item, HIGHSHELF.
                postEqTypeBox.setBounds (e + 74, y + 4, 62, 22);
                placeCaptioned (postEqFreqKnob, e, y + 32);
                placeCaptioned (postEqGainKnob, e + 74, y + 32);
                placeCaptioned (postEqQKnob, e, y + 130);
                placeCaptioned (postEqOutKnob, e + 74, y + 130);
                // Shown before refreshEqHeader() runs, because that call may hide the band
                // controls again. In the reverse order they would appear with no band selected.
                for (juce::Component* c : std::initializer_list<juce::Component*> {
                         &postEqDisplay, &postEqGridButton, &postEqBandLabel, &postEqModeButton, &postEqTypeBox })
                    c->setVisible (true);
                // The band controls show only while a band is selected.
                refreshEqHeader();
                break;
            }
            case 2:
            {
                placeCaptioned (postImageKnobs[0], x + 53, y + 52);
                placeCaptioned (postImageKnobs[1], x + 125, y + 52);
                placeCaptioned (postImageKnobs[2], x + 197, y + 52);
                postMonoCheckButton.setBounds (x + 94, y + 156, 120, 22);
                postMonoCheckButton.setVisible (true);
                // The display is 120 to 360 px wide and centred in the space right of the knobs.
                // At w = 1000 there are 652 px, so it takes 360 and moves 146 px to the right, to
                // x + 441.
                const int d = juce::jmin (360, juce::jmax (120, w - 348));
                postImageDisplay.setBounds (x + 295 + juce::jmax (0, (w - 348 - d) / 2), y + 10, d, 210);
                postImageDisplay.setVisible (true);
                break;
            }
            default:
            {
                for (int i = 0; i < 4; ++i)
                    placeCaptioned (postLimitKnobs[(size_t) i], x + 53 + 72 * i, y + 27);
                juce::TextButton* second[3] = { &postLimitAutoButton, &postLimitTruePeakButton, &postLimitDeltaButton };
                for (int i = 0; i < 3; ++i)
                {
                    // Three rows 26 px apart, each with a style button on the left and a switch on
                    // the right: CLEAN with AUTO, PUNCH with TRUE PEAK, CLIP with DELTA.
                    const int row = y + 129 + 26 * i;
                    postLimitStyleButtons[(size_t) i].setBounds (x + 86, row, 96, 22);
                    postLimitStyleButtons[(size_t) i].setVisible (true);
                    second[i]->setBounds (x + 198, row, 96, 22);
                    second[i]->setVisible (true);
                }
                // CLEAN is shown if the parameter is missing. Otherwise its value is rounded and
                // clamped to one of the three buttons.
                int style = 0;
                if (auto* raw = processor.parameters.getRawParameterValue ("postLim_style"))
                    style = juce::jlimit (0, 2, juce::roundToInt (raw->load()));
                // Set without notification, so that showing the style does not write it back to
                // the parameter. postLimitStyleShown keeps the style the buttons now show.
                for (int i = 0; i < 3; ++i)
                    postLimitStyleButtons[(size_t) i].setToggleState (i == style, juce::dontSendNotification);
                postView.postLimitStyleShown = style;
                // DELTA has no attachment to keep it up to date, so its state is read from the
                // processor each time the page is laid out.
                postLimitDeltaButton.setToggleState (processor.post.limiterDelta.load(), juce::dontSendNotification);
                // The display keeps 357 px free for the controls and is at most 460 wide. At w =
                // 1000 it starts at 504 and takes the full 460; at w = 800 it starts at 357 and
                // gets 431, ending 12 px before the edge.
                const int l = x + juce::jmax (357, w - 496);
                postLimitDisplay.setBounds (l, y + 10, juce::jmin (x + w - l - 12, 460), 210);
                postLimitDisplay.setVisible (true);
                break;
            }
        }
    }

    // The POST controls become modulation targets.
    registerPostModTargets();
}
