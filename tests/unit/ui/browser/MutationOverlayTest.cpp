// The MUTATE overlay: the variation rules on the real parameter layout, the
// replayed seed, the cells' requests, selection, keys and layout, and the
// browser's MUTATE button and ways out.
#include "PresetBrowserTestSupport.h"
#include "state/FenkLockSections.h"
#include "ui/browser/FenkMutationOverlay.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <gtest/gtest.h>

using namespace fenkbrowsertest;
using ParamValues = FenkPresetMutateOverlay::ParamValues;

namespace
{
// The folders are declared first, so they are in place before the processor is built and outlast
// it. base() captures afresh on each call, so tests keep their own copy to compare with.
struct ProcessorFixture
{
    fenktest::ScopedUserFolders folders;
    std::unique_ptr<FenkAudioProcessor> processor = std::make_unique<FenkAudioProcessor>();
    ParamValues base() const { return FenkPresetMutateOverlay::captureParamValues (processor.get()); }
    juce::AudioProcessorValueTreeState& state() const { return processor->parameters; }
};

// An unknown ID has no parameter, and the cast of a null pointer is null, so it counts as not
// float.
bool isFloatParam (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterFloat*> (state.getParameter (id)) != nullptr;
}

// One generator runs through all eight, so they differ from each other, while the same seed gives
// the same eight again. A set bit in mask locks the section of that number.
std::vector<ParamValues> eightOf (juce::AudioProcessorValueTreeState& state, const ParamValues& base, float amount,
                                  juce::int32 mask, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<ParamValues> out;
    for (int i = 0; i < 8; ++i)
        out.push_back (FenkPresetMutateOverlay::mutateParamValues (state, base, amount, mask, random));
    return out;
}

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

// Builds a single left click at a point in the component's own coordinates, to be handed straight
// to mouseDown. The component needs no window for this.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> at)
{
    const auto pos = at.toFloat();
    const juce::Time when (juce::Time::currentTimeMillis());
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, leftButton, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, when, pos, when, 1, false);
}

// triggerClick() only posts a message, so the loop has to run before the button's callback has
// happened. A disabled button ignores the message.
void click (juce::Button& b)
{
    b.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace

//==============================================================================
TEST (MutationRules, CaptureHoldsEveryRangedParameterAtItsRealValue)
{
    ProcessorFixture f;
    const auto base = f.base();
    // Equal counts mean that no parameter was left out; the loop then looks up each captured ID.
    EXPECT_EQ (base.size(), (size_t) f.processor->getParameters().size());
    for (const auto& [id, value] : base)
    {
        auto* p = f.state().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        // The map holds values in the parameter's own units, not the host's 0 to 1: in a linear
        // range of 0 to 10, a stored 0.5 would be captured as 5.
        EXPECT_FLOAT_EQ (value, p->convertFrom0to1 (p->getValue())) << id;
    }
    EXPECT_TRUE (FenkPresetMutateOverlay::captureParamValues (nullptr).empty());
}

TEST (MutationRules, AmountZeroCopiesTheBaseAndHalfNeverJumpsDiscreteValues)
{
    ProcessorFixture f;
    const auto base = f.base();
    // Compared exactly, not nearly: at amount 0 a value must not even pass through rounding.
    for (const auto& v : eightOf (f.state(), base, 0.0f, 0, 7))
        EXPECT_EQ (v, base);

    int floatsMoved = 0;
    for (float amount : { 0.3f, 0.5f })
        for (juce::int64 seed : { 1, 2, 3 })
            for (const auto& v : eightOf (f.state(), base, amount, 0, seed))
                for (const auto& [id, value] : v)
                {
                    if (isFloatParam (f.state(), id))
                        floatsMoved += value != base.at (id) ? 1 : 0;
                    else
                        ASSERT_EQ (value, base.at (id)) << id << " at " << amount;
                }
    // Two amounts, three seeds and eight variations make 48 maps, so more than 1000 moves means
    // over 20 moved floats per map on average. Without this, a mutation that did nothing would
    // pass.
    EXPECT_GT (floatsMoved, 1000);
}

TEST (MutationRules, FullAmountJumpsAboutOneDiscreteValueInTen)
{
    ProcessorFixture f;
    const auto base = f.base();
    int discrete = 0, jumped = 0;
    for (const auto& v : eightOf (f.state(), base, 1.0f, 0, 99))
        for (const auto& [id, value] : v)
        {
            auto* p = f.state().getParameter (id);
            // Leaves out values that cannot show a jump: floats move by another rule, fm_ values
            // are protected, and an empty range has no second value.
            if (isFloatParam (f.state(), id) || id.startsWith ("fm_") || p->getNormalisableRange().end <= p->getNormalisableRange().start)
                continue;
            ++discrete;
            // A jump that lands on the old value is not counted, so the share measured here can be
            // lower than the chance of a jump.
            jumped += value != base.at (id) ? 1 : 0;
            EXPECT_GE (value, p->getNormalisableRange().start) << id;
            EXPECT_LE (value, p->getNormalisableRange().end) << id;
        }
    // Enough values for a stable share, and no division by zero. With 500 values, 26 to 74 of them
    // would have to differ from the base.
    ASSERT_GT (discrete, 400);
    const double share = (double) jumped / discrete;
    EXPECT_GT (share, 0.05);
    EXPECT_LT (share, 0.15);
}

TEST (MutationRules, FloatsStayInRangeAndProtectedValuesNeverMove)
{
    ProcessorFixture f;
    auto base = f.base();
    // Parameters parked at both ends of their range.
    int parked = 0;
    // Alternates between the lowest and the highest value, where a step outward would leave the
    // range at once. This changes the captured map, not the processor.
    for (auto& [id, value] : base)
        if (auto* p = dynamic_cast<juce::AudioParameterFloat*> (f.state().getParameter (id)))
            value = (parked++ % 2) == 0 ? p->range.start : p->range.end;
    base["notAParameter"] = 123.5f;

    // Two sections are locked together, which shows that the mask is read bit by bit and not as a
    // single section number.
    const juce::int32 mask = (1 << (int) FenkLockSection::filter) | (1 << (int) FenkLockSection::post);
    int lockedSeen = 0, fmSeen = 0;
    for (const auto& v : eightOf (f.state(), base, 1.0f, mask, 5))
    {
        EXPECT_EQ (v.at ("notAParameter"), 123.5f);   // unknown IDs are carried through
        for (const auto& [id, value] : v)
        {
            // Fails for discrete parameters and for the made-up ID, which have no float range to
            // check.
            if (auto* p = dynamic_cast<juce::AudioParameterFloat*> (f.state().getParameter (id)))
            {
                EXPECT_GE (value, p->range.start) << id;
                EXPECT_LE (value, p->range.end) << id;
            }
            const int section = lockSectionOfParam (id);
            // Checked separately from the mask: fm_ values stay put through their ID alone.
            if (id.startsWith ("fm_"))
            {
                ++fmSeen;
                EXPECT_EQ (value, base.at (id)) << id;
            }
            if (isSectionLocked (mask, section))
            {
                ++lockedSeen;
                EXPECT_EQ (value, base.at (id)) << id;
            }
        }
    }
    // More than ten locked values and more than three fm_ values per variation, so the checks
    // above cannot pass for lack of matching parameters.
    EXPECT_GT (lockedSeen, 8 * 10);
    EXPECT_GT (fmSeen, 8 * 3);
}

TEST (MutationRules, VariationXmlListsEveryValueAndReadsBack)
{
    // The writer gets no parameter layout, so an ID that no parameter has must be written like the
    // others. 0.1 has no exact binary form, which tests that the text keeps enough digits for a
    // float.
    const ParamValues v { { "cutoff", 1234.5f }, { "gain", -0.25f }, { "unknown", 0.1f } };
    const auto xml = FenkPresetMutateOverlay::variationToPresetXml (v);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("FENK"));
    const auto read = fenkfp::readParamMap (*xml);
    ASSERT_EQ (read.size(), v.size());
    for (const auto& [id, value] : v)
        EXPECT_FLOAT_EQ ((float) read.at (id), value) << id;
}

//==============================================================================
namespace
{
// The processor belongs to the base class, so it exists before the overlay is set up and is
// destroyed after it. The callbacks log their names in one list, which lets tests check the order
// of requests as well as their number.
struct OverlayFixture : ProcessorFixture
{
    OverlayFixture()
    {
        overlay.setSize (900, 700);
        // Has to come before open(), which captures the base values from this processor and
        // renders the first eight.
        overlay.processor = processor.get();
        overlay.onAudition = [this] (const ParamValues& v) { calls.push_back ("audition"); last = v; };
        overlay.onStopAudition = [this] { calls.push_back ("stop"); };
        overlay.onApply = [this] (const ParamValues& v) { calls.push_back ("apply"); last = v; };
        overlay.onApplyAndSaveAs = [this] (const ParamValues& v) { calls.push_back ("saveAs"); last = v; };
        overlay.open();
        // open() prepares the contents; showing the overlay is left to its owner.
        overlay.setVisible (true);
    }
    FenkPresetMutateOverlay overlay;
    std::vector<std::string> calls;
    ParamValues last;
};
} // namespace

TEST (MutationOverlay, LayoutCentresThePanelAndItsCells)
{
    OverlayFixture f;
    // Centred: (900 - 700) / 2 = 100 and (700 - 520) / 2 = 90. The cells start 16 inside the panel
    // and stand four to a row, 161 + 8 = 169 apart across and 187 + 8 = 195 down. Cell 5 is
    // therefore the second in the second row, and the last column ends at 784, again 16 from the
    // panel's edge.
    EXPECT_EQ (f.overlay.panel, juce::Rectangle<int> (100, 90, 700, 520));
    EXPECT_EQ (f.overlay.cells[0].area, juce::Rectangle<int> (116, 174, 161, 187));
    EXPECT_EQ (f.overlay.cells[5].area, juce::Rectangle<int> (116 + 169, 174 + 195, 161, 187));
    EXPECT_EQ (f.overlay.cells[7].thumbnail, juce::Rectangle<int> (116 + 3 * 169 + 4, 174 + 195 + 4, 153, 153));
    EXPECT_EQ (f.overlay.cells[7].keep.getBounds(), juce::Rectangle<int> (116 + 3 * 169 + 108, 174 + 195 + 161, 49, 22));
    EXPECT_EQ (f.overlay.amountSlider.getBounds(), juce::Rectangle<int> (172, 140, 612, 24));
    EXPECT_EQ (f.overlay.mutateFromButton.getBounds(), juce::Rectangle<int> (224, 566, 160, 28));
    // Odd sizes halve toward zero.
    f.overlay.setSize (701, 521);
    // The spare pixel gives 1 / 2 = 0, so the panel stays at the origin.
    EXPECT_EQ (f.overlay.panel.getPosition(), juce::Point<int> (0, 0));
}

TEST (MutationOverlay, OpenRendersEightAndAmountReplaysTheSeed)
{
    OverlayFixture f;
    ASSERT_EQ (f.overlay.variations.size(), (size_t) 8);
    ASSERT_EQ (f.overlay.glyphs.size(), (size_t) 8);
    EXPECT_NE (f.overlay.variations[0], f.overlay.variations[1]);
    const auto first = f.overlay.variations;

    // The synchronous notification renders before setValue() returns, so the result can be read on
    // the next line.
    f.overlay.amountSlider.setValue (80.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (f.overlay.amount, 0.8f);
    EXPECT_NE (f.overlay.variations, first);
    f.overlay.amountSlider.setValue (25.0, juce::sendNotificationSync);
    // Getting the first set back exactly shows two things: the overlay opens at 25 percent, and a
    // change of amount restarts from the same seed and base instead of drawing on. REROLL is what
    // changes the seed.
    EXPECT_EQ (f.overlay.variations, first);

    click (f.overlay.rerollButton);
    EXPECT_NE (f.overlay.variations, first);
    EXPECT_EQ (f.overlay.variations.size(), (size_t) 8);

    // AMOUNT 0: eight copies of the base.
    f.overlay.amountSlider.setValue (0.0, juce::sendNotificationSync);
    for (const auto& v : f.overlay.variations)
        EXPECT_EQ (v, f.overlay.base);
}

TEST (MutationOverlay, WithoutAProcessorTheCellsAreEmpty)
{
    FenkPresetMutateOverlay overlay;
    overlay.setSize (800, 600);
    overlay.open();
    EXPECT_TRUE (overlay.base.empty());
    EXPECT_TRUE (overlay.variations.empty());
    int applied = 0;
    overlay.onApply = [&] (const ParamValues&) { ++applied; };
    // There is no variation behind these cells, so the buttons must check for one before they use
    // the cell's index.
    click (overlay.cells[0].load);
    click (overlay.cells[3].play);
    EXPECT_EQ (applied, 0);
    EXPECT_EQ (overlay.auditionedCell, -1);
    (void) overlay.createComponentSnapshot (overlay.getLocalBounds());   // paints without glyphs
}

TEST (MutationOverlay, CellClicksSelectAndMutateFromThisTakesTheNewBase)
{
    OverlayFixture f;
    EXPECT_FALSE (f.overlay.mutateFromButton.isEnabled());
    const auto inCell2 = f.overlay.cells[2].thumbnail.getCentre();
    f.overlay.mouseDown (mouseAt (f.overlay, inCell2));
    // The button's enabled state follows the selection in both directions, since it needs a
    // selected cell to take as the new base.
    EXPECT_EQ (f.overlay.selectedCell, 2);
    EXPECT_TRUE (f.overlay.mutateFromButton.isEnabled());
    f.overlay.mouseDown (mouseAt (f.overlay, inCell2));   // the selected cell again
    EXPECT_EQ (f.overlay.selectedCell, -1);
    EXPECT_FALSE (f.overlay.mutateFromButton.isEnabled());
    f.overlay.mouseDown (mouseAt (f.overlay, { 5, 5 }));   // outside every cell
    EXPECT_EQ (f.overlay.selectedCell, -1);

    f.overlay.mouseDown (mouseAt (f.overlay, f.overlay.cells[6].area.getCentre()));
    // Copied first, because the click replaces all eight variations with ones made from the new
    // base. The selection is dropped as it would point to a different variation.
    const auto chosen = f.overlay.variations[6];
    click (f.overlay.mutateFromButton);
    EXPECT_EQ (f.overlay.base, chosen);
    EXPECT_EQ (f.overlay.selectedCell, -1);
    EXPECT_FALSE (f.overlay.mutateFromButton.isEnabled());
    EXPECT_EQ (f.overlay.variations.size(), (size_t) 8);
}

TEST (MutationOverlay, PlayTogglesTheAuditionAndLoadAppliesOnce)
{
    OverlayFixture f;
    click (f.overlay.cells[1].play);
    EXPECT_EQ (f.calls, (std::vector<std::string> { "audition" }));
    EXPECT_EQ (f.last, f.overlay.variations[1]);
    click (f.overlay.cells[4].play);   // another cell switches
    // The running audition is stopped before the next one starts, so the owner never has two to
    // keep apart.
    EXPECT_EQ (f.calls, (std::vector<std::string> { "audition", "stop", "audition" }));
    EXPECT_EQ (f.overlay.auditionedCell, 4);
    click (f.overlay.cells[4].play);   // the same cell stops
    EXPECT_EQ (f.overlay.auditionedCell, -1);
    EXPECT_EQ (f.calls.back(), "stop");

    f.calls.clear();
    click (f.overlay.cells[2].play);
    // Copied before the click, to compare with what the callback received.
    const auto third = f.overlay.variations[3];
    click (f.overlay.cells[3].load);
    // The audition ends before the variation is applied, so the stop cannot come after the load
    // and undo it.
    EXPECT_EQ (f.calls, (std::vector<std::string> { "audition", "stop", "apply" }));
    EXPECT_EQ (f.last, third);
    EXPECT_FALSE (f.overlay.isVisible());

    // Shown again without open(), so the earlier variations are still there. Nothing is being
    // auditioned this time, so no stop comes before the request to save.
    f.overlay.setVisible (true);
    f.calls.clear();
    click (f.overlay.cells[5].keep);
    EXPECT_EQ (f.calls, (std::vector<std::string> { "saveAs" }));
    EXPECT_FALSE (f.overlay.isVisible());
}

TEST (MutationOverlay, EscapeClosesOnlyWithoutModifiers)
{
    OverlayFixture f;
    click (f.overlay.cells[0].play);
    // False hands the key on to others, so shortcuts that combine Escape with a modifier still
    // reach them.
    EXPECT_FALSE (f.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (f.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (f.overlay.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (f.overlay.isVisible());
    EXPECT_EQ (f.overlay.auditionedCell, 0);
    EXPECT_TRUE (f.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (f.overlay.isVisible());
    // Escape leaves through the same exit as the other ways out, so a running audition is stopped
    // too.
    EXPECT_EQ (f.calls.back(), "stop");
}

TEST (MutationOverlay, LockedSectionsAtOpeningAreLeftAlone)
{
    OverlayFixture f;
    // Set when the overlay is already open: the render started by the slider below has to read the
    // mask again, not use one kept from opening.
    f.processor->presetEdit.presetLockMask.store (1 << (int) FenkLockSection::amp);
    f.overlay.amountSlider.setValue (100.0, juce::sendNotificationSync);
    int ampSeen = 0;
    for (const auto& v : f.overlay.variations)
        for (const auto& [id, value] : v)
            if (lockSectionOfParam (id) == (int) FenkLockSection::amp)
            {
                ++ampSeen;
                EXPECT_EQ (value, f.overlay.base.at (id)) << id;
            }
    // More than one value per variation on average, so the check has really met the locked
    // section.
    EXPECT_GT (ampSeen, 8);
}

//==============================================================================
TEST (PresetBrowserMutate, MutateOpensTheOverlayAndEveryWayOutEndsItsAudition)
{
    BrowserFixture f;
    f.show (f.pathOf ("User/Alpha.xml"));
    int stops = 0;
    std::vector<ParamValues> auditions;
    f.content.onAuditionMutation = [&] (const ParamValues& v) { auditions.push_back (v); };
    f.content.onStopMutationAudition = [&] { ++stops; };

    auto& overlay = f.content.mutateOverlay;
    click (f.content.mutateButton);
    ASSERT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), f.content.getLocalBounds());
    EXPECT_EQ (overlay.processor, f.processor.get());
    ASSERT_EQ (overlay.variations.size(), (size_t) 8);

    click (overlay.cells[0].play);
    ASSERT_EQ (auditions.size(), (size_t) 1);
    // Setting the same path again must not end the user's work. A different preset must, because
    // the variations come from the old one's values.
    f.content.setCurrentPresetPath (f.pathOf ("User/Alpha.xml"));   // unchanged: stays open
    EXPECT_TRUE (overlay.isVisible());
    f.content.setCurrentPresetPath (f.pathOf ("User/Beta.xml"));    // another preset: closes
    EXPECT_FALSE (overlay.isVisible());
    // Counted exactly: an audition that is stopped twice would be as wrong here as one that keeps
    // running.
    EXPECT_EQ (stops, 1);

    click (f.content.mutateButton);
    click (overlay.cells[1].play);
    // Switching the view closes the overlay without a button of its own being pressed, and still
    // has to stop the audition.
    f.content.setView (fenkbrowser::sectionsView);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (stops, 2);

    // Closing the browser window ends the audition too.
    {
        // A separate browser with its own content and counter, so this stop is not mixed with
        // those above.
        FenkPresetBrowser window;
        window.processor = f.processor.get();
        window.content.attach (f.processor.get());
        window.content.setSize (1200, 800);
        int windowStops = 0;
        window.content.onStopMutationAudition = [&] { ++windowStops; };
        click (window.content.mutateButton);
        click (window.content.mutateOverlay.cells[2].play);
        window.close();
        EXPECT_EQ (windowStops, 1);
        EXPECT_FALSE (window.content.mutateOverlay.isVisible());
    }

    // Without a processor MUTATE does nothing.
    FenkPresetBrowserContent bare;
    bare.setSize (900, 600);
    click (bare.mutateButton);
    EXPECT_FALSE (bare.mutateOverlay.isVisible());
}

TEST (MutationOverlay, AnAmountDragRendersOnceWhenItEnds)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OverlayFixture f;
    // Gives the overlay a native peer, so that events pass through JUCE's real mouse handling. The
    // slider then sees a true start and end of a drag, which direct calls to setValue() would not
    // give.
    f.overlay.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    f.overlay.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return f.overlay.isShowing() && f.overlay.getPeer() != nullptr; }));
    auto* peer = f.overlay.getPeer();
    // The overlay itself is the desktop window, so its coordinates are also the peer's.
    const auto track = f.overlay.amountSlider.getBounds();
    auto send = [&] (int x, juce::ModifierKeys mods)
    {
        const auto at = juce::Point<float> ((float) x, (float) track.getCentreY());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        // Lets messages posted by one event run before the next event is sent.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    };
    const int before = f.overlay.regenerations;
    const auto firstSet = f.overlay.variations;
    // Moves there without a button first, so the press that follows starts on the slider.
    send (track.getX() + 100, {});
    send (track.getX() + 100, leftButton);
    for (int x = track.getX() + 120; x < track.getX() + 400; x += 20)
        send (x, leftButton);
    EXPECT_EQ (f.overlay.regenerations, before);   // nothing rendered while the button is held
    // Proves that the slider followed the drag from its opening 25, so the unchanged count above
    // is not due to missed events.
    EXPECT_GT (f.overlay.amountSlider.getValue(), 30.0);
    send (track.getX() + 400, {});
    // Fourteen moves and a release lead to a single render, at the final amount.
    EXPECT_EQ (f.overlay.regenerations, before + 1);
    EXPECT_NE (f.overlay.variations, firstSet);
    f.overlay.removeFromDesktop();
}
