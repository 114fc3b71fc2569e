/*
 * Builds a real editor over a real processor and checks the header: where its controls sit, the
 * standalone tempo and MIDI clock source, and the preset row with its menus. HeaderFixture settles
 * the build kind before the editor exists; the tests then work on the content's members directly
 * and replace hooks such as headerActions and listMidiInputs to record calls or feed in devices.
 * triggerClick() only posts a click, so the message loop has to run before its effect is checked,
 * while menu results, taps and typed tempos are checked as soon as the call returns. Processor
 * state changed directly is followed by a refresh call before the controls are read.
 */
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
// An editor built as the standalone program or as the plug-in.
struct HeaderFixture : EditorFixture
{
    // JUCE reads the wrapper type in the AudioProcessor constructor, so it has to be set before
    // makeEditor(). For the plug-in nothing is set: any type other than standalone gives that
    // layout here.
    explicit HeaderFixture (bool standalone)
    {
        if (standalone)
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        makeEditor();
        // The type stays in force for later processors of this thread. Without this reset the
        // second pass of a { true, false } loop would come out standalone as well.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }
    FenkTopBar& bar() { return editor->getTopBar(); }
};

// The items of a menu's submenu by title, as (ID, text, enabled, ticked).
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked;
};
// Only the top level of the menu is searched. A missing title, or an item of that title without a
// submenu, gives an empty vector, so callers assert the size before they index.
std::vector<Item> submenuItems (const juce::PopupMenu& menu, const juce::String& title)
{
    std::vector<Item> items;
    // The iterator starts before the first item, so next() has to succeed once before getItem()
    // may be called; the same goes for the inner one.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text == title && item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
            {
                const auto& s = sub.getItem();
                items.push_back ({ s.itemID, s.text, s.isEnabled, s.isTicked });
            }
    }
    return items;
}

// Name first, identifier second, as in the JUCE constructor. The tests rely on the order: the
// identifier is what must arrive in "standaloneSyncId".
juce::MidiDeviceInfo device (const char* name, const char* id) { return juce::MidiDeviceInfo (name, id); }

// The bounding box of the pixels that differ between two images.
juce::Rectangle<int> differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> within)
{
    // The first differing pixel becomes the box and later ones widen it: (72, 10) and (80, 15)
    // give x 72, y 10, width 9, height 6. Equal images leave it empty, which the caller has to
    // check before using its position.
    juce::Rectangle<int> box;
    bool any = false;
    // getBottom() and getRight() lie one past the last pixel, so an area of (70, 0, 45, 21) covers
    // x 70 to 114 and y 0 to 20.
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                const juce::Rectangle<int> px (x, y, 1, 1);
                box = any ? box.getUnion (px) : px;
                any = true;
            }
    return box;
}
} // namespace

//==============================================================================
// Layout

TEST (EditorTopBar, ControlsSitInTheBarAtTheirPlacesInBothBuilds)
{
    // One row per control, written once and applied to two editors. The rows therefore hold a way
    // to find the control in a given content instead of a pointer to it.
    struct Place
    {
        // Lambdas without captures convert to this plain function pointer; one that captured
        // something would not compile here.
        juce::Component* (*of) (FenkEditorContent&);
        // A pluginX of -1 marks a control the plug-in does not show. y, w and h are shared, so the
        // builds may differ only in x.
        int standaloneX, pluginX, y, w, h;
    };
    // From the preset box to REFINE the plug-in sits 30 px further left (154 to 124), and from
    // RESET to the settings button 13 px (630 to 617). A control moved in one build needs its
    // other column checked against these offsets.
    const Place places[] = {
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.presetBox; }, 154, 124, 10, 93, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.prevPresetButton; }, 252, 222, 10, 16, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.favoriteButton; }, 270, 240, 10, 16, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.nextPresetButton; }, 288, 258, 10, 16, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.saveButton; }, 308, 278, 10, 44, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.deleteButton; }, 356, 326, 10, 44, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.exportButton; }, 420, 390, 10, 44, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.importButton; }, 468, 438, 10, 44, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.sampleButton; }, 516, 486, 10, 44, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.refineButton; }, 564, 534, 10, 44, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.resetButton; }, 630, 617, 10, 44, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.panicButton; }, 679, 666, 10, 24, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.helpButton; }, 707, 694, 10, 24, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.undoButton; }, 736, 723, 10, 24, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.redoButton; }, 760, 747, 10, 24, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.settingsButton; }, 789, 776, 10, 24, 24 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.bpmField; }, 86, -1, 21, 27, 13 },
        { [] (FenkEditorContent& c) -> juce::Component* { return &c.tapButton; }, 116, -1, 11, 23, 23 },
    };
    for (const bool standalone : { true, false })
    {
        // A fixture per pass, because the build kind is fixed when the processor is made and
        // cannot be switched on a living editor.
        HeaderFixture f (standalone);
        auto& c = f.content();
        EXPECT_EQ (c.topBarState.isStandalone, standalone);
        for (const auto& place : places)
        {
            auto* control = place.of (c);
            const int x = standalone ? place.standaloneX : place.pluginX;
            if (x < 0)
            {
                // The plug-in has no tempo field and no TAP anywhere.
                EXPECT_EQ (control->getParentComponent(), nullptr) << control->getName();
                continue;
            }
            EXPECT_EQ (control->getParentComponent(), &f.bar()) << standalone << " x " << x;
            EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (x, place.y, place.w, place.h)) << standalone;
        }
        // The bar keeps them at the same design places at any window scale.
        f.editor->setSize (1350, f.editor->getHeight());
        // These are the numbers of the first table row again: the bounds are in the bar's own
        // coordinates, and a wider window must not change them.
        EXPECT_EQ (c.presetBox.getBounds(), juce::Rectangle<int> (standalone ? 154 : 124, 10, 93, 24));
        // Compared by address, so the bar has to use the content's own look-and-feel object and
        // not merely one of the same class.
        EXPECT_EQ (&f.bar().getLookAndFeel(), &c.mainLookAndFeel);
    }
}

TEST (EditorTopBar, BpmCaptionIsCentredOverTheFieldOnlyInTheStandalone)
{
    // The caption is the only thing that differs between the builds above the
    // tempo field, left of TAP.
    const juce::Rectangle<int> above (70, 0, 45, 21);
    // Declared outside the loop because both pictures are needed after the editors they were taken
    // from are gone.
    juce::Image withCaption, without;
    for (const bool standalone : { true, false })
    {
        HeaderFixture f (standalone);
        auto& bar = f.bar();
        (standalone ? withCaption : without) = bar.createComponentSnapshot (bar.getLocalBounds(), false, 1.0f);
    }
    // The field starts at y 21 and TAP at x 116, so the compared area touches neither. The
    // expected centre is that of the field: 86 + 27 / 2 = 99.5.
    const auto ink = differingPixels (withCaption, without, above);
    // Has to stop the test: an empty box has no meaningful position for the checks below.
    ASSERT_FALSE (ink.isEmpty());
    // "BPM" at 8.5 px: centred at x 99.5, standing on the baseline y 16.5
    // ("B", "P" and "M" have no descender; the glyph rasteriser may put the
    // baseline on a whole pixel row).
    EXPECT_NEAR ((float) ink.getX() + (float) ink.getWidth() * 0.5f, 99.5f, 1.0f) << ink.toString();
    // getBottom() is one past the last inked row, so 16 and 17 stand for a last row of 15 or 16,
    // the two ways of rounding the baseline.
    EXPECT_GE (ink.getBottom(), 16) << ink.toString();
    EXPECT_LE (ink.getBottom(), 17) << ink.toString();
    // With a bottom of at most 17, a top of at least 9 limits the caption to 8 rows, so a larger
    // font would fail here.
    EXPECT_GE (ink.getY(), 9) << ink.toString();
}

//==============================================================================
// Standalone tempo

TEST (EditorStandaloneTempo, TypedAndTappedTemposReachTheProcessorAndTheSettings)
{
    HeaderFixture f (true);
    auto& c = f.content();
    auto& p = *f.processor;

    // The tempo range is 20 to 300. 500 becomes 300 and 5 becomes 20, and the limited value, not
    // the typed one, is what must reach both the processor and the settings.
    c.bpmField.setBpm (500.0);
    EXPECT_DOUBLE_EQ (p.environment.standaloneTempo.load(), 300.0);
    // The fallback 0.0 lies outside the range, so a key that was never written fails the check
    // instead of passing by chance.
    EXPECT_DOUBLE_EQ (p.userSettings.getDouble ("standaloneTempo", 0.0), 300.0);
    c.bpmField.setBpm (5.0);
    EXPECT_DOUBLE_EQ (p.environment.standaloneTempo.load(), 20.0);
    EXPECT_DOUBLE_EQ (p.userSettings.getDouble ("standaloneTempo", 0.0), 20.0);

    // Taps every 0.5 s: 120 from the second tap on, and the field shows it.
    c.tapTempoAt (100.0);
    // One tap has no interval to measure, so the 20 typed before stays in force.
    EXPECT_DOUBLE_EQ (p.environment.standaloneTempo.load(), 20.0);
    for (const double t : { 100.5, 101.0, 101.5 })
    {
        // Tap times are handed over in seconds, which spares the test any waiting. 60 / 0.5 s =
        // 120, and evenly spaced further taps must not move the estimate.
        c.tapTempoAt (t);
        EXPECT_DOUBLE_EQ (p.environment.standaloneTempo.load(), 120.0) << t;
        EXPECT_DOUBLE_EQ (c.bpmField.bpm, 120.0);
    }
    // A pause over 2 s starts over: no estimate, the tempo stays.
    c.bpmField.setBpm (90.0);
    c.tapTempoAt (110.0);
    // 2.5 s after the last tap. Taken as an interval it would give 60 / 2.5 = 24, which is inside
    // the allowed range, so an unchanged 90 shows that the pause was rejected and not just
    // limited.
    c.tapTempoAt (112.5);
    EXPECT_DOUBLE_EQ (p.environment.standaloneTempo.load(), 90.0);
    // Typing forgets the taps: the next tap is a first tap again.
    c.tapTempoAt (113.0);
    // The tap at 112.5 that ended the pause counts as the first of a new series: 113.0 - 112.5 =
    // 0.5 s gives 120 again.
    EXPECT_DOUBLE_EQ (p.environment.standaloneTempo.load(), 120.0);
    c.bpmField.setBpm (90.0);
    // Had typing 90 not cleared the taps, 113.6 - 113.0 = 0.6 s would give 100 here.
    c.tapTempoAt (113.6);
    EXPECT_DOUBLE_EQ (p.environment.standaloneTempo.load(), 90.0);

    // The processor's tempo changed elsewhere reaches the field on the tick.
    p.setStandaloneTempo (133.0);
    // Called by hand in place of the tick, so the check does not depend on timer timing.
    c.refreshStandaloneTempo();
    EXPECT_DOUBLE_EQ (c.bpmField.bpm, 133.0);
}

TEST (EditorStandaloneTempo, SyncSourceListsInputsAndAGoneDeviceAndSwitchesTheField)
{
    HeaderFixture f (true);
    auto& c = f.content();
    auto& p = *f.processor;
    // Replaces the system's device list, so the menu is the same on a machine with no MIDI inputs
    // or with many.
    c.listMidiInputs = [] { return juce::Array<juce::MidiDeviceInfo> { device ("Clock A", "id-a"), device ("Clock B", "id-b") }; };

    struct Case
    {
        juce::String storedId, storedName;
        juce::String missingText;   // empty: no 1299 line
    };
    // The missing line is built from the stored name in the first row and from the stored
    // identifier in the second. The third row stores a device that is still listed and so must not
    // be reported as missing.
    const Case cases[] = {
        { "id-gone", "Old Clock", "Old Clock (MISSING)" },
        { "id-gone", "", "id-gone (MISSING)" },
        { "id-b", "Clock B", "" },
        { "", "", "" },
    };
    for (const auto& k : cases)
    {
        // Both keys are written on every pass because one editor serves all the cases and would
        // otherwise keep the previous case's values. Writing the settings directly stores a choice
        // without starting a clock.
        p.userSettings.setValue ("standaloneSyncId", k.storedId);
        p.userSettings.setValue ("standaloneSyncName", k.storedName);
        juce::PopupMenu menu;
        juce::Array<juce::MidiDeviceInfo> devices;
        // Besides the menu this fills the device list the IDs refer to: 1201 is index 0, 1202
        // index 1. The list has to be kept and passed on with the result, since the inputs may
        // change while the menu is open.
        c.buildSyncSourceMenu (menu, devices);
        ASSERT_EQ (devices.size(), 2);
        const auto items = submenuItems (menu, "SYNC SOURCE");
        // INTERNAL and two inputs make three; a missing device adds a fourth. It has to be an
        // assertion, because items[3] is read further down.
        ASSERT_EQ (items.size(), k.missingText.isEmpty() ? 3u : 4u) << k.storedId;
        EXPECT_EQ (items[0].id, 1200);
        EXPECT_EQ (items[0].text, "INTERNAL (USES TEMPO)");
        // INTERNAL is ticked in every case, even with the listed "id-b" stored: the tick shows the
        // source that is running, and none of these passes started a clock.
        EXPECT_TRUE (items[0].enabled && items[0].ticked);
        EXPECT_EQ (items[1].id, 1201);
        EXPECT_EQ (items[1].text, "Clock A");
        EXPECT_EQ (items[2].id, 1202);
        EXPECT_FALSE (items[2].ticked);
        if (k.missingText.isNotEmpty())
        {
            // The missing device gets a fixed ID outside the run of input IDs, and a disabled row,
            // so it can be seen but not chosen.
            EXPECT_EQ (items[3].id, 1299);
            EXPECT_EQ (items[3].text, k.missingText);
            EXPECT_FALSE (items[3].enabled);
        }
    }

    // Choosing an input stores it; a device that cannot be opened leaves the
    // internal tempo. Once the clock runs, the field shows it, synced, and
    // TAP is inactive; INTERNAL gives the typed tempo back.
    juce::Array<juce::MidiDeviceInfo> devices { device ("Clock A", "id-a"), device ("Clock B", "id-b") };
    // A tempo the test can recognise later: the last block expects exactly this 97 once the clock
    // is switched off.
    c.bpmField.setBpm (97.0);
    // 1202 - 1201 = 1 picks the second entry, "Clock B". By the same sum 1203 below gives index 2
    // in a list of two, which has to be turned away and not read.
    c.handleSettingsMenuResult (1202, devices);
    EXPECT_EQ (p.userSettings.getString ("standaloneSyncId"), "id-b");
    EXPECT_EQ (p.userSettings.getString ("standaloneSyncName"), "Clock B");
    c.handleSettingsMenuResult (1299, devices);   // the disabled line: nothing
    c.handleSettingsMenuResult (1203, devices);   // past the captured list: nothing
    EXPECT_EQ (p.userSettings.getString ("standaloneSyncId"), "id-b");

    // Makes the sync active without opening an input, so the synced display can be tested where no
    // MIDI device exists.
    p.standaloneSync.activateWithoutDevice();
    c.refreshStandaloneTempo();
    EXPECT_TRUE (c.bpmField.synced);
    EXPECT_FALSE (c.tapButton.active);
    // Compared with what the sync itself reports, so the test holds whatever tempo the clock
    // starts from.
    EXPECT_DOUBLE_EQ (c.bpmField.bpm, p.standaloneSync.getReportedTempo());
    // The press is delivered straight to the component. A flash level of zero afterwards shows
    // that the inactive button ignored it.
    c.tapButton.mouseDown (mouseEvent (c.tapButton, { 5.0f, 5.0f }));
    EXPECT_EQ (c.tapButton.flashLevel, 0.0f);

    // There is no refresh call between this and the checks, so choosing INTERNAL has to update the
    // field and TAP by itself.
    c.handleSettingsMenuResult (1200, devices);
    EXPECT_FALSE (p.standaloneSync.isActive());
    EXPECT_FALSE (c.bpmField.synced);
    EXPECT_TRUE (c.tapButton.active);
    EXPECT_DOUBLE_EQ (c.bpmField.bpm, 97.0);
    EXPECT_EQ (p.userSettings.getString ("standaloneSyncId"), "");
}

TEST (EditorStandaloneTempo, ThePluginOffersNoSyncSourceAndIgnoresItsIds)
{
    HeaderFixture f (false);
    auto& c = f.content();
    c.listMidiInputs = [] { return juce::Array<juce::MidiDeviceInfo> { device ("Clock A", "id-a") }; };
    juce::PopupMenu menu;
    juce::Array<juce::MidiDeviceInfo> devices;
    // An input is on offer, yet the menu gets no items and the device list stays empty: the
    // plug-in leaves before it asks for devices or at least keeps none of them.
    c.buildSyncSourceMenu (menu, devices);
    EXPECT_EQ (menu.getNumItems(), 0);
    EXPECT_TRUE (devices.isEmpty());

    // Remembers whether the key was there, so the check below means "unchanged" and does not
    // assume fresh settings.
    const bool hadId = f.processor->userSettings.containsKey ("standaloneSyncId");
    // In the standalone this ID and list would select "Clock A", so the plug-in has to refuse the
    // choice because of the build kind, not because of a bad index.
    c.handleSettingsMenuResult (1201, { device ("Clock A", "id-a") });
    EXPECT_EQ (f.processor->userSettings.containsKey ("standaloneSyncId"), hadId);
    EXPECT_FALSE (f.processor->standaloneSync.isActive());
    // The processor reports success although no clock starts, so in the plug-in a true result must
    // not be read as "sync is running".
    EXPECT_TRUE (f.processor->setStandaloneSyncSource ("id-a", "Clock A"));
    EXPECT_FALSE (f.processor->standaloneSync.isActive());
}

//==============================================================================
// Preset row and header buttons

TEST (EditorPresetRow, ButtonsRunTheirOwnActions)
{
    HeaderFixture f (false);
    auto& c = f.content();
    // Every hook writes its name here, so one joined string shows both which action ran and
    // whether another ran with it.
    juce::StringArray calls;
    auto& a = c.headerActions;
    a.openPresetBrowser = [&] { calls.add ("browser"); };
    a.stepPreset = [&] (int d) { calls.add ("step " + juce::String (d)); };
    a.toggleFavorite = [&] { calls.add ("favorite"); };
    // SAVE and UPDATE share this hook and differ only in the flag. The table below expects "save",
    // so the button has to ask for an empty dialog.
    a.showPresetSaveDialog = [&] (bool prefilled) { calls.add (prefilled ? "update" : "save"); };
    a.deletePreset = [&] { calls.add ("delete"); };
    a.resetPatch = [&] { calls.add ("reset"); };
    a.exportWavetable = [&] { calls.add ("export"); };
    a.importWavetable = [&] { calls.add ("import"); };
    a.showSampleMenu = [&] { calls.add ("sample"); };
    a.refineImport = [&] (bool) { calls.add ("refine"); };
    f.processor->wavetable.importedCyclesValid = true;   // REFINE works only then
    // Has to follow the flag and come before the clicks: JUCE drops a triggered click on a
    // disabled button, and REFINE is enabled by this refresh.
    c.refreshHeader();
    // The path alone is enough to enable the star; no such file is written in this test.
    c.presetLibrary.loadedPresetPath = c.presetsDir().getChildFile ("User/Any.xml").getFullPathName();
    c.refreshFavoriteStar();   // the star works only with a loaded preset

    const std::pair<juce::Button*, const char*> buttons[] = {
        { &c.prevPresetButton, "step -1" }, { &c.nextPresetButton, "step 1" }, { &c.favoriteButton, "favorite" },
        { &c.saveButton, "save" },          { &c.deleteButton, "delete" },     { &c.resetButton, "reset" },
        { &c.exportButton, "export" },      { &c.importButton, "import" },     { &c.sampleButton, "sample" },
        { &c.refineButton, "refine" },
    };
    for (const auto& [button, expected] : buttons)
    {
        // Cleared for each button, so an action that ran twice or under the wrong button shows up
        // as a different string.
        calls.clear();
        button->triggerClick();
        runMessageLoop (20);
        EXPECT_EQ (calls.joinIntoString (","), juce::String (expected));
    }
    calls.clear();
    // mouseDown() is a direct call, so no message loop is needed. A plain press on the name has to
    // open the browser.
    c.presetBox.mouseDown (mouseEvent (c.presetBox, { 10.0f, 10.0f }));
    EXPECT_EQ (calls.joinIntoString (","), "browser");

    // Without hooks nothing happens (and nothing breaks).
    c.headerActions = {};
    // The same buttons again with every hook empty: calling an empty std::function throws, so the
    // handlers have to test the hook first.
    for (const auto& [button, expected] : buttons)
        button->triggerClick();
    runMessageLoop (20);

    // PANIC still works with the hooks cleared, because it goes to the processor's flag. No audio
    // block runs in this test, so the request stays raised and can be read.
    c.panicButton.triggerClick();
    runMessageLoop (20);
    EXPECT_TRUE (f.processor->blockRun.resetRequest.load());
}

// PANIC only raises the request; the audio callback serves it at the start
// of its next block: the request is taken and a held note dies away as if
// released, where without PANIC it keeps sounding.
TEST (EditorPresetRow, PanicIsServedAtTheNextBlockStart)
{
    // Plays one note and returns the peak level near the end of one further second, with or
    // without PANIC. Each call builds its own processor, so the two runs share no voices.
    const auto heldPeakAfter = [] (bool panic) {
        HeaderFixture f (false);
        auto& p = *f.processor;
        // 480 samples at 48000 Hz make a block of 10 ms, from which the times below follow.
        p.prepareToPlay (48000.0, 480);
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // The buffer is cleared after each block, so the note-on is sent once. Left in, it would
        // start the note again in every block and hide the effect of PANIC.
        for (int block = 0; block < 10; ++block, midi.clear())
            p.processBlock (buffer, midi);
        EXPECT_GT (p.voicePool.countSounding(), 0);
        if (panic)
        {
            f.content().panicButton.triggerClick();   // a posted click
            // Waits for the posted click for at most 500 x 10 ms = 5 s and leaves as soon as the
            // flag is up, before any block can take it.
            for (int wait = 0; wait < 500 && ! p.blockRun.resetRequest.load(); ++wait)
                runMessageLoop (10);
            EXPECT_TRUE (p.blockRun.resetRequest.load());
        }
        // Exactly one block separates the request from the check that it is gone. The run without
        // PANIC passes the same check trivially.
        p.processBlock (buffer, midi);
        EXPECT_FALSE (p.blockRun.resetRequest.load());
        float peak = 0.0f;
        for (int block = 0; block < 100; ++block)   // one second, the note still held
        {
            p.processBlock (buffer, midi);
            // Only blocks 90 to 99 count, the last 100 ms, which leaves the released note 900 ms
            // to fade.
            if (block >= 90)
                peak = juce::jmax (peak, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
        }
        p.releaseResources();
        return peak;
    };
    // The run without PANIC is the control: if the patch were silent by itself, the second check
    // would pass for the wrong reason. The limits lie a factor of ten apart.
    EXPECT_GT (heldPeakAfter (false), 1.0e-2f);
    EXPECT_LT (heldPeakAfter (true), 1.0e-3f);
}

TEST (EditorPresetRow, UndoAndRedoStepWholeGesturesAndRefreshAfterwards)
{
    HeaderFixture f (false);
    auto& c = f.content();
    auto& p = *f.processor;
    int refreshed = 0;
    c.headerActions.refreshAfterStateChange = [&] { ++refreshed; };
    auto* a = p.parameters.getParameter ("cutoff");
    auto* b = p.parameters.getParameter ("resonance");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    // getValue() is normalised to 0..1, the same scale as the values set below, so the start can
    // be compared directly after the undo.
    const float a0 = a->getValue(), b0 = b->getValue();

    // One press, then a drag that changes two parameters: one step. The
    // values reach the tree (and the history) only when flushed.
    c.undoGestureListener.mouseDown (mouseEvent (c, { 300.0f, 300.0f }));
    a->setValueNotifyingHost (0.2f);
    b->setValueNotifyingHost (0.7f);
    // The test does not flush the two values itself, so the click has to bring them into the
    // history before stepping back; otherwise there would be nothing to undo.
    c.undoButton.triggerClick();
    runMessageLoop (20);
    EXPECT_FLOAT_EQ (a->getValue(), a0);
    EXPECT_FLOAT_EQ (b->getValue(), b0);
    // One refresh for the whole step, although two parameters went back.
    EXPECT_EQ (refreshed, 1);

    c.redoButton.triggerClick();
    runMessageLoop (20);
    EXPECT_FLOAT_EQ (a->getValue(), 0.2f);
    EXPECT_FLOAT_EQ (b->getValue(), 0.7f);
    EXPECT_EQ (refreshed, 2);

    // A second press (on a label or the background, as on a knob) makes the
    // next change a step of its own.
    c.undoGestureListener.mouseDown (mouseEvent (c, { 30.0f, 30.0f }));
    a->setValueNotifyingHost (0.9f);
    c.undoButton.triggerClick();
    runMessageLoop (20);
    // Back to 0.2 and not to a0: the second press closed the earlier step, which therefore stays
    // applied, as the untouched 0.7 also shows.
    EXPECT_FLOAT_EQ (a->getValue(), 0.2f);
    EXPECT_FLOAT_EQ (b->getValue(), 0.7f);
}

TEST (EditorPresetRow, PresetMenuItemsAndTheirResults)
{
    HeaderFixture f (false);
    auto& c = f.content();
    for (const bool loaded : { false, true })
    {
        // The menu depends on nothing but the flag, so it can be built and read without a window
        // or a loaded preset.
        const auto menu = FenkEditorContent::presetFileMenu (loaded);
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
        ASSERT_EQ (items.size(), 3u);
        EXPECT_EQ (items[0].id, 1);
        EXPECT_EQ (items[0].text, "OPEN IN EXPLORER");
        EXPECT_TRUE (items[0].enabled);
        EXPECT_EQ (items[1].id, 2);
        EXPECT_EQ (items[1].text, "UPDATE PRESET");
        // UPDATE stays in the list without a preset but is disabled, so the IDs and positions are
        // the same in both states.
        EXPECT_EQ (items[1].enabled, loaded);
        EXPECT_EQ (items[2].id, 3);
        EXPECT_EQ (items[2].text, "CANCEL");
    }

    juce::File revealed;
    juce::StringArray dialogs;
    c.headerActions.revealPresetFile = [&] (const juce::File& file) { revealed = file; };
    c.headerActions.showPresetSaveDialog = [&] (bool prefilled) { dialogs.add (prefilled ? "prefilled" : "empty"); };

    // No preset file loaded: the presets folder; UPDATE does nothing.
    c.handlePresetFileMenuResult (1);
    EXPECT_EQ (revealed, c.presetsDir());
    // The handler tests for a loaded preset itself and does not lean on the row having been
    // disabled.
    c.handlePresetFileMenuResult (2);
    EXPECT_TRUE (dialogs.isEmpty());

    const auto file = c.presetsDir().getChildFile ("User").getChildFile ("Lead.xml");
    // Setting the path stands in for loading; the file is never created, and juce::File compares
    // by path.
    c.presetLibrary.loadedPresetPath = file.getFullPathName();
    c.handlePresetFileMenuResult (1);
    EXPECT_EQ (revealed, file);
    c.handlePresetFileMenuResult (2);
    EXPECT_EQ (dialogs.joinIntoString (","), "prefilled");
    // Emptied first, so a call by one of the IDs below would be noticed. 0 is what JUCE reports
    // for a menu closed without a choice, 3 is CANCEL and 99 belongs to no row.
    revealed = juce::File();
    for (const int other : { 0, 3, 99 })
        c.handlePresetFileMenuResult (other);
    EXPECT_EQ (revealed, juce::File());
    EXPECT_EQ (dialogs.size(), 1);

    // A right press goes to the menu, never to the list.
    int rightClicks = 0;
    c.presetBox.onRightClick = [&] { ++rightClicks; };
    c.presetBox.mouseDown (mouseEvent (c.presetBox, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rightClicks, 1);
    c.presetBox.onRightClick = nullptr;
    // Without a handler a right press must still not fall through to the combo box, which would
    // open its own list.
    c.presetBox.mouseDown (mouseEvent (c.presetBox, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (c.presetBox.isPopupActive());
}

TEST (EditorPresetRow, TheBoxListsTheLibraryAndShowsTheLoadedName)
{
    // HeaderFixture would create the editor in its constructor, but here the files have to be on
    // disk first, so the processor and the editor are made in two steps.
    EditorFixture f;
    auto& p = f.makeProcessor();
    // Two presets on disk before the editor opens.
    {
        // A temporary content, used to learn the presets folder. The block ends its life before
        // the real editor reads that folder.
        FenkEditorContent probe (p);
        const auto user = probe.presetsDir().getChildFile ("User");
        user.createDirectory();
        // Taken from the processor's own state, so both files hold something it can load.
        juce::XmlElement xml (*p.parameters.copyState().createXml());
        for (const auto* name : { "Alpha", "Beta" })
            ASSERT_TRUE (xml.writeTo (user.getChildFile (juce::String (name) + ".xml")));
    }
    f.makeEditor();
    auto& c = f.content();
    ASSERT_EQ ((int) c.presetLibrary.presetEntries.size(), 2);
    EXPECT_EQ (c.presetBox.getNumItems(), 2);
    EXPECT_EQ (c.presetBox.getShownName(), "PRESET");
    EXPECT_EQ (c.presetBox.getSelectedId(), 0);

    // Item IDs start at 1, so ID 2 is presetEntries[1]. The synchronous notification runs the load
    // before the call returns.
    c.presetBox.setSelectedId (2, juce::sendNotificationSync);
    const auto& loaded = c.presetLibrary.presetEntries[1];
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, loaded.file.getFullPathName());
    EXPECT_EQ (c.presetBox.getShownName(), loaded.file.getFileNameWithoutExtension());
    // The selection falls back to none after the load, and the name is shown separately. JUCE
    // reports only a changed ID, so this lets the same preset be picked again.
    EXPECT_EQ (c.presetBox.getSelectedId(), 0);
    EXPECT_EQ (f.processor->undoManager.getUndoDescription(), "Load Preset: " + loaded.file.getFileNameWithoutExtension());

    // IDs outside 1..entries load nothing and leave the history alone.
    const int steps = f.processor->undoManager.getUndoDescriptions().size();
    // 3 is the first ID past the two entries and -1 lies below the range; an index taken from
    // either without a check would leave the vector.
    for (const int id : { 3, 99, -1 })
    {
        c.presetBox.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (c.presetLibrary.loadedPresetPath, loaded.file.getFullPathName()) << id;
    }
    EXPECT_EQ (f.processor->undoManager.getUndoDescriptions().size(), steps);

    // The modified dot follows the processor's flag while a file is loaded.
    f.processor->presetEdit.presetDirty.store (true);
    c.refreshHeader();
    EXPECT_TRUE (c.presetBox.showModifiedDot);
    // The processor's flag is still set here, so the dot can only vanish because no file is
    // loaded.
    c.presetLibrary.loadedPresetPath.clear();
    c.refreshHeader();
    EXPECT_FALSE (c.presetBox.showModifiedDot);
}

TEST (EditorPresetRow, RefineShowsOnlyWithARefinableImport)
{
    HeaderFixture f (false);
    auto& c = f.content();
    EXPECT_FALSE (c.refineButton.isVisible());
    EXPECT_FALSE (c.refineButton.isEnabled());
    f.processor->wavetable.importedCyclesValid = true;
    // Setting the flag does not touch the button; it is shown or hidden by this refresh, which is
    // needed after each change.
    c.refreshHeader();
    EXPECT_TRUE (c.refineButton.isVisible());
    EXPECT_TRUE (c.refineButton.isEnabled());
    f.processor->wavetable.importedCyclesValid = false;
    c.refreshHeader();
    EXPECT_FALSE (c.refineButton.isVisible());

    // A new editor over a refinable import shows it from the start.
    f.processor->wavetable.importedCyclesValid = true;
    // The processor is kept and only the editor is made anew. The reference c belongs to the old
    // content, so the check asks the fixture again.
    f.makeEditor();
    EXPECT_TRUE (f.content().refineButton.isVisible());
}

TEST (EditorPresetRow, HeaderButtonColoursAndTheHelpToggle)
{
    HeaderFixture f (false);
    auto& c = f.content();
    // The casts give the list one element type; the buttons are of different classes and the
    // compiler could not deduce a common one.
    for (juce::Button* b : { (juce::Button*) &c.saveButton, (juce::Button*) &c.undoButton, (juce::Button*) &c.helpButton,
                             (juce::Button*) &c.settingsButton, (juce::Button*) &c.favoriteButton })
    {
        EXPECT_EQ (b->findColour (juce::TextButton::buttonColourId), fenkpalette::background);
        EXPECT_EQ (b->findColour (juce::TextButton::textColourOffId), fenkpalette::dimText);
    }
    // PANIC has the one text colour checked here that departs from the shared dim text: opaque
    // red.
    EXPECT_EQ (c.panicButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xFFFF0000));
    EXPECT_EQ (c.helpButton.findColour (juce::TextButton::buttonOnColourId), fenkpalette::accentB.withAlpha (0.85f));
    EXPECT_EQ ((int) c.helpButton.getProperties()["glyphFontHeight"], 15);
    EXPECT_EQ (c.settingsButton.getProperties()["winSkin"].toString(), "square");
    EXPECT_EQ (c.presetBox.findColour (juce::ComboBox::textColourId), fenkpalette::text);

    EXPECT_FALSE (c.helpButton.getToggleState());
    EXPECT_FALSE (c.hoverHelp.helpEnabled);
    // Clicked twice, so both directions are covered and the help state is shown to follow the
    // toggle.
    c.helpButton.triggerClick();
    runMessageLoop (20);
    EXPECT_TRUE (c.hoverHelp.helpEnabled);
    c.helpButton.triggerClick();
    runMessageLoop (20);
    EXPECT_FALSE (c.hoverHelp.helpEnabled);
}

TEST (EditorPresetRow, RenderScaleButtonCyclesAndStores)
{
    HeaderFixture f (false);
    auto& c = f.content();
    // The first click at FULL turns the direction: FULL, 1/2, 1/4, 1/2.
    const std::pair<float, const char*> steps[] = { { 1.0f, "FULL" }, { 0.5f, "1/2" }, { 0.25f, "1/4" }, { 0.5f, "1/2" } };
    for (const auto& [scale, text] : steps)
    {
        // Each pass depends on the one before: the button keeps its direction and turns round at
        // both ends of the scale.
        c.renderScaleButton.triggerClick();
        runMessageLoop (20);
        EXPECT_EQ (c.waveDisplay.displayRenderScale, scale);
        EXPECT_EQ (c.renderScaleButton.getButtonText(), juce::String (text));
        // 1, 0.5 and 0.25 are exact in float and double, so the stored value can be compared
        // without a tolerance.
        EXPECT_DOUBLE_EQ ((double) f.processor->parameters.state.getProperty ("displayRenderScale"), (double) scale);
    }
    // The scale is kept in the same state tree as the parameters, but changing it must not leave a
    // step that UNDO would take back.
    EXPECT_FALSE (f.processor->undoManager.canUndo());
}

TEST (EditorPresetRow, ScrollSettingSwitchesTheNameBoxAtOnce)
{
    HeaderFixture f (false);
    auto& c = f.content();
    EXPECT_TRUE (c.presetBox.scrollEnabled);
    c.presetBox.setShownName ("A PRESET NAME FAR TOO LONG FOR THE LITTLE BOX");
    // The timer needs two things, scrolling switched on and a name wider than the box, hence the
    // long text above.
    EXPECT_TRUE (c.presetBox.isScrollTimerRunning());
    // Result 7 flips the setting. It needs no devices, so an empty list is passed.
    c.handleSettingsMenuResult (7, {});
    EXPECT_FALSE (c.settingsFlags.scrollPresetNames);
    // The fallback is the opposite of the expected value here and in the later check for 1, so a
    // setting that was never stored fails.
    EXPECT_EQ (f.processor->userSettings.getInt ("scrollPresetNames", 1), 0);
    EXPECT_FALSE (c.presetBox.isScrollTimerRunning());
    EXPECT_EQ (c.presetBox.scrollOverflow, 0.0f);
    c.handleSettingsMenuResult (7, {});
    EXPECT_TRUE (c.presetBox.isScrollTimerRunning());
    EXPECT_EQ (f.processor->userSettings.getInt ("scrollPresetNames", 0), 1);

    // A new editor reads the stored flag.
    c.handleSettingsMenuResult (7, {});
    // The setting was switched off just before, so the new editor starting with scrolling off
    // shows that it read the stored value and not the default.
    f.makeEditor();
    EXPECT_FALSE (f.content().presetBox.scrollEnabled);
}

TEST (EditorPresetRow, MenusAnsweringAfterTheEditorClosedDoNothing)
{
    // The menus below open real windows, which the test then waits for.
    FENK_REQUIRE_WINDOW_MANAGER();
    for (const bool settingsMenu : { true, false })
    {
        HeaderFixture f (true);
        auto& c = f.content();
        c.listMidiInputs = [] { return juce::Array<juce::MidiDeviceInfo> { device ("Clock A", "id-a") }; };
        if (settingsMenu)
            c.showSettingsMenu();
        else
            c.showPresetFileMenu();
        // The menu has to be on screen before the editor goes, or the dismissal below would find
        // nothing to close.
        ASSERT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() != nullptr; }))
            << (settingsMenu ? "settings" : "preset file") << " menu";
        f.editor.reset();   // the menu's reply comes after its content is gone
        // Closing the menu sends its reply through the message loop, so the pumping that follows
        // gives it time to arrive. From the reset above on, c refers to a destroyed content and
        // must not be used.
        juce::PopupMenu::dismissAllActiveMenus();
        fenkuitest::pumpFor (50);
        // The processor outlives the editor, so its settings can still be read: the late reply
        // must not have flipped anything.
        EXPECT_EQ (f.processor->userSettings.getInt ("scrollPresetNames", 1), 1);
    }
}
