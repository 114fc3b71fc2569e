/*
 * Checks the editor's outer shell: its size and scroll arithmetic, what opening and closing it
 * does to the processor, and how dropped files are handled. The first tests call the scale
 * functions directly, and the later ones build an editor on a processor through EditorFixture.
 * State is set on the processor before makeEditor, because the editor takes it up while it is
 * being built. Dropped files are handled by a posted call, so those tests run the message loop
 * before they look at the result. The last test puts the editor in a native window and needs a
 * window manager.
 */
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "library/FenkDiagLog.h"
#include "library/FenkUserData.h"
#include "support/FenkProcessorTestUtils.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkPalette.h"

#include <functional>
#include <map>
#include <typeinfo>

using namespace fenkeditortest;

//==============================================================================
// The size rules alone

TEST (EditorScaleRules, HeightFitsTheContentWithinTheDisplayCap)
{
    struct Case
    {
        int contentH, width, cap, wantH;
    };
    // The scale s is width / 900, and the result is the content height times s, raised to at least
    // 92 s and cut at the cap. For 100 at width 450, s is 0.5: the content gives 50 and the
    // minimum 46, so 50 wins. For 975 at width 1800 the content wants 1950 and the cap leaves
    // 1026.
    const Case cases[] = {
        { 1400, 900, 950, 950 },     // display user area 1000: capped at 95 %
        { 100, 450, 100000, 50 },    // max (46, 50)
        { 1, 900, 100000, 92 },      // never below roundf (92 s)
        { 0, 1800, 100000, 184 },
        { 975, 900, 1026, 975 },
        { 975, 1800, 1026, 1026 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fenkeditorscale::fittedHeight (c.contentH, c.width, c.cap), c.wantH) << c.contentH << " " << c.width;

    // The arguments are the content height in design px, then the editor's width and height in
    // real px. At scale 1 the 1400 px of content in a 950 px view leave 450 to scroll.
    const auto v = fenkeditorscale::viewportFor (1400, 900, 950);
    EXPECT_EQ (v.viewportH, 950);
    EXPECT_EQ (v.maxScrollY, 450);
    // The view is turned back into design px before the subtraction: 1026 px at scale 2 show 513
    // of the 975.
    EXPECT_EQ (fenkeditorscale::viewportFor (975, 1800, 1026).maxScrollY, 975 - 513);
    // At scale 0.5 a height of 50 shows exactly 100 design px, so nothing is left to scroll.
    EXPECT_EQ (fenkeditorscale::viewportFor (100, 450, 50).maxScrollY, 0);

    const juce::Rectangle<int> userArea (0, 0, 1920, 1000);
    EXPECT_EQ (fenkeditorscale::capForUserAreaHeight (&userArea), 950);
    // No display means no cap, expressed as a height larger than an editor reaches.
    EXPECT_EQ (fenkeditorscale::capForUserAreaHeight (nullptr), 100000);
}

TEST (EditorScaleRules, StoredScaleIsClampedAndMissingMeansOne)
{
    // The valid range is 0.5 to 2.0, so 3.0 comes back as 2.0 and 0.1 as 0.5.
    EXPECT_FLOAT_EQ (fenkeditorscale::storedScale (juce::var (3.0)), 2.0f);
    EXPECT_FLOAT_EQ (fenkeditorscale::storedScale (juce::var (0.1)), 0.5f);
    EXPECT_FLOAT_EQ (fenkeditorscale::storedScale (juce::var (1.25)), 1.25f);
    EXPECT_FLOAT_EQ (fenkeditorscale::storedScale (juce::var()), 1.0f);
    EXPECT_FLOAT_EQ (fenkeditorscale::storedScale (juce::var (std::numeric_limits<double>::quiet_NaN())), 1.0f);
    // Infinity is treated as a missing value and gives 1.0; it is not clamped to 2.0 like other
    // large numbers.
    EXPECT_FLOAT_EQ (fenkeditorscale::storedScale (juce::var (std::numeric_limits<double>::infinity())), 1.0f);
}

TEST (EditorScaleRules, NoDisplayIsUncappedAndLogged)
{
    fenktest::ScopedUserFolders folders;
    // JUCE hands out its display list as const, so the cast is needed to empty it for the test.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    juce::Array<juce::Displays::Display> saved;
    saved.swapWith (displays.displays);
    // Runs while the list is empty, so no display can be found for the rectangle. The list is
    // swapped back straight after this call, because the rest of the process uses the same
    // Desktop.
    const int cap = fenkDisplayCapPx ({ 5, 6, 700, 800 }, 1.0);
    saved.swapWith (displays.displays);

    EXPECT_EQ (cap, 100000);
    const auto log = FenkUserData::dataRoot().getChildFile (FenkDiagLog::fileName).loadFileAsString();
    EXPECT_TRUE (log.contains ("CAP: onScreen=5 6 700 800 getDisplayForRect=NULL -> cap=100000 (UNCAPPED)")) << log;
}

//==============================================================================
// The real editor on a real processor

TEST (EditorShell, OpensAtTheStoredScaleAndStoresTheScaleOfEachPass)
{
    struct Case
    {
        juce::var stored;
        int width;
    };
    // Each width is 900 times the scale after clamping: no value gives 900, 3.0 is cut to 2.0 and
    // gives 1800, and 0.2 is raised to 0.5 and gives 450.
    const Case cases[] = { { juce::var(), 900 }, { juce::var (3.0), 1800 }, { juce::var (1.5), 1350 }, { juce::var (0.2), 450 } };
    for (const auto& c : cases)
    {
        EditorFixture f;
        auto& p = f.makeProcessor();
        // The void case leaves the property unset, which tests a state that never stored a scale.
        if (! c.stored.isVoid())
            p.parameters.state.setProperty ("uiScale", c.stored, nullptr);
        auto& editor = f.makeEditor();
        const float s = (float) c.width / 900.0f;

        EXPECT_EQ (editor.getWidth(), c.width);
        // 975 is the height of the content in design px for the default state. The cap depends on
        // the machine's display, so the expected height is computed and not written out.
        EXPECT_EQ (editor.getHeight(), fenkeditorscale::fittedHeight (975, c.width, fenkDisplayCapPx (editor.getScreenBounds(), 1.0)));
        // The clamped scale is written back, to the state and to the user settings: a stored 3.0
        // reads 2.0 once the editor is open.
        EXPECT_DOUBLE_EQ ((double) p.parameters.state.getProperty ("uiScale"), (double) s);
        EXPECT_DOUBLE_EQ (p.userSettings.getDouble ("uiScale", -1.0), (double) s);
        EXPECT_FLOAT_EQ (fenkDialogScale, s);

        // Content and top bar: 900 design px through one scale transform.
        auto& content = f.content();
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 900, 975));
        EXPECT_EQ (content.getTransform(), juce::AffineTransform::scale (s));
        EXPECT_EQ (f.editor->getTopBar().getBounds(), juce::Rectangle<int> (0, 0, 900, 52));
        // The grip and the blocker lie in the editor's own pixels, outside the scale transform. At
        // a width of 1800 the grip still measures 18 px and starts at x = 1782.
        EXPECT_EQ (f.editor->getResizer().getBounds(),
                   juce::Rectangle<int> (editor.getWidth() - 18, editor.getHeight() - 18, 18, 18));
        EXPECT_EQ (f.editor->getInputBlocker().getBounds(), editor.getLocalBounds());
        EXPECT_FALSE (f.editor->getInputBlocker().isVisible());
    }
}

namespace
{
// Every component under the editor: its bounds, transform and visibility.
// (A pass may change the stacking of hidden overlays; that is not compared.)
std::map<const juce::Component*, juce::String> layoutOf (const juce::Component& c)
{
    // Keyed by component address, so two results can be compared only while the same components
    // are alive. The component passed in is not part of its own map.
    std::map<const juce::Component*, juce::String> placed;
    // A std::function, because the lambda has to call itself by name.
    std::function<void (const juce::Component&)> walk = [&] (const juce::Component& node) {
        for (auto* child : node.getChildren())
        {
            const auto t = child->getTransform();
            // Position, visibility, scale and offset go into one string, so a single comparison
            // covers them and a failure prints both layouts.
            placed[child] = child->getBounds().toString() + (child->isVisible() ? " shown " : " hidden ")
                            + juce::String (t.mat00) + "," + juce::String (t.mat11) + "," + juce::String (t.mat02) + ","
                            + juce::String (t.mat12);
            walk (*child);
        }
    };
    walk (c);
    return placed;
}
} // namespace

TEST (EditorShell, ConstructionLeavesTheLayoutAFreshPassWouldMake)
{
    // The content lays itself out once, after its set-up steps: every child
    // must already stand where another pass puts it.
    for (const double scale : { 1.0, 2.0 })
    {
        EditorFixture f;
        f.makeProcessor().parameters.state.setProperty ("uiScale", scale, nullptr);
        auto& editor = f.makeEditor();
        const auto built = layoutOf (editor);
        // Without this a walk that found next to nothing would let the comparison pass with no
        // meaning.
        ASSERT_GT (built.size(), 100u);

        // Called directly, since setting a size that has not changed would not make JUCE call
        // resized().
        f.content().resized();
        editor.resized();
        const auto again = layoutOf (editor);
        // Equal counts, together with the lookup of each component below, rule out children that
        // were added or removed by the second pass.
        ASSERT_EQ (built.size(), again.size()) << scale;
        for (const auto& [component, placed] : built)
        {
            const auto other = again.find (component);
            ASSERT_NE (other, again.end());
            EXPECT_EQ (placed, other->second) << "scale " << scale << " " << typeid (*component).name() << " "
                                              << component->getComponentID();
        }
    }
}

TEST (EditorShell, ResizingChangesTheWidthOnlyAndTheHeightFollows)
{
    EditorFixture f;
    auto& editor = f.makeEditor();
    const int cap = fenkDisplayCapPx (editor.getScreenBounds(), 1.0);

    // The height of 300 is deliberately wrong for this width. The editor keeps the 1800 and
    // replaces the height with the fitted one: 1950, or the cap if that is lower.
    editor.setSize (1800, 300);
    EXPECT_EQ (editor.getWidth(), 1800);
    EXPECT_EQ (editor.getHeight(), fenkeditorscale::fittedHeight (975, 1800, cap));
    // Computed from the height the editor ended up with, as the scroll range depends on what is
    // visible.
    const auto v = fenkeditorscale::viewportFor (975, 1800, editor.getHeight());
    EXPECT_EQ (f.content().scrolling.maxScrollY, v.maxScrollY);
    EXPECT_FLOAT_EQ (fenkDialogScale, 2.0f);

    // Collapsing everything while scrolled to the bottom clamps the offset
    // and lays the sections out again at once.
    auto& content = f.content();
    if (content.scrolling.maxScrollY > 0)
    {
        content.scrolling.scrollY = content.scrolling.maxScrollY;
        // Lays the sections out at the bottom offset first, so that stale positions would show
        // after the collapse.
        content.resized();
        for (int i = 0; i < fenkeditorsections::count; ++i)
            content.setSectionCollapsed (i, true);
        EXPECT_EQ (content.scrolling.maxScrollY, 0);
        EXPECT_EQ (content.scrolling.scrollY, 0);
        // 52 is the height of the top bar. The header stands directly below it only if the layout
        // was redone with the offset back at 0.
        EXPECT_EQ (content.laidOut.sectionHeaderRects[3].getY(), 52);
    }
    EXPECT_EQ (editor.getHeight(), fenkeditorscale::fittedHeight (282, 1800, cap));
}

TEST (EditorShell, ConstructionChangesNoParameterAndRecordsNoUndo)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    const auto before = parameterValues (p);
    // Cleared before the editor exists, so a dirty flag at the end must come from building or
    // running it.
    p.presetEdit.presetDirty = false;
    auto& editor = f.makeEditor();
    // The one-shot timer's size change (late on a busy machine) writes
    // nothing to the state: a write would make the host's snapshot again.
    struct Writes : juce::ValueTree::Listener
    {
        int count = 0;
        // JUCE also reports changes in child trees to a listener on the parent, so writes below
        // the state's root are counted too.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
    } writes;
    // Read after construction, which stores the scale itself. The listener is added at the same
    // point, so only the later timer pass is measured.
    const auto scale = p.parameters.state.getProperty ("uiScale");
    p.parameters.state.addListener (&writes);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.hasRunOpeningPass(); }));
    p.parameters.state.removeListener (&writes);
    EXPECT_EQ (writes.count, 0);
    EXPECT_EQ (p.parameters.state.getProperty ("uiScale"), scale);
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_TRUE (p.isEditorAttached());
    EXPECT_TRUE (p.environment.editorCreated.load());
    // Closing the editor takes back the attached flag, but the flag for having been created stays
    // set.
    f.editor.reset();
    EXPECT_FALSE (p.isEditorAttached());
    EXPECT_TRUE (p.environment.editorCreated.load());
}

TEST (EditorShell, MissingSettingsFileGivesTheFlagDefaults)
{
    EditorFixture f;
    // Removed before the editor is built, so that it finds no settings to read.
    FenkUserSettings::defaultSettingsFile ("Fenk").deleteFile();
    f.makeEditor();
    auto& c = f.content();
    // Three flags default to on and the six after them to off, so a missing entry cannot simply be
    // read as false.
    EXPECT_TRUE (c.settingsFlags.scrollPresetNames);
    EXPECT_TRUE (c.settingsFlags.syncMultShowLive);
    EXPECT_TRUE (c.settingsFlags.keyShortcuts);
    EXPECT_FALSE (c.settingsFlags.pauseAnimOnDrag);
    EXPECT_FALSE (c.settingsFlags.highContrast);
    EXPECT_FALSE (c.settingsFlags.modChainOpen);
    EXPECT_FALSE (c.settingsFlags.hidePlayheadTrails);
    EXPECT_FALSE (c.settingsFlags.showBodyAlways);
    EXPECT_FALSE (c.settingsFlags.zebra);
    EXPECT_EQ (fenkcarapace::selectedSkin.load(), 0);
    EXPECT_FLOAT_EQ (c.waveDisplay.displayRenderScale, 1.0f);
}

TEST (EditorShell, RenderScaleSnapsToItsThreeSteps)
{
    // Snapped in float, as the member is: 0.26 is 1/4 (in double it would
    // miss the 0.01 band); a stored 0.3 snaps to 1.0 and shows FULL.
    const std::pair<juce::var, const char*> cases[] = {
        { 0.25, "1/4" }, { 0.255, "1/4" }, { 0.26, "1/4" },  { 0.5, "1/2" },      { 0.49, "1/2" },
        { 1.0, "FULL" }, { 0.7, "FULL" },  { 3.0, "FULL" },  { 0.3, "FULL" },     { 0.6, "FULL" },
        { juce::var ("nan"), "FULL" },      { juce::var ("0.5"), "1/2" },
    };
    // One processor serves all cases; only the editor is built anew for each stored value.
    EditorFixture f;
    auto& p = f.makeProcessor();
    for (const auto& [stored, text] : cases)
    {
        // Set while no editor is open, so the value goes through the same path as one from a saved
        // state. The last two cases are text: "0.5" is read as a number, while "nan" falls back to
        // FULL.
        p.parameters.state.setProperty ("displayRenderScale", stored, nullptr);
        f.makeEditor();
        EXPECT_EQ (f.content().renderScaleButton.getButtonText(), juce::String (text)) << stored.toString();
        // The editor has to go before the next round, which must open a new one to read the next
        // value.
        f.editor.reset();
    }
}

TEST (EditorShell, OpeningLogsAndResetsTheWheelCounters)
{
    EditorFixture f;
    // The counters are globals shared by the whole process. They get non-zero values here so that
    // the zeros below can only come from opening the editor.
    fenkWheelEventCounters.content = 7;
    fenkWheelEventCounters.knobs = 8;
    FenkDiagLog::wheelEventCount = 9;
    f.makeEditor();
    EXPECT_EQ (fenkWheelEventCounters.content.load(), 0);
    EXPECT_EQ (fenkWheelEventCounters.knobs.load(), 0);
    EXPECT_EQ (FenkDiagLog::wheelEventCount.load(), 0);
    const auto log = FenkUserData::dataRoot().getChildFile (FenkDiagLog::fileName).loadFileAsString();
    EXPECT_TRUE (log.contains ("EDITOR OPEN (wheel counters reset)"));
}

TEST (EditorShell, BorderRingAndDropHighlightPaintOverTheChildren)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    setUiBorderColor (p, 2);
    auto& editor = f.makeEditor();
    auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // Compares the outermost column with a point 6 px further in, at a height well below the top
    // bar.
    EXPECT_NE (image.getPixelAt (0, 300), image.getPixelAt (6, 300));   // the ring at the edge

    // Without a border colour the edge shows the content's own painting.
    setUiBorderColor (p, -1);
    const auto plain = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    auto& content = f.content();
    // The same spot in the content's coordinates, so the two snapshots can be compared pixel by
    // pixel.
    const auto inContent = content.getLocalPoint (&editor, juce::Point<int> (0, 300));
    const auto own = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
    // The content's snapshot holds nothing that the editor paints over its children, so equal
    // pixels mean that no ring is left.
    EXPECT_EQ (plain.getPixelAt (0, 300).getARGB(), own.getPixelAt (inContent.x, inContent.y).getARGB());
}

//==============================================================================
// File drops

namespace
{
// Writes a mono 16-bit sine of 220 Hz at half amplitude; 0.6 s come to 26460 samples. The writer
// finishes the file when it is destroyed at the end of the function.
juce::File writeSineWav (const juce::File& file, double seconds)
{
    juce::WavAudioFormat wav;
    // JUCE output streams append to an existing file, so an old one has to go first.
    file.deleteFile();
    auto out = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
    if (writer == nullptr)
        return file;
    // A writer that was created owns the stream, so the unique_ptr must let go or it would be
    // deleted twice. When creation fails, the unique_ptr still owns it and frees it on the early
    // return.
    out.release();
    const int n = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (1, n);
    for (int i = 0; i < n; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 44100.0));
    writer->writeFromAudioSampleBuffer (buffer, 0, n);
    return file;
}

// A folder with a random name, so that runs at the same time do not share files. It is deleted
// with its contents when the test ends, even after a failed ASSERT.
struct DropFolder
{
    DropFolder()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fenk-drop-" + juce::Uuid().toString());
        root.createDirectory();
    }
    ~DropFolder() { root.deleteRecursively(); }
    juce::File root;
};
} // namespace

TEST (EditorDrop, AudioFileIsFoundPastFoldersAndOtherFiles)
{
    DropFolder d;
    auto folder = d.root.getChildFile ("folder");
    folder.createDirectory();
    // The capital extension checks that the match ignores case. The content is no audio at all, so
    // the choice here rests on the name and on the file being there.
    auto wav = d.root.getChildFile ("loop.WAV");
    wav.replaceWithText ("x");
    auto xml = d.root.getChildFile ("a.xml");
    xml.replaceWithText ("<FENK/>");
    auto txt = d.root.getChildFile ("notes.txt");
    txt.replaceWithText ("x");

    using E = FenkAudioProcessorEditor;
    // The audio file is returned although a folder stands before it and an XML file after it.
    EXPECT_EQ (E::findDroppedAudioFile ({ folder.getFullPathName(), wav.getFullPathName(), xml.getFullPathName() }),
               wav.getFullPathName());
    // An empty path, a file that does not exist and a relative path are all passed over, which
    // leaves an empty string.
    EXPECT_EQ (E::findDroppedAudioFile ({ "", d.root.getChildFile ("missing.wav").getFullPathName(), "relative.wav" }),
               juce::String());
    EXPECT_EQ (E::findDroppedAudioFile ({ txt.getFullPathName(), xml.getFullPathName() }), juce::String());

    EditorFixture f;
    auto& editor = f.makeEditor();
    // With an audio file among them, the other items do not make the drag unacceptable.
    EXPECT_TRUE (editor.isInterestedInFileDrag ({ folder.getFullPathName(), wav.getFullPathName(), xml.getFullPathName() }));
    EXPECT_TRUE (editor.isInterestedInFileDrag ({ xml.getFullPathName() }));
    // A single XML file is accepted as a preset, but two are not, even if both are the same file.
    EXPECT_FALSE (editor.isInterestedInFileDrag ({ xml.getFullPathName(), xml.getFullPathName() }));
    EXPECT_FALSE (editor.isInterestedInFileDrag ({ txt.getFullPathName() }));
    EXPECT_FALSE (editor.isInterestedInFileDrag ({ folder.getFullPathName() }));

    // The highlight shows only for an acceptable payload, and goes on exit.
    editor.fileDragEnter ({ txt.getFullPathName() }, 10, 10);
    EXPECT_FALSE (editor.isFileDragHovering());
    editor.fileDragEnter ({ xml.getFullPathName() }, 10, 10);
    EXPECT_TRUE (editor.isFileDragHovering());
    editor.fileDragExit ({ xml.getFullPathName() });
    EXPECT_FALSE (editor.isFileDragHovering());
}

TEST (EditorDrop, DroppedAudioImportsAsASampleLater)
{
    // Declared before the fixture, so the files outlive the editor and the processor that read
    // them.
    DropFolder d;
    auto folder = d.root.getChildFile ("folder");
    folder.createDirectory();
    // Real audio this time, since the import has to decode it.
    auto wav = writeSineWav (d.root.getChildFile ("loop.WAV"), 0.6);
    auto xml = d.root.getChildFile ("a.xml");
    xml.replaceWithText ("<FENK/>");

    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& editor = f.makeEditor();
    // Turns the highlight on, so that the check after the drop shows that dropping clears it.
    editor.fileDragEnter ({ wav.getFullPathName() }, 5, 5);
    editor.filesDropped ({ folder.getFullPathName(), wav.getFullPathName(), xml.getFullPathName() }, 5, 5);
    EXPECT_FALSE (editor.isFileDragHovering());
    EXPECT_FALSE (p.undoManager.canUndo());   // posted, not yet run
    runMessageLoop (50);
    // The undo step is the sign that the import went through; if there is none, the content's own
    // error text is printed.
    ASSERT_TRUE (p.undoManager.canUndo()) << f.content().lastSampleImportError;
    EXPECT_TRUE (p.undoManager.getUndoDescription().startsWith ("Load Sample: loop")) << p.undoManager.getUndoDescription();
}

TEST (EditorDrop, ANonPresetXmlShowsImportFailedAndChangesNothing)
{
    DropFolder d;
    auto xml = d.root.getChildFile ("a.xml");
    xml.replaceWithText ("<NOTFENK/>");

    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& editor = f.makeEditor();
    juce::StringArray shown;
    // Takes the place of the real alert, so the test can record the texts and no modal window
    // opens.
    editor.showMessage = [&] (juce::Component* owner, const juce::String& title, const juce::String& message) {
        EXPECT_EQ (owner, &f.content());   // the editor is not on screen
        shown.add (title + "|" + message);
    };
    const auto before = parameterValues (p);
    editor.filesDropped ({ xml.getFullPathName() }, 5, 5);
    runMessageLoop (30);
    ASSERT_EQ (shown.size(), 1);
    EXPECT_TRUE (shown[0].startsWith ("IMPORT FAILED|"));
    // Together with the empty undo history this shows that the refused file was not loaded in
    // part.
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_FALSE (p.undoManager.canUndo());

    // Two preset files at once are refused outright.
    editor.filesDropped ({ xml.getFullPathName(), xml.getFullPathName() }, 5, 5);
    runMessageLoop (30);
    // The count stays at 1: the second drop is ignored without another message.
    EXPECT_EQ (shown.size(), 1);
}

TEST (EditorDrop, APresetImportsIntoTheLibraryAndLoadsAsOneUndoStep)
{
    DropFolder d;
    EditorFixture f;
    auto& p = f.makeProcessor();

    // A preset of this program with one value changed.
    fenktest::setPlain (p, "cutoff", 0.25f * p.parameters.getParameter ("cutoff")->getNormalisableRange().end);
    // Read back from the parameter and not computed, so any rounding on the way in is already part
    // of the expected value.
    const float wanted = p.parameters.getParameter ("cutoff")->getValue();
    auto preset = d.root.getChildFile ("Dropped Bass.xml");
    {
        auto xml = p.parameters.copyState().createXml();
        ASSERT_TRUE (xml->writeTo (preset));
    }
    // Moves the parameter away from the saved value, so a match later on must come from the loaded
    // preset.
    p.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.9f);
    // Drops the steps recorded during the preparation, so that an undo step found below belongs to
    // the drop.
    p.undoManager.clearUndoHistory();

    auto& editor = f.makeEditor();
    editor.filesDropped ({ preset.getFullPathName() }, 5, 5);
    runMessageLoop (50);
    EXPECT_NEAR (p.parameters.getParameter ("cutoff")->getValue(), wanted, 1.0e-6f);
    ASSERT_TRUE (p.undoManager.canUndo());
    EXPECT_TRUE (p.undoManager.getUndoDescription().startsWith ("Load Preset: ")) << p.undoManager.getUndoDescription();
    // The loaded path lies in the presets folder and not in the drop folder, so the preset was
    // copied into the library and loaded from there.
    EXPECT_TRUE (f.content().presetLibrary.loadedPresetPath.startsWith (f.content().presetsDir().getFullPathName()));
    EXPECT_FALSE (f.content().presetLibrary.presetEntries.empty());
}

TEST (EditorDrop, ACallQueuedWhenTheEditorClosesDoesNothing)
{
    DropFolder d;
    auto wav = writeSineWav (d.root.getChildFile ("late.wav"), 0.3);
    EditorFixture f;
    auto& p = f.makeProcessor();
    // The drop posts its work and returns. The editor is destroyed before the message loop runs,
    // so the queued call meets an editor that is gone.
    f.makeEditor().filesDropped ({ wav.getFullPathName() }, 5, 5);
    f.editor.reset();
    // Gives the queued call its chance to run; without this the check below would prove nothing.
    runMessageLoop (30);
    EXPECT_FALSE (p.undoManager.canUndo());
}

//==============================================================================
// In a real window on the display

#include "unit/ui/FenkRealWindowSupport.h"

TEST (EditorRealWindow, OpensFitsTheDisplayScrollsAndAlerts)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    // Opens every section, which makes the content tall enough to need scrolling. This has to be
    // stored before the editor is built.
    for (int i = 0; i < fenkeditorsections::count; ++i)
        p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (i)), false, nullptr);
    auto& editor = f.makeEditor();
    auto& content = f.content();

    juce::DocumentWindow window ("Fenk", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    // The window does not own the editor, which belongs to the fixture, and is told not to follow
    // the content's size.
    window.setContentNonOwned (&editor, false);
    window.setBounds (100, 100, 1000, 900);
    window.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return editor.isShowing() && editor.getPeer() != nullptr; }));
    // The one-shot timer's passes fit the editor to the display the window
    // manager placed it on.
    fenkuitest::pumpUntil ([&] {
        // Read again on each round, because the cap can change when the window manager moves the
        // window or adds its frame.
        const int fitCap = editor.heightCapPx();
        return editor.getAskedHeight() == fenkeditorscale::fittedHeight (content.computeContentHeight(), editor.getWidth(), fitCap)
               && content.scrolling.maxScrollY
                      == fenkeditorscale::viewportFor (content.computeContentHeight(), editor.getWidth(), editor.getHeight()).maxScrollY;
    });

    // The cap counts the window's title bar and frame. A window manager that
    // gives the window another height (one that maximises it) is not
    // fought: the editor lays out for the height it has.
    const int cap = editor.heightCapPx();
    // At most the plain display cap, as the title bar and the frame take their share of the same
    // height.
    EXPECT_LE (cap, fenkDisplayCapPx (editor.getScreenBounds(), 1.0));
    EXPECT_LE (editor.getAskedHeight(), cap);
    EXPECT_EQ (editor.getAskedHeight(), fenkeditorscale::fittedHeight (content.computeContentHeight(), editor.getWidth(), cap));
    EXPECT_EQ (content.scrolling.maxScrollY,
               fenkeditorscale::viewportFor (content.computeContentHeight(), editor.getWidth(), editor.getHeight()).maxScrollY);
    // More than two notches of 30 px must be free, or the wheel check below could run into the end
    // of the page.
    ASSERT_GT (content.scrolling.maxScrollY, 60);
    EXPECT_FLOAT_EQ (fenkDialogScale, (float) editor.getWidth() / 900.0f);

    // A wheel notch from the display over the middle of the window scrolls
    // the page by 30 design px.
    auto* peer = editor.getPeer();
    // The peer expects a position relative to its own window, so the editor's centre goes through
    // screen coordinates.
    const auto centre = peer->globalToLocal (editor.localPointToGlobal (editor.getLocalBounds().getCentre().toFloat()));
    content.scrolling.scrollY = 0;
    content.scrolling.lastWheelApplyMs = 0;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, centre, juce::Time::currentTimeMillis(),
                            wheel (-0.1f));
    fenkuitest::pumpUntil ([&] { return content.scrolling.scrollY != 0; });
    // A notch of -0.1 moves the page down by 30, and from 0 no clamping can hide a wrong step.
    EXPECT_EQ (content.scrolling.scrollY, 30);

    // A dropped file that is no preset: the real alert, owned by the editor.
    DropFolder d;
    auto xml = d.root.getChildFile ("a.xml");
    xml.replaceWithText ("<NOTFENK/>");
    editor.filesDropped ({ xml.getFullPathName() }, 5, 5);
    // A SafePointer turns null when the alert is deleted, which the wait after closing depends on.
    juce::Component::SafePointer<juce::AlertWindow> alert;
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] {
        auto& desktop = juce::Desktop::getInstance();
        // Alerts are top-level windows, so the search goes through the desktop and not through the
        // editor's children.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* a = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (a->getName() == "IMPORT FAILED" && a->isShowing())
                    alert = a;
        return alert != nullptr;
    }));
    // Ends the modal state from code with the result 1, without needing a click on a button.
    alert->exitModalState (1);
    fenkuitest::pumpUntil ([&] { return alert == nullptr; });

    window.setVisible (false);
    // Detaches the editor before the window is destroyed, so the fixture can delete it on its own
    // afterwards.
    window.clearContentComponent();
    window.removeFromDesktop();
}
