#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "library/FenkDiagLog.h"
#include "library/FenkUserData.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
void openEverySection (FenkAudioProcessor& p)
{
    for (int i = 0; i < fenkeditorsections::count; ++i)
        p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (i)), false, nullptr);
}

// A window that answers every size its child asks for with a height of its
// own choosing, later (as a window manager does), taking turns between two.
struct StubbornWindow : public juce::Component
{
    int heights[2] = { 975, 950 };
    int turn = 0;
    int answers = 0;

    void childBoundsChanged (juce::Component* child) override
    {
        if (child->getHeight() == heights[0] || child->getHeight() == heights[1])
            return;   // one of its own answers
        ++answers;
        const int h = heights[turn++ % 2];
        juce::Component::SafePointer<juce::Component> safe (child);
        juce::MessageManager::callAsync ([safe, h] {
            if (safe != nullptr)
                safe->setSize (safe->getWidth(), h);
        });
    }
};

// The bottom of the lowest section in editor px at the current scroll.
int lowestSectionBottomPx (FenkAudioProcessorEditor& editor)
{
    auto& content = editor.getContent();
    const int last = fenkeditorsections::screenOrder().back();
    const auto body = content.sectionBodyRect (last);
    const int bottom = body.isEmpty() ? content.laidOut.sectionHeaderRects[(size_t) last].getBottom() : body.getBottom();
    return juce::roundToInt ((float) bottom * (float) editor.getWidth() / 900.0f);
}
} // namespace

//==============================================================================
TEST (EditorHeightRules, AskingOncePerFittedHeight)
{
    struct Case
    {
        int currentH, wantH, lastAsked;
        bool ask;
    };
    const Case cases[] = {
        { 975, 1026, -1, true },     // first pass
        { 975, 1026, 1026, false },  // the window answered with less: kept
        { 1100, 1026, 1026, false }, // or with more
        { 975, 900, 1026, true },    // a section closed: a new height is asked for
        { 1026, 1026, 1026, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fenkeditorscale::shouldAskForHeight (c.currentH, c.wantH, c.lastAsked), c.ask) << c.currentH << " " << c.wantH;

    EXPECT_EQ (fenkeditorscale::capLessDecorations (1026, 40), 986);
    EXPECT_EQ (fenkeditorscale::capLessDecorations (1026, -3), 1026);
    EXPECT_EQ (fenkeditorscale::capLessDecorations (100000, 40), 100000);
    EXPECT_EQ (fenkeditorscale::capLessDecorations (30, 40), 1);
    EXPECT_FLOAT_EQ (fenkeditorscale::scaleToStore (1920), 2.0f);
    EXPECT_FLOAT_EQ (fenkeditorscale::scaleToStore (1350), 1.5f);
    EXPECT_FLOAT_EQ (fenkeditorscale::scaleToStore (300), 0.5f);
}

TEST (EditorHeight, AnEditorGivenLessHeightThanItAskedScrollsToItsLastRow)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    openEverySection (p);
    auto& editor = f.makeEditor();
    auto& content = f.content();

    // At 1350 px wide the editor asks for 1026 px (the display's cap) ...
    editor.setSize (1350, 1026);
    ASSERT_EQ (fenkeditorscale::fittedHeight (content.computeContentHeight(), 1350, editor.heightCapPx()), 1026)
        << "the display of the test session caps the editor otherwise";
    ASSERT_EQ (editor.getHeight(), 1026);
    const int requests = editor.getHeightRequests();

    // ... and the host grants 975: the editor keeps them and asks no more.
    editor.setSize (1350, 975);
    EXPECT_EQ (editor.getHeight(), 975);
    EXPECT_EQ (editor.getHeightRequests(), requests);
    const auto v = fenkeditorscale::viewportFor (content.computeContentHeight(), 1350, 975);
    EXPECT_EQ (content.scrolling.maxScrollY, v.maxScrollY);
    EXPECT_EQ (editor.getResizer().getBounds(), juce::Rectangle<int> (1350 - 18, 975 - 18, 18, 18));
    EXPECT_EQ (editor.getInputBlocker().getBounds(), editor.getLocalBounds());

    // Scrolled to the end, the lowest section ends inside the window.
    EXPECT_GT (lowestSectionBottomPx (editor), 975);
    content.scrolling.scrollY = content.scrolling.maxScrollY;
    content.resized();
    const int bottom = lowestSectionBottomPx (editor);
    EXPECT_LE (bottom, 975);
    EXPECT_GE (bottom, 975 - 2 * fenkeditorsections::bottomMargin * 1.5f);

    // More than asked is kept as well.
    editor.setSize (1350, 1200);
    EXPECT_EQ (editor.getHeight(), 1200);
    EXPECT_EQ (content.scrolling.maxScrollY, fenkeditorscale::viewportFor (content.computeContentHeight(), 1350, 1200).maxScrollY);
}

TEST (EditorHeight, AHostWindowThatGrowsWithoutResizingTheEditorIsFollowed)
{
    // JUCE's VST3 view resizes its own component around the editor without
    // resizing the editor while it waits for the host.
    EditorFixture f;
    openEverySection (f.makeProcessor());
    auto& editor = f.makeEditor();
    juce::Component hostView;
    hostView.setSize (1350, 1026);
    hostView.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 1350, 1026);
    const int asked = editor.getHeight();
    ASSERT_EQ (asked, 1026);

    hostView.setSize (1350, 975);
    EXPECT_EQ (editor.getHeight(), asked);   // not at once
    fenkuitest::pumpUntil ([&] { return editor.getHeight() == 975; }, 2000);
    EXPECT_EQ (editor.getHeight(), 975);
    EXPECT_EQ (editor.getContent().scrolling.maxScrollY,
               fenkeditorscale::viewportFor (editor.getContent().computeContentHeight(), 1350, 975).maxScrollY);
    hostView.removeChildComponent (&editor);
}

TEST (EditorHeight, AWindowThatKeepsGivingAnotherHeightIsNotFought)
{
    fenktest::ScopedUserFolders folders;
    EditorFixture f;
    auto& editor = f.makeEditor();   // the sections as a first start opens them
    auto& content = editor.getContent();
    StubbornWindow window;
    window.setSize (450, 1026);
    window.addAndMakeVisible (editor);
    // The editor's one-shot size passes after opening (a timer: late on a busy machine).
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return editor.hasRunOpeningPass(); }));
    const int before = editor.getHeightRequests();
    window.answers = 0;
    // Half the width: the editor asks for half its height; the window
    // answers with 975, then would answer with 950, and so on.
    editor.setBounds (0, 0, 450, 1026);
    const int asked = editor.getAskedHeight();
    ASSERT_LT (asked, 900);

    fenkuitest::pumpFor (400);
    EXPECT_EQ (editor.getHeightRequests(), before + 1);
    EXPECT_LE (window.answers, 2);
    const int given = editor.getHeight();
    EXPECT_TRUE (given == 975 || given == 950) << given;
    fenkuitest::pumpFor (200);
    EXPECT_EQ (editor.getHeight(), given);   // settled
    EXPECT_EQ (content.scrolling.maxScrollY, 0);

    // A user action (a section closed) asks once more; the window's answer is kept.
    int open = 0;
    while (open < fenkeditorsections::count && content.sectionView.sectionCollapsed[(size_t) open])
        ++open;
    ASSERT_LT (open, fenkeditorsections::count);
    content.setSectionCollapsed (open, true);
    fenkuitest::pumpFor (400);
    EXPECT_EQ (editor.getHeightRequests(), before + 2);
    EXPECT_NE (editor.getAskedHeight(), asked);
    EXPECT_LE (window.answers, 4);
    EXPECT_EQ (content.scrolling.maxScrollY,
               fenkeditorscale::viewportFor (content.computeContentHeight(), 450, editor.getHeight()).maxScrollY);

    // The log holds a handful of lines, not one per exchange.
    const auto log = FenkUserData::dataRoot().getChildFile (FenkDiagLog::fileName).loadFileAsString();
    EXPECT_LT (juce::StringArray::fromLines (log).size(), 80);
    window.removeChildComponent (&editor);
}

TEST (EditorHeight, ATopLevelEditorThatTheWindowManagerMaximisesSettles)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    fenktest::ScopedUserFolders folders;
    EditorFixture f;
    auto& p = f.makeProcessor();
    openEverySection (p);
    auto& editor = f.makeEditor();
    // A managed window that its window manager makes wider than 1800 px and
    // of its own height (as one that maximises it does).
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    // Once the editor's one-shot pass after opening has run (a timer: late on
    // a busy machine), so that its resize does not land after the window
    // manager's.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return editor.getPeer() != nullptr && editor.hasRunOpeningPass(); }));
    editor.getPeer()->setBounds ({ 0, 0, 1920, 1000 }, false);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return editor.getWidth() > 1800; }));
    // Settles: the window manager's answers end, and then nothing moves.
    ASSERT_TRUE (fenkuitest::pumpUntilSteady (
        [&] { return std::make_pair (editor.getHeightRequests(), editor.getHeight()); }, 600))
        << editor.getHeightRequests() << " requests, height " << editor.getHeight();
    const int requests = editor.getHeightRequests();
    const int height = editor.getHeight();
    fenkuitest::pumpFor (600);
    EXPECT_EQ (editor.getHeightRequests(), requests);
    EXPECT_EQ (editor.getHeight(), height);
    EXPECT_DOUBLE_EQ ((double) p.parameters.state.getProperty ("uiScale"), 2.0);
    EXPECT_EQ (editor.getContent().scrolling.maxScrollY,
               fenkeditorscale::viewportFor (editor.getContent().computeContentHeight(), editor.getWidth(), height).maxScrollY);
    editor.removeFromDesktop();
}
