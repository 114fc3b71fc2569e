/*
 * Exercises small parts of the editor one at a time: a slider attachment, the art loader, a few
 * widgets and look-and-feels, a parameter watcher and a self-stopping timer. Each test builds its
 * own objects, and those that need parameters or a whole editor take them from an EditorFixture.
 * Widgets get mouse events handed straight to their handlers, with no real pointer involved. Where
 * a result arrives through the message loop, the test pumps that loop until the state is reached
 * or ten seconds have passed, so a slow machine delays a test and does not fail it.
 */
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "ui/editor/FenkCalloutLnf.h"
#include "ui/editor/FenkEditorArt.h"
#include "ui/editor/FenkSliderAttachment.h"
#include "support/FenkProcessorTestUtils.h"

#include <thread>

using namespace fenkeditortest;

//==============================================================================
// Slider attachment

TEST (EditorSliderAttachment, TagsTheSliderAndRemovesOnlyItsOwnTag)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    juce::Slider slider;
    {
        FenkSliderAttachment a (p.parameters, "cutoff", slider);
        EXPECT_EQ (fenkMidiParamOf (slider), "cutoff");
        // The parameter stores a normalised 0 to 1 value while the slider shows plain units, so
        // the expected figure is converted through the parameter's own range.
        EXPECT_DOUBLE_EQ (slider.getValue(), p.parameters.getParameter ("cutoff")->convertFrom0to1 (p.parameters.getParameter ("cutoff")->getValue()));
    }
    EXPECT_FALSE (slider.getProperties().contains ("midiParam"));

    // A missing parameter: tagged, inert.
    const auto before = parameterValues (p);
    {
        FenkSliderAttachment a (p.parameters, "noSuchParam", slider);
        EXPECT_EQ (fenkMidiParamOf (slider), "noSuchParam");
        slider.setRange (0.0, 1.0);
        slider.setValue (0.77, juce::sendNotificationSync);
        EXPECT_EQ (parameterValues (p), before);
        // The tag now names another parameter, so the attachment's destructor must compare it with
        // its own id before removing it. An unconditional removal would wipe the new owner's tag.
        fenkSetMidiParam (slider, "resonance");   // re-tagged by someone else
    }
    EXPECT_EQ (fenkMidiParamOf (slider), "resonance");
}

//==============================================================================
// Art loader

namespace
{
// Encodes a plain red image of the given size as PNG in memory. Callers use different sizes so
// that the dimensions of a loaded image tell which source it came from.
juce::MemoryBlock pngBytes (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace

TEST (EditorArt, ResourceNamesAndEveryFailureGivesANullImage)
{
    // Spaces and dots turn into underscores and a hyphen is dropped, so "PLAY-2.png" ends as
    // "PLAY2_png".
    EXPECT_EQ (fenkArtResourceName ("Fenk_13_PLAY-2.png"), "Fenk_13_PLAY2_png");
    EXPECT_EQ (fenkArtResourceName ("Fenk WIN.seed.png"), "Fenk_WIN_seed_png");

    const auto png = pngBytes (7, 5);
    juce::StringArray asked;
    // Stands in for the embedded resources and records each name asked for. It captures by
    // reference and returns pointers into png, so both locals have to outlive every load below.
    FenkResourceLookup lookup = [&] (const char* name, int& size) -> const char* {
        asked.add (name);
        // Static, because the pointer is read after the lambda has returned. The size reported for
        // it is 4, which leaves out the terminating zero: the data starts like a PNG and then
        // ends.
        static const char shortBytes[] = "\x89PNG";
        static const char junk[] = "this is not an image at all";
        const juce::String n (name);
        if (n == "Fenk_13_PLAY2_png") { size = (int) png.getSize(); return static_cast<const char*> (png.getData()); }
        if (n == "short_png") { size = 4; return shortBytes; }
        if (n == "junk_png") { size = (int) sizeof (junk); return junk; }
        size = 0;
        return nullptr;
    };
    const auto image = fenkLoadArtFrom ("Fenk_13_PLAY-2.png", {}, lookup);
    // The loader must translate the file name before it asks, so the lookup sees the resource name
    // and not "Fenk_13_PLAY-2.png".
    EXPECT_EQ (asked[0], "Fenk_13_PLAY2_png");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 7);
    EXPECT_EQ (image.getHeight(), 5);
    EXPECT_TRUE (fenkLoadArtFrom ("short.png", {}, lookup).isNull());
    EXPECT_TRUE (fenkLoadArtFrom ("junk.png", {}, lookup).isNull());
    EXPECT_TRUE (fenkLoadArtFrom ("missing.png", {}, lookup).isNull());
    EXPECT_TRUE (fenkLoadArtFrom ("", {}, lookup).isNull());
    // With no lookup to call, the loader has to notice that and give a null image as for any other
    // failure.
    EXPECT_TRUE (fenkLoadArtFrom ("x.png", {}, nullptr).isNull());
    EXPECT_TRUE (fenkDeveloperArtFolder() == juce::File());   // off by default
    EXPECT_TRUE (fenkLoadArt ("Fenk_13_PLAY-2.png").isValid());  // the embedded "Fenk_13_PLAY2_png"
    EXPECT_TRUE (fenkLoadArt ("Fenk_NO_SUCH_IMAGE.png").isNull());

    // A developer folder holding the file wins over the resource.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fenk-art-" + juce::Uuid().toString());
    folder.createDirectory();
    // Both temporaries live until the end of the statement, so the data pointer stays valid during
    // the write. The two calls encode the same picture, so the size fits the data.
    folder.getChildFile ("Fenk_13_PLAY-2.png").replaceWithData (pngBytes (3, 2).getData(), pngBytes (3, 2).getSize());
    // Width 3 can only come from the folder, as the lookup would have given 7.
    EXPECT_EQ (fenkLoadArtFrom ("Fenk_13_PLAY-2.png", folder, lookup).getWidth(), 3);
    // A null image has width 0, so a name that climbs out of the folder yields neither the
    // folder's picture nor the resource.
    EXPECT_EQ (fenkLoadArtFrom ("../Fenk_13_PLAY-2.png", folder, lookup).getWidth(), 0);
    folder.deleteRecursively();
}

//==============================================================================
// Small widgets

TEST (EditorWidgets, ShapeBoxPopupPickRunsTheCallbackOnceEvenForTheSameItem)
{
    FenkEditorContent::ShapeComboBox box;
    box.addItem ("SINE", 1);
    box.addItem ("DRAW", 8);
    // DRAW is selected beforehand so that picking it again changes nothing. A plain ComboBox stays
    // silent when the id is unchanged, so the callback in that case depends on applyPopupResult.
    box.setSelectedId (8, juce::dontSendNotification);
    int calls = 0;
    bool fromPopup = false;
    // Copies the flag while the callback runs, because it is already false again once
    // applyPopupResult has returned.
    box.onChange = [&] { ++calls; fromPopup = box.selectingFromPopup; };
    juce::Component::SafePointer<juce::Component> ptr (&box);
    FenkEditorContent::ShapeComboBox::applyPopupResult (ptr, 8);
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (fromPopup);
    EXPECT_FALSE (box.selectingFromPopup);
    EXPECT_EQ (box.getSelectedId(), 8);
    FenkEditorContent::ShapeComboBox::applyPopupResult (ptr, 0);   // dismissed
    EXPECT_EQ (calls, 1);

    // Going from 8 to 1 is a real change, so the ordinary notification fires. The callback then
    // overwrites fromPopup with false, which shows that the flag marks popup picks and not every
    // change.
    box.setSelectedId (1, juce::sendNotificationSync);   // a programmatic change
    EXPECT_EQ (calls, 2);
    EXPECT_FALSE (fromPopup);
}

TEST (EditorWidgets, RightClicksGoToTheCallbacksOnly)
{
    FenkEditorContent::SyncDivSlider div;
    div.setSliderStyle (juce::Slider::IncDecButtons);
    div.setRange (1.0, 16.0, 1.0);
    div.setValue (4.0, juce::dontSendNotification);
    div.setBounds (0, 0, 80, 20);
    int rightClicks = 0;
    div.onRightClick = [&] (const juce::MouseEvent&) { ++rightClicks; };
    div.mouseDown (mouseEvent (div, { 40, 10 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rightClicks, 1);
    // The press lands in the middle of the slider, where it could start a drag or a step, yet the
    // value has to stay at 4.
    EXPECT_DOUBLE_EQ (div.getValue(), 4.0);

    FenkEditorContent::AssignButton assign ("ASSIGN");
    assign.setBounds (0, 0, 60, 20);
    int clicks = 0, assignRight = 0;
    assign.onClick = [&] { ++clicks; };
    assign.onRightClick = [&] (const juce::MouseEvent&) { ++assignRight; };
    assign.mouseDown (mouseEvent (assign, { 5, 5 }, juce::ModifierKeys::rightButtonModifier));
    // Button makes mouseUp protected, so the call goes through the public Component version and
    // still reaches the override. A press and release inside the bounds would normally count as a
    // click.
    static_cast<juce::Component&> (assign).mouseUp (mouseEvent (assign, { 5, 5 }));
    EXPECT_EQ (assignRight, 1);
    EXPECT_EQ (clicks, 0);

    // An edge button without callbacks does nothing on any click; with them
    // it never shows a press or fires a click.
    FenkEditorContent::XyEdgeButton edge;
    edge.setBounds (0, 0, 60, 20);
    int edgeClicks = 0, lefts = 0, rights = 0;
    edge.onClick = [&] { ++edgeClicks; };
    // Neither press callback is set yet, so the button must test them before calling. These two
    // presses add nothing, which is why the counts below are 1 and not 2.
    edge.mouseDown (mouseEvent (edge, { 5, 5 }, juce::ModifierKeys::leftButtonModifier));
    edge.mouseDown (mouseEvent (edge, { 5, 5 }, juce::ModifierKeys::rightButtonModifier));
    edge.onLeftDown = [&] (const juce::MouseEvent&) { ++lefts; };
    edge.onRightDown = [&] (const juce::MouseEvent&) { ++rights; };
    edge.mouseDown (mouseEvent (edge, { 5, 5 }, juce::ModifierKeys::leftButtonModifier));
    edge.mouseDown (mouseEvent (edge, { 5, 5 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (lefts, 1);
    EXPECT_EQ (rights, 1);
    EXPECT_EQ (edgeClicks, 0);
    EXPECT_FALSE (edge.isDown());
}

TEST (EditorWidgets, StepperLayouts)
{
    FenkEditorContent::SyncDivLnf lnf;
    juce::Slider s (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft);
    s.setSize (100, 20);
    // The requested text box height of 30 exceeds the 20 pixel slider, so it is cut to 18 with one
    // pixel free above and below. The later height of 10 fits and is centred at y = (20 - 10) / 2
    // = 5.
    s.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 30);
    auto layout = lnf.getSliderLayout (s);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 1, 40, 18));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (40, 0, 60, 20));
    s.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 10);
    layout = lnf.getSliderLayout (s);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (60, 5, 40, 10));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 60, 20));
    s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 10);
    layout = lnf.getSliderLayout (s);
    EXPECT_EQ (layout.textBoxBounds.getX(), 0);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 100, 20));
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 40, 10);
    EXPECT_TRUE (lnf.getSliderLayout (s).textBoxBounds.isEmpty());

    // The look-and-feel hands over ownership of the buttons it creates, so they are held in
    // unique_ptr.
    std::unique_ptr<juce::Button> plus (lnf.createSliderButton (s, true));
    std::unique_ptr<juce::Button> minus (lnf.createSliderButton (s, false));
    EXPECT_EQ (plus->getButtonText(), "+");
    EXPECT_EQ (minus->getButtonText(), "-");
    plus->setSize (20, 20);
    EXPECT_TRUE (plus->hitTest (5, 5));   // no right button held

    FenkEditorContent::SeedLnf seed;
    s.setSize (150, 24);
    layout = seed.getSliderLayout (s);
    // Text box 92, gap 6 and buttons 52 add up to the width of 150. At width 50 the 98 pixels of
    // box and gap already exceed the slider, and the button area must come out as 0 rather than
    // negative.
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 0, 92, 24));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (98, 0, 52, 24));
    s.setSize (50, 24);
    EXPECT_EQ (seed.getSliderLayout (s).sliderBounds.getWidth(), 0);

    FenkCalloutLnf callout;
    juce::Component parent;
    parent.setSize (400, 400);
    juce::Label inside;
    inside.setSize (50, 20);
    // With a parent given, the callout becomes its child instead of a desktop window. The content
    // and the parent are declared first so that they outlive it.
    juce::CallOutBox box (inside, { 100, 100, 10, 10 }, &parent);
    EXPECT_EQ (callout.getCallOutBoxBorderSize (box), 6);
    EXPECT_FLOAT_EQ (callout.getCallOutBoxCornerSize (box), 3.0f);
}

//==============================================================================
// Watcher and timer

TEST (EditorFxTypeWatcher, ChangesFromAnyThreadBecomeOneCallOnThePoll)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    FenkEditorContent::FxTypeWatcher watcher;
    int calls = 0;
    watcher.onChange = [&] { ++calls; };
    // An unknown id is accepted and still listed among the watched ids, so the count is 3 although
    // only two parameters exist.
    watcher.watch (p.parameters, { "fxSat_type", "filttype", "noSuchParam" });
    EXPECT_EQ (watcher.getWatchedIds().size(), 3);

    // Listeners run on the thread that sets the value, so this marks the watcher from outside the
    // message thread. Joining before the checks makes the outcome certain.
    std::thread audio ([&] {
        for (int i = 0; i < 5; ++i)
            p.parameters.getParameter ("fxSat_type")->setValueNotifyingHost ((float) (i % 2));
    });
    audio.join();
    EXPECT_TRUE (watcher.isPending());
    watcher.poll();
    // The first poll clears the pending mark and makes the call. The second finds nothing, so five
    // changes give one call.
    watcher.poll();
    EXPECT_EQ (calls, 1);

    p.parameters.getParameter ("filttype")->setValueNotifyingHost (0.7f);
    // A change is still pending here. Unwatching must drop it, or the next poll would call back
    // for parameters no longer watched.
    watcher.unwatch();
    watcher.poll();
    EXPECT_EQ (calls, 1);
    p.parameters.getParameter ("filttype")->setValueNotifyingHost (0.1f);
    EXPECT_FALSE (watcher.isPending());
}

TEST (EditorFxTypeWatcher, TheContentWatchesTheTypesAndTheTickRelaysThem)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    const juce::StringArray expected { "fxSat_type", "fxGrind_type", "fxChorus_type", "fxDelay_type", "fxReverb_type",
                                       "fxRez_mode", "filttype", "f2_filttype", "fxRez_snap" };
    // The comparison covers the order as well as the names.
    EXPECT_EQ (c.fxTypeWatcher.getWatchedIds(), expected);

    // FILTER type 9 (RESO) adds the resonator row once the tick ran.
    c.setSectionCollapsed (fenkeditorsections::filter, false);
    // Taken with the section open and before the type changes, so that the difference below is the
    // resonator row alone.
    const int h = c.getHeight();
    fenktest::setPlain (p, "filttype", 9.0f);
    EXPECT_TRUE (c.fxTypeWatcher.isPending());
    // The watcher answers on the message thread: give a busy machine time.
    const auto until = juce::Time::getMillisecondCounter() + 10000;
    // Waits for both conditions, since the pending mark may clear before the row is shown.
    while ((c.fxTypeWatcher.isPending() || ! c.sectionView.resonatorRowShown) && juce::Time::getMillisecondCounter() < until)
        runMessageLoop (10);
    EXPECT_FALSE (c.fxTypeWatcher.isPending());
    EXPECT_TRUE (c.sectionView.resonatorRowShown);
    EXPECT_EQ (c.getHeight(), h + 99);
}

TEST (EditorScrollFlushTimer, StopsItselfAndRunsTheCallback)
{
    FenkEditorContent::ScrollFlushTimer timer;
    int calls = 0;
    timer.callback = [&] { ++calls; };
    timer.startTimer (5);
    const auto until = juce::Time::getMillisecondCounter() + 10000;
    // Leaves at the first call. The 60 ms that follow span about twelve periods of 5 ms, ample for
    // a repeat to show up.
    while (calls == 0 && juce::Time::getMillisecondCounter() < until)
        runMessageLoop (5);
    runMessageLoop (60); // a timer that kept running would call again meanwhile
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (timer.isTimerRunning());
}
