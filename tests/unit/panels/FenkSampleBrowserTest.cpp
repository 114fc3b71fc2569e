/*
 * Drives the sample browser without an audio engine. The fixture builds a temporary folder with
 * two WAVs and a subfolder, and replaces the host callbacks with lambdas that log into calls and
 * keep the playing flag, so a test can compare the exact order of preview, play, stop, close and
 * load. A test first calls openInMode, where mode 0 lists samples and mode 1 wavetables, then acts
 * through selectFile, click, keyPressed or the mouse handlers. The remaining checks cover the
 * layout sums, the text helpers, damaged files, wavetable frames, window dragging and the property
 * marks used for styling.
 */
#include "unit/panels/FenkPanelTestSupport.h"
#include "support/FenkRawWav.h"
#include "ui/panels/FenkSampleBrowser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fenkpaneltest;

namespace
{
// A 16-bit mono WAV of `seconds` of a sine.
void writeWav (const juce::File& file, double seconds, double rate = 44100.0)
{
    // A JUCE file output stream appends to an existing file, so old bytes would otherwise stay in
    // front of the new header.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
    ASSERT_NE (out, nullptr);
    // The writer takes over the stream only when its creation succeeds. That is why out keeps
    // ownership until the null check has passed and is released just after it; otherwise the
    // stream would leak or be deleted twice.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), rate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    out.release();
    // The cast cuts off any fraction of a frame, so the clip may be up to one frame shorter than
    // asked. At 44100 Hz, 1.25 s gives 55125 frames.
    juce::AudioBuffer<float> buffer (1, (int) (seconds * rate));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
    // The WAV header gets its final sizes when the writer is destroyed at the end of this
    // function, so the file is complete once the call returns.
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// The data size in the header is passed separately from the number of frames written, so a test
// can make the two disagree. A failed ASSERT here leaves only this helper, not the calling test.
void writeRawWav (const juce::File& file, int channels, juce::uint32 rate, int bits, juce::uint32 claimedDataBytes,
                  int frames)
{
    const auto bytes = fenktest::rawWavBytes (channels, rate, bits, claimedDataBytes, frames);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

struct SampleBrowserFixture : ::testing::Test
{
    // Supplies a unique path, at which SetUp creates a directory. TearDown has to empty it
    // recursively, because a plain delete fails on a folder that still has files in it.
    juce::TemporaryFile folderHolder;
    juce::File folder;
    FenkSampleBrowser browser;
    std::vector<juce::String> calls;
    // Stands in for the state of the audition: the play and stop callbacks set it,
    // isPreviewPlaying reports it, and a test can clear it to imitate a clip that ran out.
    bool playing = false;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
        writeWav (folder.getChildFile ("a.wav"), 0.85);
        writeWav (folder.getChildFile ("b.wav"), 1.25);
        browser.setSize (760, 560);
        browser.onPreviewFile = [this] (const juce::File& f) { calls.push_back ("preview " + f.getFileName()); };
        browser.onPlayPreview = [this] {
            calls.push_back ("play");
            playing = true;
        };
        browser.onStopPreview = [this] {
            calls.push_back ("stop");
            playing = false;
        };
        browser.isPreviewPlaying = [this] { return playing; };
        browser.onLoadFile = [this] (const juce::File& f) { calls.push_back ("load " + f.getFileName()); };
        browser.onRequestClose = [this] { calls.push_back ("closed"); };
    }
    void TearDown() override { folder.deleteRecursively(); }
    void click (juce::Button& b)
    {
        // triggerClick only posts a message, so the loop has to run briefly before the click
        // handler is called. A disabled button drops the message when it arrives.
        b.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
};
} // namespace

TEST_F (SampleBrowserFixture, EachModeHasItsTitleFilterAndImportChoices)
{
    bool full = true;
    std::vector<bool> stored;
    // Only the setter is connected for this first opening. With no getters to ask, the toggles
    // must show their defaults.
    browser.setFullWaveform = [&] (bool on) { stored.push_back (on); };
    browser.openInMode (folder.getFullPathName(), 1);
    EXPECT_EQ (browser.getTitle(), "IMPORT WAVETABLE");
    EXPECT_TRUE (browser.getFullWaveformToggle().isVisible());
    EXPECT_TRUE (browser.getResynthesizeToggle().isVisible());
    EXPECT_TRUE (browser.getFullWaveformToggle().getToggleState()) << "wtFullTable defaults to true";
    EXPECT_FALSE (browser.getResynthesizeToggle().getToggleState());
    EXPECT_FALSE (browser.getAutoPreviewToggle().getToggleState()) << "autoPreview defaults to false";
    auto* wavetableList = browser.getFileBrowser();
    ASSERT_NE (wavetableList, nullptr);
    EXPECT_EQ (wavetableList->getRoot(), folder);
    EXPECT_TRUE (wavetableList->isFileSuitable (folder.getChildFile ("x.wav")));
    EXPECT_FALSE (wavetableList->isFileSuitable (folder.getChildFile ("x.flac")));
    // Each click changes two toggles of the radio group but must store one value: false when
    // RESYNTHESIZE is chosen, true when the full waveform is chosen again.
    click (browser.getResynthesizeToggle());
    EXPECT_FALSE (browser.getFullWaveformToggle().getToggleState()) << "one radio group";
    click (browser.getFullWaveformToggle());
    EXPECT_EQ (stored, (std::vector<bool> { false, true }));

    full = false;
    browser.getFullWaveform = [&] { return full; };
    browser.getAutoPreview = [] { return true; };
    browser.openInMode (folder.getFullPathName(), 1);
    EXPECT_EQ (browser.getFileBrowser(), wavetableList) << "the same mode keeps its list";
    EXPECT_TRUE (browser.getResynthesizeToggle().getToggleState());
    EXPECT_TRUE (browser.getAutoPreviewToggle().getToggleState());

    browser.openInMode (folder.getChildFile ("a.wav").getFullPathName(), 0); // a file: its folder
    EXPECT_EQ (browser.getTitle(), "LOAD SAMPLE");
    EXPECT_FALSE (browser.getFullWaveformToggle().isVisible());
    EXPECT_FALSE (browser.getResynthesizeToggle().isVisible());
    auto* sampleList = browser.getFileBrowser();
    EXPECT_EQ (sampleList->getRoot(), folder);
    // None of these files exist in the folder, so the filter has to decide from the name alone.
    for (auto* name : { "x.wav", "x.aif", "x.aiff", "x.flac", "x.ogg", "x.mp3" })
        EXPECT_TRUE (sampleList->isFileSuitable (folder.getChildFile (name))) << name;
    EXPECT_FALSE (sampleList->isFileSuitable (folder.getChildFile ("x.txt")));
    EXPECT_EQ (browser.getAudioFilter().getDescription(), "Audio files (*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3)");
    browser.openInMode (folder.getChildFile ("missing").getFullPathName(), 0);
    EXPECT_EQ (browser.getFileBrowser()->getRoot(), folder) << "a missing folder leaves the root";
}

TEST_F (SampleBrowserFixture, PreviewStripNeedsRoomAndIsTallerForWavetables)
{
    browser.openInMode (folder.getFullPathName(), 0);
    struct Case
    {
        int height, mode, strip; // 0: none
    };
    // The list and the bottom row take their room first. At 321 no strip fits, at 322 it appears
    // with 48 pixels in either mode, and with more height it grows to a cap of 120 for samples and
    // 180 for wavetables. The last two cases check that tiny and zero heights give no strip.
    for (const Case c : { Case { 321, 0, 0 }, Case { 322, 0, 48 }, Case { 322, 1, 48 }, Case { 400, 0, 120 },
                          Case { 560, 0, 120 }, Case { 560, 1, 180 }, Case { 40, 0, 0 }, Case { 0, 0, 0 } })
    {
        // Between the two cases of height 560 the size stays the same, and JUCE does not call
        // resized for that. The strip can only grow from 120 to 180 if openInMode lays the content
        // out again.
        browser.openInMode ({}, c.mode);
        browser.setSize (760, c.height);
        EXPECT_EQ (browser.getPreviewArea().getHeight(), c.strip) << c.height << " mode " << c.mode;
        if (c.strip > 0)
        {
            EXPECT_EQ (browser.getPreviewArea().getWidth(), 760 - 28);
            // Counted from the bottom: a margin of 14, the button row of 34, a gap of 10, the
            // strip, another gap of 10, then the list. At height 560 in mode 0 the strip runs from
            // 382 to 502 and the list ends at 372.
            EXPECT_EQ (browser.getPreviewArea().getBottom() + 10 + 34, c.height - 14) << "above the bottom row";
            EXPECT_EQ (browser.getFileBrowser()->getBottom() + 10, browser.getPreviewArea().getY());
        }
    }
    browser.setSize (760, 560);
    // The row is filled from the right: 760 - 14 - 90 = 656 and 560 - 14 - 34 = 512. Load and Play
    // follow to the left with gaps of 8.
    EXPECT_EQ (browser.getCancelButton().getBounds(), juce::Rectangle<int> (656, 512, 90, 34));
    EXPECT_EQ (browser.getLoadButton().getRight() + 8, browser.getCancelButton().getX());
    EXPECT_EQ (browser.getPlayButton().getRight() + 8, browser.getLoadButton().getX());
    EXPECT_EQ (browser.getHeaderArea(), juce::Rectangle<int> (14, 14, 732, 24));
}

TEST (FenkSampleBrowserTexts, FramesLengthsAndCounts)
{
    const auto frames = FenkSampleBrowser::framesToDraw (256);
    // 256 frames are thinned to every sixth one, listed from the highest index down: 252, 246 and
    // so on to 0, which makes 42 steps and 43 frames. 258 would already lie past the last index,
    // 255.
    ASSERT_EQ (frames.size(), 43u);
    EXPECT_EQ (frames.front(), 252);
    EXPECT_EQ (frames[1], 246);
    EXPECT_EQ (frames.back(), 0) << "frame 0 ends in front";
    EXPECT_EQ (FenkSampleBrowser::framesToDraw (40).size(), 40u);
    EXPECT_EQ (FenkSampleBrowser::framesToDraw (41).front(), 40);
    EXPECT_EQ (FenkSampleBrowser::framesToDraw (1), (std::vector<int> { 0 }));
    EXPECT_TRUE (FenkSampleBrowser::framesToDraw (0).empty());
    EXPECT_EQ (FenkSampleBrowser::frameCountText (1), "1 frame");
    EXPECT_EQ (FenkSampleBrowser::frameCountText (256), "256 frames");
    EXPECT_EQ (FenkSampleBrowser::lengthText (0.85), "850 ms");
    EXPECT_EQ (FenkSampleBrowser::lengthText (1.25), "1.250 s");
    // 999.4 ms rounds down, so the text stays in milliseconds just below the change to seconds.
    EXPECT_EQ (FenkSampleBrowser::lengthText (0.9994), "999 ms");
}

TEST_F (SampleBrowserFixture, ChoosingAFolderClearsThePreviewAndDisablesPlayAndLoad)
{
    browser.openInMode (folder.getFullPathName(), 0);
    EXPECT_FALSE (browser.getPlayButton().isEnabled());
    EXPECT_FALSE (browser.getLoadButton().isEnabled());
    EXPECT_EQ (browser.previewPlaceholder(), "select a sample");
    browser.selectFile (folder.getChildFile ("a.wav"));
    EXPECT_EQ (browser.getSelectedPath(), folder.getChildFile ("a.wav").getFullPathName());
    EXPECT_TRUE (browser.thumbnailHasSource());
    EXPECT_NEAR (browser.thumbnailLengthSeconds(), 0.85, 0.001);
    EXPECT_TRUE (browser.getPlayButton().isEnabled());
    EXPECT_TRUE (browser.getLoadButton().isEnabled());
    EXPECT_TRUE (calls.empty()) << "no audition without AUTO PREVIEW";

    browser.selectFile (folder.getChildFile ("sub"));
    EXPECT_FALSE (browser.thumbnailHasSource());
    EXPECT_FALSE (browser.getPlayButton().isEnabled());
    EXPECT_FALSE (browser.getLoadButton().isEnabled());
    EXPECT_FALSE (browser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "Return loads only a file";
    // The click message does arrive, but the button is disabled, so no load may be logged.
    click (browser.getLoadButton());
    EXPECT_TRUE (calls.empty());
}

TEST_F (SampleBrowserFixture, AutoPreviewRestartsForEachNewFileOnly)
{
    // Set before opening, because openInMode takes the toggle's state from this getter.
    browser.getAutoPreview = [] { return true; };
    browser.openInMode (folder.getFullPathName(), 0);
    browser.selectFile (folder.getChildFile ("a.wav"));
    browser.selectionChanged(); // the same file again
    browser.selectFile (folder.getChildFile ("b.wav"));
    // The repeated selection of a.wav adds nothing, and changing to b.wav goes straight to the new
    // preview without a stop in between.
    EXPECT_EQ (calls, (std::vector<juce::String> { "preview a.wav", "play", "preview b.wav", "play" }));
    EXPECT_EQ (browser.getPlayButton().getButtonText(), "STOP");

    std::vector<bool> stored;
    browser.setAutoPreview = [&] (bool on) { stored.push_back (on); };
    click (browser.getAutoPreviewToggle());
    EXPECT_EQ (stored, (std::vector<bool> { false }));
}

TEST_F (SampleBrowserFixture, PlayTogglesTheAuditionAndFollowsItsEnd)
{
    browser.openInMode (folder.getFullPathName(), 0);
    browser.selectFile (folder.getChildFile ("a.wav"));
    click (browser.getPlayButton());
    EXPECT_EQ (calls, (std::vector<juce::String> { "preview a.wav", "play" }));
    EXPECT_EQ (browser.getPlayButton().getButtonText(), "STOP");
    click (browser.getPlayButton());
    EXPECT_EQ (calls.back(), "stop");
    EXPECT_EQ (browser.getPlayButton().getButtonText(), "PLAY");

    click (browser.getPlayButton());
    // Nothing tells the browser that a clip has ended; its timer finds out by asking
    // isPreviewPlaying. Calling timerCallback directly spares the test the wait.
    playing = false; // the clip played out
    browser.timerCallback();
    EXPECT_EQ (browser.getPlayButton().getButtonText(), "PLAY");
    EXPECT_TRUE (browser.getPlayButton().isEnabled());
}

TEST_F (SampleBrowserFixture, EscapeClosesAndReturnLoadsTheSelectedFile)
{
    browser.openInMode (folder.getFullPathName(), 0);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (browser.isTimerRunning());
    EXPECT_FALSE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The stop is sent even though nothing was playing, and it comes before the close.
    EXPECT_EQ (calls, (std::vector<juce::String> { "stop", "closed" }));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (browser.isTimerRunning());

    calls.clear();
    browser.openInMode (folder.getFullPathName(), 0);
    EXPECT_TRUE (browser.getSelectedPath().isEmpty()) << "every open starts without a selection";
    browser.selectFile (folder.getChildFile ("b.wav"));
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // The load comes last, after the audition has stopped and the window has been asked to close.
    EXPECT_EQ (calls, (std::vector<juce::String> { "stop", "closed", "load b.wav" }));

    calls.clear();
    browser.openInMode (folder.getFullPathName(), 0);
    browser.fileDoubleClicked (folder.getChildFile ("sub"));
    EXPECT_TRUE (calls.empty());
    browser.fileDoubleClicked (folder.getChildFile ("a.wav"));
    EXPECT_EQ (calls.back(), "load a.wav");
}

TEST_F (SampleBrowserFixture, ImplausibleOrDamagedFilesShowReadingAndNeverReachTheThumbnail)
{
    browser.openInMode (folder.getFullPathName(), 0);
    // The file stays selected while the thumbnail gets no source. The snapshot's image is thrown
    // away; it is taken so that painting runs in this state too.
    const auto check = [&] (const juce::File& f) {
        browser.selectFile (f);
        EXPECT_TRUE (browser.hasSelectedFile()) << f.getFileName();
        EXPECT_FALSE (browser.thumbnailHasSource()) << f.getFileName();
        EXPECT_EQ (browser.previewPlaceholder(), "reading...");
        (void) browser.createComponentSnapshot (browser.getLocalBounds());
    };
    const auto channels = folder.getChildFile ("channels.wav");
    // 300 channels of 2 bytes make 600 bytes a frame, so the sizes agree with the data and only
    // the channel count is implausible.
    writeRawWav (channels, 300, 44100, 16, 600 * 100, 100);
    check (channels);
    const auto rate = folder.getChildFile ("rate.wav");
    writeRawWav (rate, 1, 1000000000u, 16, 200, 100); // 1 GHz
    check (rate);
    const auto wide = folder.getChildFile ("wide.wav");
    // Two channels of 8 bytes over 100 frames are the 1600 bytes claimed, which leaves the sample
    // width as the odd value.
    writeRawWav (wide, 2, 44100, 64, 1600, 100); // 64-bit samples
    check (wide);
    const auto garbage = folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("RIFF....WAVEfmt not really");
    check (garbage);

    // A header that promises far more than the file holds is cut to what is there.
    const auto truncated = folder.getChildFile ("truncated.wav");
    // The header claims 0x7FFFFFF0 bytes, about 6.8 hours at 2 bytes a frame, while 4410 frames
    // follow. The length must come from the data present.
    writeRawWav (truncated, 1, 44100, 16, 0x7FFFFFF0u, 4410); // 0.1 s held, hours claimed
    browser.selectFile (truncated);
    EXPECT_TRUE (browser.thumbnailHasSource());
    EXPECT_LT (browser.thumbnailLengthSeconds(), 0.2);
}

TEST_F (SampleBrowserFixture, WavetableModeDrawsFramesOrReadingWithoutThem)
{
    int asked = 0;
    int frameCount = 0;
    // Works like a host reader: it appends the frames to out and returns how many there are. While
    // frameCount is 0 it imitates a file without frames.
    browser.readWavetableFrames = [&] (const juce::File&, std::vector<std::vector<float>>& out) {
        ++asked;
        for (int f = 0; f < frameCount; ++f)
            out.push_back (std::vector<float> (2048, std::sin ((float) f)));
        return frameCount;
    };
    browser.openInMode (folder.getFullPathName(), 1);
    EXPECT_EQ (browser.previewPlaceholder(), "select a wavetable");
    browser.selectFile (folder.getChildFile ("a.wav")); // no frames
    EXPECT_EQ (asked, 1);
    EXPECT_TRUE (browser.getWavetableFrames().empty());
    EXPECT_EQ (browser.previewPlaceholder(), "reading...");
    EXPECT_FALSE (browser.thumbnailHasSource()) << "wavetables draw frames, not a thumbnail";

    frameCount = 256;
    browser.selectFile (folder.getChildFile ("b.wav"));
    EXPECT_EQ (browser.getWavetableFrames().size(), 256u);
    const auto image = browser.createComponentSnapshot (browser.getLocalBounds());
    saveSnapshot (image, "sample-browser-wavetable.png");
    browser.selectFile (folder.getChildFile ("sub"));
    EXPECT_TRUE (browser.getWavetableFrames().empty());
}

TEST_F (SampleBrowserFixture, HeaderStripDragsTheWindow)
{
    browser.openInMode (folder.getFullPathName(), 0);
    std::vector<juce::String> drags;
    browser.onWindowDragStart = [&] (const juce::MouseEvent&) { drags.push_back ("start"); };
    browser.onWindowDrag = [&] (const juce::MouseEvent&) { drags.push_back ("drag"); };
    browser.onWindowDragEnd = [&] (const juce::MouseEvent&) { drags.push_back ("end"); };
    // The header strip covers x 14 to 746 and y 14 to 38. The first gesture stays outside it and
    // must reach no hook; the second starts at (100, 20) inside it and must reach all three.
    browser.mouseDown (mouseEvent (browser, { 5.0f, 5.0f })); // outside the header strip
    browser.mouseDrag (mouseEvent (browser, { 9.0f, 5.0f }));
    browser.mouseUp (mouseEvent (browser, { 9.0f, 5.0f }));
    browser.mouseDown (mouseEvent (browser, { 100.0f, 20.0f }));
    browser.mouseDrag (mouseEvent (browser, { 120.0f, 22.0f }));
    browser.mouseUp (mouseEvent (browser, { 120.0f, 22.0f }));
    EXPECT_EQ (drags, (std::vector<juce::String> { "start", "drag", "end" }));
}

TEST_F (SampleBrowserFixture, FrostedStylingMarksTheBrowsersTextFieldsAndCombos)
{
    browser.openInMode (folder.getFullPathName(), 0);
    auto* list = browser.getFileBrowser();
    ASSERT_NE (list, nullptr);
    // Returns how many text editors or combo boxes lie anywhere below the list, and how many of
    // them carry the property as true.
    const auto count = [&] (const char* property, bool editors) {
        int n = 0, marked = 0;
        // A std::function, because the lambda has to call itself by name for each child.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                const bool kind = editors ? dynamic_cast<juce::TextEditor*> (child) != nullptr
                                          : dynamic_cast<juce::ComboBox*> (child) != nullptr;
                if (kind)
                {
                    ++n;
                    // A property that was never set reads as a void var, which converts to false
                    // and so counts as unmarked.
                    marked += (bool) child->getProperties()[property] ? 1 : 0;
                }
                walk (*child);
            }
        };
        walk (*list);
        return std::make_pair (n, marked);
    };
    const auto combos = count ("fkArrow", false);
    // Without this check the next comparison would also pass with no combo box found, as 0 equals
    // 0.
    EXPECT_GT (combos.first, 0);
    EXPECT_EQ (combos.second, combos.first);
    EXPECT_EQ (count ("fkFrost", true).second, 0);
    browser.setFrosted (true);
    const auto frosted = count ("fkFrost", true);
    EXPECT_GT (frosted.first, 0);
    EXPECT_EQ (frosted.second, frosted.first);
    browser.openInMode (folder.getFullPathName(), 1); // a new list keeps the frost
    // count reaches list by reference, so it has to point at the new mode's list before the next
    // walk.
    list = browser.getFileBrowser();
    EXPECT_EQ (count ("fkFrost", true).second, count ("fkFrost", true).first);
    browser.setFrosted (false);
    EXPECT_EQ (count ("fkFrost", true).second, 0);
}
