/*
 * Drives the POST section by clicks, mouse events and direct calls, then compares what can drift
 * apart: the processor's sound state, its parameter tree with the undo history, and the panel's
 * own copy. Each test builds its own PostFixture, which makes a processor, then an editor on it,
 * and empties the undo history so that step names can be compared exactly. Panel edits reach the
 * processor at once, while undo and host changes reach the panel only when tickPostSection runs,
 * so tests call it by hand. Clicks made with triggerClick are queued and need the message loop to
 * run before their effect can be read.
 */
#include "ui/editor/FenkEditorContent.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"

// The POST section of the main editor on a real processor: the header (tabs
// in the POST order, PRE, RESET, EDIT), the page layouts, RESET and PRE as
// undo steps, the EQ band editing beside the display, the display feeds and
// the EQ editor window.
using fenkeditortest::EditorFixture;
using fenkeditortest::mouseEvent;

namespace
{
namespace sections = fenkeditorsections;

// Builds the processor and editor in a fixed order and gives the tests short ways to read the
// sound, the parameters and the undo names. The accessors dereference what f holds, so c() can be
// used only once the constructor has made the editor.
struct PostFixture
{
    // The optional beforeEditor callback runs between making the processor and making the editor.
    // A test uses it to plant state that the editor's construction has to deal with.
    explicit PostFixture (std::function<void (FenkAudioProcessor&)> beforeEditor = {})
    {
        auto& p = f.makeProcessor();
        // This has to be in the tree before makeEditor, so that the new editor finds the section
        // open and lays out a header and body. The nullptr keeps the write out of the undo
        // history.
        p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (sections::post)), false,
                                        nullptr);
        if (beforeEditor)
            beforeEditor (p);
        f.makeEditor();
        // Whatever setup put in the history is dropped here, so undoNames() lists just what the
        // test itself did.
        p.undoManager.clearUndoHistory();
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }
    // The list is ordered newest first, so index 0 is the step that the next undo() takes back.
    juce::StringArray undoNames() { return p().undoManager.getUndoDescriptions(); }
    // The band list of the processor's EQ text (what the sound uses).
    fenkpost::FenkEqModel soundModel()
    {
        // Parsed afresh from the processor at each call. The panel keeps its own model in
        // postEqDisplay, which can lag behind until a tick, so comparing the two shows whether an
        // edit arrived on both sides.
        fenkpost::FenkEqModel m;
        fenkpost::parseEqModel (p().post.eqModelText(), m);
        return m;
    }
    // Parameter values set outside any undo step, then in the tree, so that
    // an undo returns to them.
    void setReal (const juce::String& id, float v)
    {
        auto* param = p().parameters.getParameter (id);
        // A failed ASSERT returns from this helper only; the calling test carries on with the
        // value unset.
        ASSERT_NE (param, nullptr) << id;
        // The caller passes real units such as dB or a choice index, but the host call takes 0 to
        // 1, hence the conversion.
        param->setValueNotifyingHost (param->convertTo0to1 (v));
    }
    void settle()
    {
        // Flush first, clear second: the tree then holds the current values, and anything the
        // flush recorded is gone. A later undo goes back to these values instead of the defaults.
        p().flushParamsToState();
        p().undoManager.clearUndoHistory();
    }
    // The raw value is in real units, not 0 to 1, so it can be compared directly with what was
    // passed to setReal.
    float real (const juce::String& id) { return p().parameters.getRawParameterValue (id)->load(); }

    EditorFixture f;
};

// Centre of a tab together with its PRE button. The pair starts at the dot and ends at the
// button's right edge, f + 24 + 40 = f + 64 pixels later, where f is the width of the name. This
// does not fit LIMIT, which is measured separately.
int centreOf (const juce::Rectangle<int>& dot, const juce::String& name)
{
    const int f = FenkLookAndFeel::getBaseFont().getStringWidth (name);
    return dot.getX() + (f + 64) / 2;
}

// Ten peak bands at 100, 200 ... 1000 Hz with 0 dB gain and Q 1, in the text form the processor
// stores. Ten is more than the default four and also more than the eight bands that have
// modulation targets.
juce::String tenBandText()
{
    // EmptyTag starts the list without bands. A default-constructed model already has four, which
    // would make this fourteen.
    fenkpost::FenkEqModel m { fenkpost::FenkEqModel::EmptyTag {} };
    for (int b = 0; b < 10; ++b)
        m.bands.push_back ({ fenkpost::eqPeak, 100.0f * (float) (b + 1), 0.0f, 1.0f, 1 });
    return fenkpost::eqModelToText (m);
}

// Tells whether the overlay currently offers the given modulation target index; used to see which
// band the targets follow.
bool hasTarget (const FenkModOverlay& overlay, int target)
{
    for (const auto& t : overlay.getTargets())
        if (t.target == target)
            return true;
    return false;
}

juce::String tooltipOf (juce::Component& c)
{
    // A plain Component has no tooltip, so the cast finds the ones that carry one. A control
    // without it yields an empty string and fails the text comparison instead of crashing.
    auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c);
    return client != nullptr ? client->getTooltip() : juce::String();
}
} // namespace

//==============================================================================
// Header

TEST (EditorPost, HeaderPlacesTheTabsByThePostOrderAndLimitNeverMoves)
{
    PostFixture t;
    auto& c = t.c();
    // A fixed header makes the expected pixels independent of the editor's size. The tab centres
    // are then 62 apart: 31, 93, 155 and 217.
    c.laidOut.postHeaderArea = { 0, 0, 300, 54 };
    c.layoutPostHeader();
    EXPECT_EQ (centreOf (c.postView.postTabDots[0], "COMP"), 31);
    EXPECT_EQ (centreOf (c.postView.postTabDots[1], "EQ"), 93);
    EXPECT_EQ (centreOf (c.postView.postTabDots[2], "IMAGE"), 155);
    // LIMIT is measured with 14 pixels beside its name instead of 64, yet its centre still falls
    // on the same spacing: 155 + 62 = 217.
    const int limitWidth = FenkLookAndFeel::getBaseFont().getStringWidth ("LIMIT") + 14;
    EXPECT_EQ (c.postView.postTabDots[3].getX() + limitWidth / 2, 217);
    EXPECT_EQ (c.postView.postTabDots[0].getY(), 23);
    EXPECT_EQ (c.postView.postTabAreas[0].getY(), 17);
    const auto limitBefore = c.postView.postTabDots[3];

    // IMAGE, COMP, EQ: IMAGE and its PRE take the first slot.
    const int order[3] = { 2, 0, 1 };
    // The array lists stages by slot, with 0 for COMP, 1 for EQ and 2 for IMAGE, so { 2, 0, 1 }
    // means IMAGE, COMP, EQ. The dots stay indexed by stage; only their positions change.
    t.p().setPostOrder (order, nullptr);
    c.layoutPostHeader();
    EXPECT_EQ (centreOf (c.postView.postTabDots[2], "IMAGE"), 31);
    EXPECT_EQ (centreOf (c.postView.postTabDots[0], "COMP"), 93);
    EXPECT_EQ (centreOf (c.postView.postTabDots[1], "EQ"), 155);
    const int f = FenkLookAndFeel::getBaseFont().getStringWidth ("IMAGE");
    // The PRE button belongs to its stage and travels with the tab. It starts 24 pixels after the
    // end of the name, and its width of 40 completes the f + 64 used by centreOf.
    EXPECT_EQ (c.postPreButtons[2].getBounds(), juce::Rectangle<int> (c.postView.postTabDots[2].getX() + f + 24, 18, 40, 18));
    EXPECT_EQ (c.postView.postTabDots[3], limitBefore);

    // An empty header hides every header control.
    c.laidOut.postHeaderArea = {};
    c.layoutPostHeader();
    EXPECT_TRUE (c.postView.postTabDots[0].isEmpty());
    EXPECT_FALSE (c.postPreButtons[0].isVisible());
    EXPECT_FALSE (c.postResetButton.isVisible());
}

TEST (EditorPost, ResetTooltipNamesThePageAndEditShowsOnlyOnEq)
{
    PostFixture t;
    auto& c = t.c();
    const char* names[4] = { "COMP", "EQ", "IMAGE", "LIMIT" };
    for (int page = 0; page < 4; ++page)
    {
        c.selectPostPage (page);
        EXPECT_EQ (c.postResetButton.getTooltip(), "Reset " + juce::String (names[page]) + " to defaults");
        EXPECT_EQ (c.postEqEditButton.isVisible(), page == 1) << page;
        EXPECT_TRUE (c.postResetButton.isVisible());
    }
    // A page number past the end is clamped to the last page, 3, and not ignored: page 3 was
    // already showing after the loop, so this also leaves the view as it was.
    c.selectPostPage (9);
    EXPECT_EQ (c.postView.postPage, 3);
}

TEST (EditorPost, TheShownPagesTabStandsApartFromTheOthers)
{
    PostFixture t;
    auto& c = t.c();
    // An empty header would leave no tab to look at, so the test stops here if the section was not
    // laid out.
    ASSERT_FALSE (c.laidOut.postHeaderArea.isEmpty());
    for (int page = 0; page < 4; ++page)
    {
        c.selectPostPage (page);
        fenkeditortest::expectSelectedTabStandsApart (c, c.laidOut.postHeaderArea, c.postView.postTabAreas, page);
    }
}

TEST (EditorPost, TabClickSelectsTheDragReordersAndDoubleClickBypasses)
{
    PostFixture t;
    auto& c = t.c();
    ASSERT_FALSE (c.laidOut.postHeaderArea.isEmpty());
    // A copy of the rectangle, taken before the reorder. It serves both the click and the start of
    // the drag, as selecting a page does not move the tabs.
    const auto tab = c.postView.postTabAreas[2].toFloat();
    c.mouseDown (mouseEvent (c, tab.getCentre(), juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (mouseEvent (c, tab.getCentre()));
    EXPECT_EQ (c.postView.postPage, 2);
    // Choosing a page is a view change and must leave nothing to undo.
    EXPECT_TRUE (t.undoNames().isEmpty());

    // IMAGE dragged to the first slot.
    c.mouseDown (mouseEvent (c, tab.getCentre(), juce::ModifierKeys::leftButtonModifier));
    // The target is 10 pixels inside the header's left edge, in the first slot. Height stays the
    // same, so only the horizontal move decides the new order.
    c.mouseDrag (mouseEvent (c, { (float) c.laidOut.postHeaderArea.getX() + 10.0f, tab.getCentreY() },
                             juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (mouseEvent (c, { (float) c.laidOut.postHeaderArea.getX() + 10.0f, tab.getCentreY() }));
    EXPECT_EQ (t.p().post.chain.getOrder(), (std::array<int, 3> { 2, 0, 1 }));
    EXPECT_EQ (t.undoNames(), juce::StringArray ("Reorder IMAGE"));

    // LIMIT never moves.
    const auto limit = c.postView.postTabAreas[3].toFloat();
    c.mouseDown (mouseEvent (c, limit.getCentre(), juce::ModifierKeys::leftButtonModifier));
    c.mouseDrag (mouseEvent (c, { (float) c.laidOut.postHeaderArea.getX() + 10.0f, limit.getCentreY() },
                             juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (mouseEvent (c, { (float) c.laidOut.postHeaderArea.getX() + 10.0f, limit.getCentreY() }));
    // The same drag from LIMIT leaves the order as the IMAGE drag made it, since the chain's order
    // covers only the three stages before the limiter.
    EXPECT_EQ (t.p().post.chain.getOrder(), (std::array<int, 3> { 2, 0, 1 }));

    // The state is remembered and compared as changed, so the test does not depend on whether the
    // limiter starts bypassed.
    const bool limiterWas = t.p().post.isLimiterBypassed();
    c.mouseDoubleClick (mouseEvent (c, limit.getCentre(), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_NE (t.p().post.isLimiterBypassed(), limiterWas);
    EXPECT_EQ (t.undoNames()[0], "Toggle LIMIT bypass");   // newest first

    // Undo of the order reaches the chain, and the next tick moves the tabs.
    t.p().undoManager.undo();
    // The undo before this one took back the bypass toggle, the newest step; this one takes back
    // the reorder.
    t.p().undoManager.undo();
    EXPECT_EQ (t.p().post.chain.getOrder(), (std::array<int, 3> { 0, 1, 2 }));
    EXPECT_EQ (t.p().post.isLimiterBypassed(), limiterWas);
    c.tickPostSection();
    EXPECT_LT (c.postView.postTabDots[0].getX(), c.postView.postTabDots[1].getX());
    EXPECT_LT (c.postView.postTabDots[1].getX(), c.postView.postTabDots[2].getX());
}

//==============================================================================
// RESET, PRE, monitor switches

TEST (EditorPost, ResetOfEachPageIsOneNamedUndoStep)
{
    // One page with the undo name its RESET must leave and a sample of the parameters it must
    // restore.
    struct Case
    {
        int page;
        const char* name;
        std::vector<const char*> ids;
    };
    const Case cases[] = {
        { 0, "Reset COMP", { "postComp_depth", "postComp_mix", "postComp_xhi" } },
        { 2, "Reset IMAGE", { "postImg_width", "postImg_space" } },
        { 3, "Reset LIMIT", { "postLim_drive", "postLim_ceiling", "postLim_style" } },
        { 1, "Reset EQ", { "postEq_out" } },
    };
    for (const auto& k : cases)
    {
        // A fresh processor and editor for each page, so no earlier reset or undo can influence
        // the next case.
        PostFixture t;
        std::vector<float> defaults, moved;
        for (auto* id : k.ids)
        {
            auto* param = t.p().parameters.getParameter (id);
            ASSERT_NE (param, nullptr) << id;
            defaults.push_back (param->convertFrom0to1 (param->getDefaultValue()));
            // Picks a value far from the default on the normalised scale, at least 0.4 away. A
            // default of 0.5 moves to 0.9 and a default of 1.0 moves to 0.1. A reset that did
            // nothing would therefore be noticed.
            const float v = param->convertFrom0to1 (param->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
            t.setReal (id, v);
            // The value is read back instead of keeping v, because a stepped parameter such as a
            // style choice may settle on a nearby step.
            moved.push_back (t.real (id));
        }
        // Without this the undo below would have no moved values in the tree to return to.
        t.settle();
        // resetPostPage acts on the page that is showing, so the page is chosen first.
        t.c().selectPostPage (k.page);
        t.c().resetPostPage();
        EXPECT_EQ (t.undoNames(), juce::StringArray (k.name)) << k.name;
        for (size_t i = 0; i < k.ids.size(); ++i)
            EXPECT_NEAR (t.real (k.ids[i]), defaults[i], 1.0e-4f) << k.ids[i];
        // A single undo has to bring back all the moved parameters, which shows that the reset was
        // grouped and not recorded one parameter at a time.
        t.p().undoManager.undo();
        for (size_t i = 0; i < k.ids.size(); ++i)
            EXPECT_NEAR (t.real (k.ids[i]), moved[i], 1.0e-4f) << k.name << " undo " << k.ids[i];
    }
}

TEST (EditorPost, EqResetRestoresTheFourBandModelAndLimitResetTurnsDeltaOffForGood)
{
    PostFixture t;
    auto& c = t.c();
    t.p().setPostEqModel (tenBandText(), &t.p().undoManager);
    t.settle();
    // Taken from the processor after the edit, so the undo below is compared with the exact text
    // it stored.
    const auto edited = t.p().post.eqModelText();
    c.selectPostPage (1);
    c.resetPostPage();
    EXPECT_EQ (t.p().post.eqModelText(), fenkpost::eqModelToText (fenkpost::FenkEqModel()));
    EXPECT_EQ (t.soundModel().bandCount(), 4);
    // The panel's copy is reset in the same call; no tick is needed here, unlike after an undo.
    EXPECT_EQ (c.postEqDisplay.model.bandCount(), 4);
    EXPECT_EQ (t.undoNames(), juce::StringArray ("Reset EQ"));
    t.p().undoManager.undo();
    EXPECT_EQ (t.p().post.eqModelText(), edited);

    c.selectPostPage (3);
    c.postLimitDeltaButton.triggerClick();
    // triggerClick only queues the click, so the message loop has to run before the switch can be
    // read.
    fenkeditortest::runMessageLoop (20);
    ASSERT_TRUE (t.p().post.limiterDelta.load());
    t.p().undoManager.clearUndoHistory();
    c.resetPostPage();
    EXPECT_FALSE (t.p().post.limiterDelta.load());
    EXPECT_FALSE (c.postLimitDeltaButton.getToggleState());
    // The undo restores the LIMIT parameters, but DELTA is not part of the step. It stays off,
    // even after the tick that refreshes the button from the processor.
    t.p().undoManager.undo();
    c.tickPostSection();
    EXPECT_FALSE (t.p().post.limiterDelta.load());
    EXPECT_FALSE (c.postLimitDeltaButton.getToggleState());
}

TEST (EditorPost, PreOfEqIsOneUndoStepOnThePostPre1Key)
{
    PostFixture t;
    auto& c = t.c();
    // EQ must start after the chain's normal point, or the click below would switch PRE off and
    // the following checks would mean the opposite.
    ASSERT_FALSE (t.p().post.chain.isPre (1));
    c.postPreButtons[1].triggerClick();
    fenkeditortest::runMessageLoop (20);
    EXPECT_TRUE (t.p().post.chain.isPre (1));
    // The number in the key is the stage index, 1 for EQ. The fallback of false makes a missing
    // key fail this check.
    EXPECT_TRUE ((bool) t.p().parameters.state.getProperty ("postPre1", false));
    EXPECT_TRUE (c.postPreButtons[1].getToggleState());
    EXPECT_EQ (t.undoNames(), juce::StringArray ("Toggle EQ PRE"));

    // Undo reaches the chain; the tick shows it on the button.
    t.p().undoManager.undo();
    EXPECT_FALSE (t.p().post.chain.isPre (1));
    c.tickPostSection();
    EXPECT_FALSE (c.postPreButtons[1].getToggleState());
}

TEST (EditorPost, MonoCheckAndDeltaStartOffAndAreNotSaved)
{
    // Both switches are turned on before the editor exists, so the two checks that follow show
    // that making an editor turns them off.
    PostFixture t ([] (FenkAudioProcessor& p) {
        p.blockRun.monoFoldSwitch.store (true);
        p.post.limiterDelta.store (true);
    });
    EXPECT_FALSE (t.p().blockRun.monoFoldSwitch.load());
    EXPECT_FALSE (t.p().post.limiterDelta.load());
    auto& c = t.c();
    c.selectPostPage (2);
    c.postMonoCheckButton.triggerClick();
    c.selectPostPage (3);
    c.postLimitDeltaButton.triggerClick();
    fenkeditortest::runMessageLoop (20);
    ASSERT_TRUE (t.p().blockRun.monoFoldSwitch.load());
    ASSERT_TRUE (t.p().post.limiterDelta.load());
    // Both are listening aids and not edits, so switching them leaves no undo step.
    EXPECT_TRUE (t.undoNames().isEmpty());

    juce::MemoryBlock saved;
    t.p().getStateInformation (saved);
    // The state is saved while both switches are on, then loaded into a second processor. If
    // either had been written into the state, it would come up on there.
    FenkAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FALSE (other.blockRun.monoFoldSwitch.load());
    EXPECT_FALSE (other.post.limiterDelta.load());
}

TEST (EditorPost, LimitStyleButtonsSetTheParameterAndFollowIt)
{
    PostFixture t;
    auto& c = t.c();
    c.selectPostPage (3);
    c.postLimitStyleButtons[2].triggerClick();
    fenkeditortest::runMessageLoop (20);
    EXPECT_EQ (juce::roundToInt (t.real ("postLim_style")), 2);
    // Clicking the button that is on keeps it on and sets the parameter again.
    c.postLimitStyleButtons[2].triggerClick();
    fenkeditortest::runMessageLoop (20);
    EXPECT_TRUE (c.postLimitStyleButtons[2].getToggleState());
    EXPECT_EQ (juce::roundToInt (t.real ("postLim_style")), 2);
    // A host change reaches the buttons at the next tick.
    t.setReal ("postLim_style", 1.0f);
    // setReal changes only the parameter. The buttons and the cached postLimitStyleShown follow
    // when the tick compares them with it.
    c.tickPostSection();
    EXPECT_TRUE (c.postLimitStyleButtons[1].getToggleState());
    EXPECT_FALSE (c.postLimitStyleButtons[2].getToggleState());
    EXPECT_EQ (c.postView.postLimitStyleShown, 1);
}

TEST (EditorPost, LimitHelpTextsAreTheControlsTooltips)
{
    PostFixture t;
    auto& c = t.c();
    const std::pair<juce::Component*, const char*> cases[] = {
        { &c.postLimitKnobs[0].knob,
          "DRIVE - pushes the signal into the limiter for loudness. The limiter then holds it at the ceiling." },
        { &c.postLimitKnobs[1].knob, "CEILING - the output never goes above this level." },
        { &c.postLimitKnobs[2].knob,
          "RELEASE - how fast the limiter lets go after a peak. AUTO adapts it to the material." },
        { &c.postLimitKnobs[3].knob,
          "LINK - 100% = left and right are limited together. Lower keeps the stereo image livelier." },
        { &c.postLimitStyleButtons[0], "CLEAN - transparent peak limiting." },
        { &c.postLimitStyleButtons[1],
          "PUNCH - lets the start of each hit through, then catches it. Punchier, a little more dense." },
        { &c.postLimitStyleButtons[2],
          "CLIP - no gain riding: peaks are clipped softly at the ceiling. Loudest and grittiest." },
        { &c.postLimitAutoButton,
          "AUTO - the release adapts to the material: quick on single hits, slow on sustained loud parts. "
          "RELEASE still scales it." },
        { &c.postLimitTruePeakButton,
          "TRUE PEAK - also catches peaks that only appear between samples (what a DAC or MP3 would overshoot)." },
        { &c.postLimitDeltaButton, "DELTA - hear only what the limiter removes. Not saved." },
    };
    // Each text has to be in two places: the control's own tooltip and the editor's hover help
    // map, which is looked up by component pointer.
    for (const auto& [control, text] : cases)
    {
        EXPECT_EQ (tooltipOf (*control), text);
        EXPECT_EQ (c.hoverHelp.helpTexts[control], text);
    }
    // The display takes no tooltip; its text is the hover help.
    EXPECT_EQ (c.hoverHelp.helpTexts[&c.postLimitDisplay],
               "Limiter display: the output waveform with the input faintly behind it, the gain reduction hanging "
               "from the top, and the dashed CEILING line. Meters at the right: GR and OUT peak.");
}

//==============================================================================
// Page layout

TEST (EditorPost, LimitAndImageDisplaysFollowThePageWidth)
{
    // The page widths are set by hand, so the results do not depend on the size the editor opens
    // with.
    PostFixture t;
    auto& c = t.c();
    // Body width, then the display's left edge relative to the body, then its width. The wide
    // cases keep 460 and end 36 short of the body: 372 + 460 = 832 of 868, and 704 + 460 = 1164 of
    // 1200. At 500 it shrinks to 131 and ends 12 short.
    struct LimitCase
    {
        int w, x, width;
    };
    for (const auto k : { LimitCase { 500, 357, 131 }, LimitCase { 1200, 704, 460 }, LimitCase { 868, 372, 460 } })
    {
        // The body starts at x = 10 so that a layout that forgot the body's own offset would be
        // caught; the expected left edge adds the same 10.
        c.laidOut.postBodyArea = { 10, 0, k.w, 230 };
        // The page is set directly, so layoutPostModules alone has to place and show the right
        // display and hide the other one.
        c.postView.postPage = 3;
        c.layoutPostModules();
        EXPECT_EQ (c.postLimitDisplay.getX(), 10 + k.x) << k.w;
        EXPECT_EQ (c.postLimitDisplay.getWidth(), k.width) << k.w;
        EXPECT_TRUE (c.postLimitDisplay.isVisible());
        EXPECT_FALSE (c.postImageDisplay.isVisible());
    }
    // The widths fit body width minus 348, held between 120 and 360: 468 gives 120, 588 gives 240,
    // 708 gives 360. At 300 the lower limit applies, at 1200 the upper one.
    struct ImageCase
    {
        int w, width;
    };
    for (const auto k : { ImageCase { 300, 120 }, ImageCase { 468, 120 }, ImageCase { 588, 240 }, ImageCase { 708, 360 },
                          ImageCase { 1200, 360 } })
    {
        c.laidOut.postBodyArea = { 10, 0, k.w, 230 };
        c.postView.postPage = 2;
        c.layoutPostModules();
        EXPECT_EQ (c.postImageDisplay.getWidth(), k.width) << k.w;
        EXPECT_TRUE (c.postImageDisplay.isVisible());
        EXPECT_FALSE (c.postLimitDisplay.isVisible());
    }
}

TEST (EditorPost, FeedsRunOnlyWhileTheSectionShowsTheEqOrImagePage)
{
    PostFixture t;
    auto& c = t.c();
    auto& taps = t.p().postTaps;
    struct Case
    {
        int page;
        bool analyser, scope;
    };
    // COMP and LIMIT need neither feed, so both flags must be off there, whichever page was
    // showing before.
    for (const auto k : { Case { 1, true, false }, Case { 2, false, true }, Case { 0, false, false }, Case { 3, false, false } })
    {
        c.selectPostPage (k.page);
        EXPECT_EQ (taps.analyserEnabled.load(), k.analyser) << k.page;
        EXPECT_EQ (taps.scopeEnabled.load(), k.scope) << k.page;
    }
    c.selectPostPage (1);
    // Collapsing hides the display without changing the page, so the feed has to stop for that
    // reason too and start again when the section opens.
    c.setSectionCollapsed (sections::post, true);
    EXPECT_FALSE (taps.analyserEnabled.load());
    EXPECT_FALSE (c.postEqDisplay.isVisible());
    c.setSectionCollapsed (sections::post, false);
    EXPECT_TRUE (taps.analyserEnabled.load());
    EXPECT_TRUE (c.postEqDisplay.isVisible());

    // The analyser runs at most every 50 ms, and only with both rings full.
    taps.eqPreWrite.store (4096);
    taps.eqPostWrite.store (4096);
    // The last run is set 60 ms into the past, beyond the 50 ms limit, so the next tick may
    // analyse at once without the test having to wait.
    c.postEqDisplay.lastAnalysisMs = juce::Time::getMillisecondCounter() - 60u;
    c.tickPostSection();
    EXPECT_TRUE (c.postEqDisplay.spectrumValid);
    const auto analysedAt = c.postEqDisplay.lastAnalysisMs;
    c.tickPostSection();
    // The second tick comes straight after the first, well inside the limit, so the time of the
    // last run must not move.
    EXPECT_EQ (c.postEqDisplay.lastAnalysisMs, analysedAt);

    // The tick reaches the IMAGE scope: a signal shows, then goes stale.
    c.selectPostPage (2);
    for (int i = 0; i < 256; ++i)
    {
        taps.scopeLeftRing[(size_t) i].store (0.5f);
        taps.scopeRightRing[(size_t) i].store (0.5f);
    }
    // The write count is raised after the samples it stands for are in the rings.
    taps.scopeWrite.store (256);
    c.tickPostSection();
    EXPECT_TRUE (c.postImageDisplay.hasSignal);
    // No more samples arrive and the write count stays at 256. After these five ticks without
    // progress the scope has to drop the signal.
    for (int i = 0; i < 5; ++i)
        c.tickPostSection();
    EXPECT_FALSE (c.postImageDisplay.hasSignal);
}

//==============================================================================
// EQ band editing

TEST (EditorPost, BandKnobTextsAndResetValues)
{
    // The unit is chosen from the unrounded value: 999.6 is below 1000, so it stays in Hz although
    // it rounds to 1000. From 1000 on the text is in kHz with two decimals.
    EXPECT_EQ (FenkEditorContent::formatEqFrequency (999.6), "1000 Hz");
    EXPECT_EQ (FenkEditorContent::formatEqFrequency (1000.0), "1.00 kHz");
    EXPECT_EQ (FenkEditorContent::formatEqFrequency (20.0), "20 Hz");
    EXPECT_EQ (FenkEditorContent::formatEqFrequency (12345.0), "12.35 kHz");
    EXPECT_EQ (FenkEditorContent::formatEqGain (0.0), "0.0 dB");
    EXPECT_EQ (FenkEditorContent::formatEqGain (6.0), "+6.0 dB");
    EXPECT_EQ (FenkEditorContent::formatEqGain (-3.0), "-3.0 dB");
    // A tiny negative gain rounds to zero and must then show neither a minus nor a plus sign.
    EXPECT_EQ (FenkEditorContent::formatEqGain (-0.01), "0.0 dB");
    EXPECT_EQ (FenkEditorContent::formatEqQ (0.707), "0.71");

    PostFixture t;
    auto& c = t.c();
    EXPECT_EQ (c.postEqGainKnob.knob.getTextFromValue (6.0), "+6.0 dB");
    // Text typed into the box is read with its unit, so "2.50 kHz" becomes 2500 and not 2.5.
    EXPECT_NEAR (c.postEqFreqKnob.knob.getValueFromText ("2.50 kHz"), 2500.0, 1.0e-6);
    EXPECT_TRUE (c.postEqGainKnob.knob.isDoubleClickReturnEnabled());
    // The return value is also what the alt-click below uses: 0 dB for GAIN and 1 for Q. The
    // frequency knob has none, so it cannot be reset this way.
    EXPECT_EQ (c.postEqGainKnob.knob.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (c.postEqQKnob.knob.getDoubleClickReturnValue(), 1.0);
    EXPECT_FALSE (c.postEqFreqKnob.knob.isDoubleClickReturnEnabled());

    // Alt-click sets GAIN back to 0 as one "Edit EQ" step.
    c.selectPostPage (1);
    c.postEqDisplay.selectNode (1);
    c.postEqGainKnob.knob.setValue (5.0, juce::sendNotificationSync);
    // The 5 dB edit above leaves its own step; clearing it means the one counted below comes from
    // the alt-click.
    t.p().undoManager.clearUndoHistory();
    auto& gain = c.postEqGainKnob.knob;
    const auto centre = gain.getLocalBounds().getCentre().toFloat();
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    gain.mouseDown (mouseEvent (gain, centre, alt));
    gain.mouseUp (mouseEvent (gain, centre, juce::ModifierKeys::altModifier));
    EXPECT_FLOAT_EQ (t.soundModel().bands[1].gain, 0.0f);
    EXPECT_EQ (t.undoNames(), juce::StringArray ("Edit EQ"));
}

TEST (EditorPost, GainDragIsHeardLiveAndLeavesOneEditStepWheelAndTypingOneEach)
{
    PostFixture t;
    auto& c = t.c();
    c.selectPostPage (1);
    // The knobs edit the selected band, so a band is chosen before GAIN is touched; index 1 is the
    // second one.
    c.postEqDisplay.selectNode (1);
    auto& gain = c.postEqGainKnob.knob;
    ASSERT_TRUE (gain.isVisible());
    ASSERT_FLOAT_EQ (t.soundModel().bands[1].gain, 0.0f);

    const auto start = gain.getLocalBounds().getCentre().toFloat();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    gain.mouseDown (mouseEvent (gain, start, left));
    gain.mouseDrag (mouseEvent (gain, start.translated (0.0f, -15.0f), left));
    EXPECT_GT (t.soundModel().bands[1].gain, 0.0f);   // heard during the drag
    // The sound already follows the mouse, but the step is written only on release. Otherwise one
    // drag would fill the history with many small steps.
    EXPECT_TRUE (t.undoNames().isEmpty());
    // Up is negative y. The full 31.25 pixels are expected to give 6 dB, which is 0.192 dB per
    // pixel.
    gain.mouseDrag (mouseEvent (gain, start.translated (0.0f, -31.25f), left));
    gain.mouseUp (mouseEvent (gain, start.translated (0.0f, -31.25f)));
    EXPECT_NEAR (t.soundModel().bands[1].gain, 6.0f, 0.011f);
    EXPECT_EQ (t.undoNames(), juce::StringArray ("Edit EQ"));

    gain.mouseWheelMove (mouseEvent (gain, start), fenkeditortest::wheel (0.2f));
    // The wheel has no release to wait for, so one move is a complete edit with its own step.
    EXPECT_EQ (t.undoNames().size(), 2);
    gain.setValue (-3.0, juce::sendNotificationSync);   // what the text box does with a typed value
    EXPECT_EQ (t.undoNames(), juce::StringArray ({ "Edit EQ", "Edit EQ", "Edit EQ" }));
    EXPECT_FLOAT_EQ (t.soundModel().bands[1].gain, -3.0f);
}

TEST (EditorPost, ModeAndTypeEditsAreNamedStepsAndTheBandLabelFollowsTheModel)
{
    PostFixture t;
    auto& c = t.c();
    c.selectPostPage (1);
    c.postEqDisplay.selectNode (1);
    // The label counts from one while nodes count from zero, so node 1 reads as band 2.
    EXPECT_EQ (c.postEqBandLabel.getText(), "BAND 2 / 4");
    EXPECT_TRUE (c.postEqTypeBox.isVisible());
    EXPECT_TRUE (c.postEqQKnob.knob.isVisible());

    c.postEqTypeBox.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (t.soundModel().bands[1].type, fenkpost::eqNotch);
    EXPECT_EQ (t.undoNames(), juce::StringArray ("EQ node type"));

    c.postEqModeButton.triggerClick();
    fenkeditortest::runMessageLoop (20);
    EXPECT_EQ (t.soundModel().mode, 1);
    EXPECT_EQ (c.postEqModeButton.getButtonText(), "PEN");
    EXPECT_EQ (c.postEqBandLabel.getText(), "");
    EXPECT_FALSE (c.postEqTypeBox.isVisible());
    EXPECT_FALSE (c.postEqGainKnob.knob.isVisible());
    // In PEN mode the band knobs disappear but their captions stay visible.
    EXPECT_TRUE (c.postEqGainKnob.caption.isVisible());
    EXPECT_EQ (t.undoNames(), juce::StringArray ({ "EQ mode", "EQ node type" }));   // newest first

    // A drawn model with no bands (a preset, say): empty label, hidden band
    // controls, and band edits are ignored.
    t.p().setPostEqModel ("E 1", &t.p().undoManager);
    c.tickPostSection();
    EXPECT_EQ (c.postEqDisplay.model.bandCount(), 0);
    // With no bands there is nothing to select, and -1 stands for that. Code that indexes the band
    // list by the selection has to check for it first.
    EXPECT_EQ (c.postEqDisplay.selectedNode, -1);
    EXPECT_EQ (c.postEqBandLabel.getText(), "");
    EXPECT_FALSE (c.postEqFreqKnob.knob.isVisible());
    // The knob is hidden but can still send a change. With no band selected it must be dropped,
    // which the unchanged "E 1" text shows.
    c.postEqGainKnob.knob.setValue (4.0, juce::sendNotificationSync);
    c.setPostEqBandType();
    EXPECT_EQ (t.p().post.eqModelText(), "E 1");

    // Back to NODES: the panel and the sound get the same four default bands.
    c.togglePostEqMode();
    EXPECT_EQ (t.soundModel().bandCount(), 4);
    EXPECT_EQ (c.postEqDisplay.model.bandCount(), 4);
    // The selection moves from -1 to the first band, so the label and the knobs have something to
    // show again.
    EXPECT_EQ (c.postEqBandLabel.getText(), "BAND 1 / 4");
    EXPECT_TRUE (c.postEqFreqKnob.knob.isVisible());

    // A band-mode text without bands reads as the default model.
    t.p().setPostEqModel ("E 0", &t.p().undoManager);
    c.tickPostSection();
    EXPECT_EQ (c.postEqDisplay.model.bandCount(), 4);
}

TEST (EditorPost, AnUndoneEditIsReReadAtTheNextTickUnlessANodeIsDragged)
{
    PostFixture t;
    auto& c = t.c();
    c.selectPostPage (1);
    c.postEqDisplay.selectNode (2);
    c.postEqGainKnob.knob.setValue (6.0, juce::sendNotificationSync);
    ASSERT_EQ (t.undoNames(), juce::StringArray ("Edit EQ"));
    t.p().undoManager.undo();
    // The undo has reached the sound, but the panel still holds 6 dB because no tick has run yet.
    EXPECT_FLOAT_EQ (t.soundModel().bands[2].gain, 0.0f);

    // Stands in for a drag in progress. The tick must then leave the panel's model alone, or the
    // node would jump away under the mouse.
    c.postEqDisplay.draggedNode = 2;
    c.tickPostSection();
    EXPECT_FLOAT_EQ (c.postEqDisplay.model.bands[2].gain, 6.0f);
    // Once the drag is over, the next tick reads the processor's text, and the model and the knob
    // both go back to 0.
    c.postEqDisplay.draggedNode = -1;
    c.tickPostSection();
    EXPECT_FLOAT_EQ (c.postEqDisplay.model.bands[2].gain, 0.0f);
    EXPECT_DOUBLE_EQ (c.postEqGainKnob.knob.getValue(), 0.0);
    EXPECT_EQ (c.postEqBandLabel.getText(), "BAND 3 / 4");
}

TEST (EditorPost, BandTargetsFollowTheSelectionUpToTheEighthBand)
{
    PostFixture t;
    auto& c = t.c();
    t.p().setPostEqModel (tenBandText(), nullptr);
    c.selectPostPage (1);
    // The model was set on the processor, so the panel knows the ten bands only after this tick.
    c.tickPostSection();
    ASSERT_EQ (c.postEqDisplay.model.bandCount(), 10);
    const int out = modTargetIndexOf ("postEq_out");
    ASSERT_GE (out, 0);
    for (int b = 0; b < 10; ++b)
    {
        c.postEqDisplay.selectNode (b);
        for (int k = 0; k < 3; ++k)
        {
            if (b < 8)
            {
                // Each band has three targets in a row, starting at 440: frequency, gain, Q. Band
                // index 2 has 446, 447 and 448, and the last one, for index 7, is 440 + 21 + 2 =
                // 463.
                EXPECT_EQ (modTargetIndexOf ("postEq_b" + juce::String (b) + (k == 0 ? "_freq" : k == 1 ? "_gain" : "_q")),
                           440 + 3 * b + k);
                EXPECT_TRUE (hasTarget (c.modOverlay, 440 + 3 * b + k)) << b << " " << k;
            }
        }
        // For each other band with targets, the frequency target must be gone. With node 8 or 9
        // selected this covers all eight, so a band past the eighth does not leave the previous
        // band's targets behind.
        for (int other = 0; other < 8; ++other)
            if (other != b)
            {
                EXPECT_FALSE (hasTarget (c.modOverlay, 440 + 3 * other)) << b << " " << other;
            }
        // The output level belongs to the whole EQ, so its target stays whichever band is
        // selected.
        EXPECT_TRUE (hasTarget (c.modOverlay, out)) << b;
    }
    // A full layout pass keeps them.
    c.postEqDisplay.selectNode (3);
    c.resized();
    // 441 + 9 is 450, the gain of the selected node 3: 440 + 3 * 3 + 1.
    EXPECT_TRUE (hasTarget (c.modOverlay, 441 + 9));
}

TEST (EditorPost, GridButtonStoresTheChoiceInStateAndSettingsWithoutUndo)
{
    PostFixture t;
    auto& c = t.c();
    c.selectPostPage (1);
    EXPECT_EQ (c.postEqGridButton.getButtonText(), "DECADE");
    c.postEqGridButton.triggerClick();
    fenkeditortest::runMessageLoop (20);
    EXPECT_TRUE (c.postEqDisplay.octaveGrid);
    EXPECT_EQ (c.postEqGridButton.getButtonText(), "OCTAVE");
    // The choice is kept in two places: the state, which is saved with the session, and the user
    // settings.
    EXPECT_TRUE ((bool) t.p().parameters.state.getProperty ("postEqGridOctave", false));
    EXPECT_TRUE (t.p().userSettings.getBool ("postEqGridOctave", false));
    EXPECT_FALSE (t.p().undoManager.canUndo());

    // A new editor on the same state reads it back.
    t.f.editor.reset();
    // The old editor has to be gone before a new one is made. From here on c refers to the
    // destroyed one, so the checks fetch the content again through t.f.
    t.f.makeEditor();
    EXPECT_TRUE (t.f.content().postEqDisplay.octaveGrid);
    EXPECT_EQ (t.f.content().postEqGridButton.getButtonText(), "OCTAVE");
}

TEST (EditorPost, EditorSpectrumLinkWaitsForBothRingsAndReadsTheBins)
{
    PostFixture t;
    auto& c = t.c();
    c.selectPostPage (1);
    // 0 Hz must read the first bin, so its expected value can be taken directly from the spectrum
    // array.
    const float freqs[2] = { 0.0f, 12000.0f };
    float out[2] = { 1.0f, 1.0f };
    auto& taps = t.p().postTaps;
    // One sample short of the 2048 needed. The other ring has plenty and the post spectrum is the
    // one asked for, yet the link must still report that nothing is ready.
    taps.eqPreWrite.store (2047);
    taps.eqPostWrite.store (4096);
    c.postEqDisplay.readAnalyser();
    EXPECT_FALSE (c.readEqEditorSpectrum (freqs, out, 2, true));
    taps.eqPreWrite.store (2048);
    c.postEqDisplay.readAnalyser();
    ASSERT_TRUE (c.readEqEditorSpectrum (freqs, out, 2, true));
    EXPECT_FLOAT_EQ (out[0], c.postEqDisplay.postSpectrum[0]);
    // A count of 0 is a valid question: the answer only tells that a spectrum is there, and no
    // value is written.
    EXPECT_TRUE (c.readEqEditorSpectrum (freqs, out, 0, false));
    // Without a sample rate a frequency cannot be matched to a bin. The link still returns true
    // and fills in -24 for every point.
    c.postEqDisplay.sampleRate = 0.0;
    ASSERT_TRUE (c.readEqEditorSpectrum (freqs, out, 2, false));
    EXPECT_EQ (out[0], -24.0f);
    EXPECT_EQ (out[1], -24.0f);
}

//==============================================================================
// The EQ editor window (a real desktop window)

TEST (EditorPost, EqEditorCancelRestoresTheOpeningTextAndOkLeavesOneStep)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PostFixture t;
    auto& c = t.c();
    std::vector<bool> reports;
    c.onDialogShowingChanged = [&reports] (bool showing) { reports.push_back (showing); };
    c.selectPostPage (1);
    // Kept as the text that both ways of cancelling below have to bring back.
    const auto atOpening = t.p().post.eqModelText();
    c.openEqEditor();
    ASSERT_NE (c.eqEditorWindow, nullptr);
    // Remembered to show later that opening again uses the same window object; ed below stays
    // valid for the same reason.
    auto* window = c.eqEditorWindow.get();
    EXPECT_EQ (window->getWindowKey(), "eqEditor");
    EXPECT_EQ (window->getConstrainer().getMinimumWidth(), 720);
    EXPECT_EQ (window->getConstrainer().getMinimumHeight(), 460);
    EXPECT_TRUE (c.isAnyDialogShowing());
    EXPECT_EQ (reports, (std::vector<bool> { true }));
    auto& ed = window->content;
    EXPECT_TRUE (ed.eqMode);
    EXPECT_EQ (ed.title, "EQ");

    // Live edits are heard without undo; CANCEL returns to the opening text.
    const auto edited = tenBandText();
    ASSERT_TRUE (ed.onLiveText != nullptr);
    ed.onLiveText (edited);
    EXPECT_EQ (t.p().post.eqModelText(), edited);
    // In this window commitAndClose is the CANCEL path: it puts the opening text back and leaves
    // no undo step, although the live text had already reached the sound.
    ed.commitAndClose();
    EXPECT_EQ (t.p().post.eqModelText(), atOpening);
    EXPECT_FALSE (t.p().undoManager.canUndo());
    EXPECT_FALSE (c.isAnyDialogShowing());

    // Close-all (the editor hiding its windows) cancels too; the window is reused.
    c.openEqEditor();
    EXPECT_EQ (c.eqEditorWindow.get(), window);
    ed.onLiveText (edited);
    c.hideOwnedWindows();
    EXPECT_EQ (t.p().post.eqModelText(), atOpening);
    EXPECT_FALSE (t.p().undoManager.canUndo());

    // OK leaves one "Edit EQ" step; the panel follows, with the editor's
    // selected band, and its grid choice went into the editor.
    c.togglePostEqGrid();
    // The grid was switched while the window was closed, so the choice has to be handed over on
    // opening.
    c.openEqEditor();
    EXPECT_TRUE (ed.eqGridOctave);
    fenkpost::FenkEqModel tenBands;
    fenkpost::parseEqModel (edited, tenBands);
    ed.loadEqModel (tenBands);
    ed.nodes[6].selected = true;
    // Written out before closing and used as the expected text, since the window stores its own
    // writing of the model.
    const auto committed = ed.writeEqText();
    ed.applyAndClose();
    EXPECT_EQ (t.p().post.eqModelText(), committed);
    EXPECT_EQ (t.undoNames(), juce::StringArray ("Edit EQ"));
    EXPECT_EQ (c.postEqDisplay.model.bandCount(), 10);
    // The selection made in the window is handed to the panel, so node 6 shows as band 7 of 10.
    EXPECT_EQ (c.postEqDisplay.selectedNode, 6);
    EXPECT_EQ (c.postEqBandLabel.getText(), "BAND 7 / 10");
    EXPECT_FALSE (c.isAnyDialogShowing());

    // Links: the response at the processor's rate, 48 kHz before any.
    ASSERT_TRUE (ed.evalEqResponse != nullptr);
    const float hz[1] = { 1000.0f };
    // Starts at 99 so that a call that wrote nothing would fail the check for 0 dB.
    float db[1] = { 99.0f };
    ed.evalEqResponse (fenkpost::FenkEqModel(), hz, db, 1);
    EXPECT_NEAR (db[0], 0.0f, 1.0e-3f);
    // ... and the rate of the moment, read at each call.
    fenkpost::FenkEqModel peak { fenkpost::FenkEqModel::EmptyTag {} };
    // A peak at 15 kHz read at 19 kHz lies close to the upper limit of a 48 kHz rate, where a
    // digital filter's curve depends strongly on the rate.
    peak.bands.push_back ({ fenkpost::eqPeak, 15000.0f, 12.0f, 0.7f, 1 });
    const float high[1] = { 19000.0f };
    float expected48[1] {}, expected96[1] {};
    peak.responseDb (48000.0, high, expected48, 1);
    peak.responseDb (96000.0, high, expected96, 1);
    // Makes sure that the two rates really differ at this point; otherwise the comparisons below
    // would pass with the wrong rate.
    ASSERT_GT (std::abs (expected48[0] - expected96[0]), 0.1f);
    ed.evalEqResponse (peak, high, db, 1);
    EXPECT_FLOAT_EQ (db[0], expected48[0]);
    t.p().setRateAndBufferSizeDetails (96000.0, 256);   // what a host does before preparing
    ed.evalEqResponse (peak, high, db, 1);
    EXPECT_FLOAT_EQ (db[0], expected96[0]);
    // Nothing has been written to the analyser rings in this test, so false is expected, and null
    // arrays with a count of 0 are enough to ask.
    EXPECT_FALSE (ed.getEqSpectrum (nullptr, nullptr, 0, true));
    EXPECT_EQ (ed.getPresetFolder().getFileName(), "EQ");
    EXPECT_TRUE (ed.getPresetFolder().isDirectory());
}

//==============================================================================
// Painting

TEST (EditorPost, TabDotsWearTheStageAccentsDimmedWhileBypassed)
{
    PostFixture t;
    auto& c = t.c();
    t.p().setPostBypass (1, false, nullptr);   // EQ on, the others bypassed
    c.selectPostPage (2);
    const auto area = c.laidOut.postHeaderArea.getUnion (c.laidOut.postBodyArea);
    // Scale 1 keeps one image pixel per component pixel. The picture is taken before the loop
    // below changes the page, so the colour checks see the IMAGE page.
    const auto image = c.createComponentSnapshot (area, true, 1.0f);
    // Optional: when the variable names a folder, a picture of each page is written there for
    // viewing. The checks do not depend on it.
    if (auto* dir = std::getenv ("FENK_SNAPSHOT_DIR"))
    {
        for (int page = 0; page < 4; ++page)
        {
            c.selectPostPage (page);
            const auto shot = c.createComponentSnapshot (area, true, 1.0f);
            juce::PNGImageFormat png;
            juce::FileOutputStream out (juce::File (dir).getChildFile ("post-page-" + juce::String (page) + ".png"));
            // A FileOutputStream on an existing file starts at its end. Going back to 0 and
            // truncating replaces the old picture instead of appending to it.
            out.setPosition (0);
            out.truncate();
            png.writeImageToStream (shot, out);
        }
    }
    auto pixelAt = [&] (int module) {
        // The dots are in editor coordinates while the image starts at the area's corner, so that
        // corner is subtracted.
        const auto centre = c.postView.postTabDots[(size_t) module].getCentre() - area.getPosition();
        return image.getPixelAt (centre.x, centre.y);
    };
    // Allows a difference of 6 in each channel, because painting and colour conversion round.
    auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 6 && std::abs (a.getGreen() - b.getGreen()) <= 6
               && std::abs (a.getBlue() - b.getBlue()) <= 6;
    };
    const juce::Colour eq (0xFFCF70FFu), image2 (0xFF17D3FFu);
    EXPECT_TRUE (near (pixelAt (1), eq)) << pixelAt (1).toString();
    // A bypassed stage shows its accent at 45 % brightness: 0x17D3FF, which is (23, 211, 255),
    // becomes about (10, 95, 115). That is far beyond the tolerance, so an undimmed dot fails.
    const auto dimmed = image2.withBrightness (image2.getBrightness() * 0.45f);
    EXPECT_TRUE (near (pixelAt (2), dimmed)) << pixelAt (2).toString();
}
