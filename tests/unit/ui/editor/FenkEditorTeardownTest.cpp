// Closing the editor leaves the running processor, the desktop and the
// process-wide UI state as they were: no armed MIDI learn, monitor switches
// and display feeds off, no browser window left on screen, shared skin art
// kept while another editor is open.
#include "FenkEditorTestSupport.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/foundation/FenkSkinImages.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

TEST (EditorTeardown, ClosingTurnsOffWhatOnlyTheEditorTurnsOn)
{
    EditorFixture f;
    f.makeEditor();
    auto& p = *f.processor;
    auto& c = f.content();
    c.armMidiLearn ("cutoff", nullptr, false);
    ASSERT_EQ (p.getMidiLearnArmedId(), "cutoff");
    c.postMonoCheckButton.setToggleState (true, juce::sendNotificationSync);
    c.postLimitDeltaButton.setToggleState (true, juce::sendNotificationSync);
    c.postEqDisplay.setActive (true);
    c.postImageDisplay.setActive (true);
    p.onsetMeter.enabled.store (true);
    ASSERT_TRUE (p.blockRun.monoFoldSwitch.load());
    ASSERT_TRUE (p.post.limiterDelta.load());
    ASSERT_TRUE (p.postTaps.analyserEnabled.load() && p.postTaps.scopeEnabled.load());
    ASSERT_TRUE (p.isEditorAttached());
    const int before = fenkLiveEditorContents();

    f.editor.reset();

    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
    EXPECT_FALSE (p.blockRun.monoFoldSwitch.load());
    EXPECT_FALSE (p.post.limiterDelta.load());
    EXPECT_FALSE (p.postTaps.analyserEnabled.load());
    EXPECT_FALSE (p.postTaps.scopeEnabled.load());
    EXPECT_FALSE (p.onsetMeter.enabled.load());
    EXPECT_FALSE (p.isEditorAttached());
    EXPECT_TRUE (p.environment.editorCreated.load());   // "an editor was built" stays
    EXPECT_EQ (fenkLiveEditorContents(), before - 1);

}

namespace
{
// Notes whether the browser was still on the desktop when it was deleted.
struct DeletionWatch : juce::ComponentListener
{
    void componentBeingDeleted (juce::Component& c) override
    {
        seen = true;
        onDesktopAtDeletion = c.isOnDesktop();
        visibleAtDeletion = c.isVisible();
    }
    bool seen = false, onDesktopAtDeletion = true, visibleAtDeletion = true;
};
} // namespace

TEST (EditorTeardown, TheOpenPresetBrowserLeavesTheScreenBeforeItIsDeleted)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeEditor();
    addEditorToDesktop (*f.editor);
    f.editor->setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return f.editor->isShowing(); }));
    f.content().openPresetBrowser();
    auto* browser = f.content().presetBrowser.get();
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return browser->isShowing(); }));
    DeletionWatch watch;
    browser->addComponentListener (&watch);
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();

    f.editor.reset();

    EXPECT_TRUE (watch.seen);
    EXPECT_FALSE (watch.onDesktopAtDeletion);
    EXPECT_FALSE (watch.visibleAtDeletion);
    EXPECT_LE (juce::Desktop::getInstance().getNumComponents(), windowsBefore - 2);   // the editor and the browser
}

TEST (EditorTeardown, SharedSkinArtOutlivesEveryEditor)
{
    EditorFixture first, second;
    first.makeEditor();
    second.makeEditor();
    auto& art = fenkSkinImages();
    ASSERT_TRUE (art.keyed[0].isValid());
    ASSERT_TRUE (art.modDisplay.isValid());

    first.editor.reset();
    EXPECT_TRUE (art.keyed[0].isValid());
    EXPECT_TRUE (art.sliderThumb.isValid());
    // The remaining editor still paints with it.
    const auto image = second.content().createComponentSnapshot ({ 0, 0, 900, 300 }, true, 1.0f);
    EXPECT_TRUE (image.isValid());

    // The last one closed: the art stays with the process for the next
    // editor, which takes the same images.
    const void* thumb = art.sliderThumb.getPixelData();
    second.editor.reset();
    for (const auto& keyed : art.keyed)
        EXPECT_TRUE (keyed.isValid());
    first.makeEditor();
    EXPECT_EQ (art.sliderThumb.getPixelData(), thumb);
}
