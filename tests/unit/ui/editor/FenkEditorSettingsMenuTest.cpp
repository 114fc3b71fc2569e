// The gear's settings menu: its items, the result handler of every switch,
// the process-wide values it changes, the MIDI-learn list and its CLEAR ALL
// question, and the BORDER COLOR row (alone and inside the real menu).

#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "processor/FenkProcessWide.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/editor/FenkUiBorderMenuRow.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "unit/ui/FenkRealWindowSupport.h"


using namespace fenkeditortest;
namespace ids = fenksettingsmenu;

namespace
{
// Builds a live editor for one test. The fixture adds no members of its own, so its destructor
// body runs while the processor and editor held by the base still exist, and alerts a test leaves
// open go before the things they belong to.
struct SettingsFixture : EditorFixture
{
    explicit SettingsFixture (bool standalone = false)
    {
        // JUCE reads this setting when an AudioProcessor is constructed, so it has to be in place
        // before makeEditor runs.
        if (standalone)
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        makeEditor();
        // Put back straight away, because the setting would otherwise also apply to processors
        // that later tests construct.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }
    ~SettingsFixture()
    {
        // The loop walks a copy of the list, so an alert that leaves openAlerts() while it is
        // being deleted cannot invalidate the iteration.
        for (auto* a : std::vector<FenkDialogs::Alert*> (FenkDialogs::openAlerts()))
            delete a;
    }
};

// A plain copy of the item properties the tests compare. It stays usable after the menu it was
// read from is gone.
struct Row
{
    int id;
    juce::String text;
    bool enabled, ticked, submenu, custom;
};
std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    // Not recursive: a submenu counts as one row here, and its own items are read through
    // submenuRows.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        // Separators carry no text, so they get a visible marker. An unexpected one then shows up
        // as a mismatch in a comparison of texts.
        rows.push_back ({ i.itemID, i.isSeparator ? juce::String ("---") : i.text, i.isEnabled, i.isTicked,
                          i.subMenu != nullptr, i.customComponent != nullptr });
    }
    return rows;
}
// The pointer refers to an item inside the menu, so the caller must keep that menu alive while
// using it. That is why the tests hold the built menu in a local variable.
const juce::PopupMenu::Item* itemNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}
std::vector<Row> submenuRows (const juce::PopupMenu& menu, const juce::String& title)
{
    const auto* item = itemNamed (menu, title);
    // A missing title and an item without a submenu both give an empty list, which the callers'
    // size assertions then report.
    return item != nullptr && item->subMenu != nullptr ? rowsOf (*item->subMenu) : std::vector<Row> {};
}
// Builds a fresh menu and drops the device and mapping lists that are filled along with it. Tests
// that need to resolve mapping ids call buildSettingsMenu themselves and keep the list.
juce::PopupMenu menuOf (FenkEditorContent& c)
{
    juce::Array<juce::MidiDeviceInfo> devices;
    std::vector<FenkMidiMapping> mappings;
    return c.buildSettingsMenu (devices, mappings);
}
// Reads the tick from a newly built menu on every call, so it reflects the state after the last
// handled result and not that of an earlier menu.
bool tickOf (FenkEditorContent& c, int id)
{
    const auto menu = menuOf (c);
    // Recursive, because the skin ids (20, 21) and polyphony ids (30 to 33) sit in submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id)
            return it.getItem().isTicked;
    // Without this failure a vanished item would pass for an unticked one wherever a test expects
    // false.
    ADD_FAILURE() << "no item " << id;
    return false;
}

// Depth-first search that tests a component before its children and returns the first match, or
// null. The predicate is called once per visited component, so it must not depend on being called
// only once.
template <typename Fn>
juce::Component* findChild (juce::Component& root, Fn&& wanted)
{
    if (wanted (root))
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findChild (*child, wanted))
            return found;
    return nullptr;
}

} // namespace

//==============================================================================
// Items

TEST (EditorSettingsMenu, ItemsInOrderWithoutSeparators)
{
    // Both wrapper types are built because the standalone menu has one row more than the plug-in
    // menu.
    for (const bool standalone : { false, true })
    {
        SettingsFixture f (standalone);
        const auto built = menuOf (f.content());
        const auto rows = rowsOf (built);
        std::vector<juce::String> texts;
        for (const auto& r : rows)
        {
            texts.push_back (r.text);
            EXPECT_TRUE (r.enabled) << r.text;
        }
        std::vector<juce::String> expected { "PAUSE ANIMATIONS ON KNOB TURN / SCROLL", "ALWAYS SHOW BODY", "HIGH CONTRAST",
                                             "ZEBRA", "HIDE PLAYHEAD TRAILS", "MPE INPUT", "SCROLL LONG PRESET NAMES",
                                             "KEYBOARD SHORTCUTS", "SKIN", "POLYPHONY", "ECO MODE" };
        // The extra row comes after ECO MODE, so the row indices 0 to 10 used below mean the same
        // in both variants.
        if (standalone)
            expected.push_back ("SYNC SOURCE");
        for (const char* t : { "MIDI LEARN", "TUNING", "UPDATES", "BORDER COLOR" })
            expected.push_back (t);
        EXPECT_EQ (texts, expected) << standalone;

        // Ids do not follow the row order: ZEBRA is the fourth row but has id 10, while the fifth
        // row has id 4. The handler works by id, so both the order and the numbers are pinned.
        const std::vector<int> switchIds { 1, 2, 3, 10, 4, 5, 7, 9 };
        for (size_t i = 0; i < switchIds.size(); ++i)
            EXPECT_EQ (rows[i].id, switchIds[i]) << rows[i].text;
        // Rows 8 and 9 are the SKIN and POLYPHONY submenus, which puts ECO MODE at index 10.
        EXPECT_EQ (rows[10].id, ids::ecoMode);
        EXPECT_EQ (rows.back().id, ids::borderColor);
        EXPECT_TRUE (rows.back().custom);

        const auto skins = submenuRows (built, "SKIN");
        ASSERT_EQ (skins.size(), 2u);
        EXPECT_EQ (skins[0].id, 20);
        EXPECT_EQ (skins[0].text, "DEFAULT");
        EXPECT_EQ (skins[1].id, 21);
        EXPECT_EQ (skins[1].text, "CARAPACE");
        const auto poly = submenuRows (built, "POLYPHONY");
        ASSERT_EQ (poly.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (poly[(size_t) i].id, 30 + i);
            // The voice counts double from 32: id 30 is 32, 31 is 64, 32 is 128 and 33 is 256.
            EXPECT_EQ (poly[(size_t) i].text, juce::String (32 << i));
        }
    }
}

// Each switch is checked in three places that must agree: the live flag, the stored setting and
// the tick of a rebuilt menu.
TEST (EditorSettingsMenu, SwitchesToggleTheirFlagAndStoreIt)
{
    SettingsFixture f;
    auto& c = f.content();
    auto& settings = f.processor->userSettings;
    struct Case
    {
        int id;
        const char* key;
        // A pointer to member lets one loop read a different flag for each case.
        bool FenkEditorSettingsFlags::*flag;
        bool byDefault;
    };
    const Case cases[] = {
        { ids::pauseAnimations, "pauseAnimOnDrag", &FenkEditorSettingsFlags::pauseAnimOnDrag, false },
        { ids::highContrast, "highContrast", &FenkEditorSettingsFlags::highContrast, false },
        { ids::zebra, "zebra", &FenkEditorSettingsFlags::zebra, false },
        { ids::hidePlayheadTrails, "hidePlayheadTrails", &FenkEditorSettingsFlags::hidePlayheadTrails, false },
        { ids::scrollPresetNames, "scrollPresetNames", &FenkEditorSettingsFlags::scrollPresetNames, true },
        { ids::keyboardShortcuts, "keyShortcuts", &FenkEditorSettingsFlags::keyShortcuts, true },
    };
    for (const auto& k : cases)
    {
        EXPECT_EQ (c.settingsFlags.*k.flag, k.byDefault) << k.key;
        EXPECT_EQ (tickOf (c, k.id), k.byDefault) << k.key;
        // The first call moves the switch away from its default and the second brings it back, so
        // every case leaves its flag as it found it.
        c.handleSettingsMenuResult (k.id, {});
        EXPECT_EQ (c.settingsFlags.*k.flag, ! k.byDefault) << k.key;
        // The fallback of -1 tells a key that was never written from a stored 0. For
        // scrollPresetNames, which starts on, the first toggle must store 0 and the second 1.
        EXPECT_EQ (settings.getInt (k.key, -1), k.byDefault ? 0 : 1) << k.key;
        EXPECT_EQ (tickOf (c, k.id), ! k.byDefault) << k.key;
        c.handleSettingsMenuResult (k.id, {});
        EXPECT_EQ (c.settingsFlags.*k.flag, k.byDefault) << k.key;
        EXPECT_EQ (settings.getInt (k.key, -1), k.byDefault ? 1 : 0) << k.key;
    }

    // HIGH CONTRAST switches the process palette with it.
    c.handleSettingsMenuResult (ids::highContrast, {});
    // The loop above left high contrast off, so the first call turns it on. The second call
    // matters beyond this test, since the palette flag is shared by the whole process.
    EXPECT_TRUE (fenkpalette::highContrast);
    c.handleSettingsMenuResult (ids::highContrast, {});
    EXPECT_FALSE (fenkpalette::highContrast);

    // MPE INPUT lives in the processor (the audio thread reads it).
    EXPECT_FALSE (f.processor->environment.mpeInput.load());
    c.handleSettingsMenuResult (ids::mpeInput, {});
    EXPECT_TRUE (f.processor->environment.mpeInput.load());
    EXPECT_EQ (settings.getInt ("mpeInput", 0), 1);
    EXPECT_TRUE (tickOf (c, ids::mpeInput));

    // Dismissed and unknown ids change nothing.
    const auto before = settings.getProperties()->getAllProperties().getDescription();
    // 0 is what a dismissed popup menu returns. 22 and 34 lie just past the skin and polyphony
    // ranges, and 297 lies just below CLEAR ALL at 298.
    for (int id : { 0, 6, 11, 22, 34, 41, 297, 1099, 1104, 5000 })
        c.handleSettingsMenuResult (id, {});
    // Comparing the description of the whole property set catches an added, removed or changed key
    // without naming any key.
    EXPECT_EQ (settings.getProperties()->getAllProperties().getDescription(), before);
}

TEST (EditorSettingsMenu, AlwaysShowBodyIsAProjectOptionWithoutUndo)
{
    SettingsFixture f;
    auto& c = f.content();
    const int heightBefore = c.getHeight();
    // The body row has to start hidden, or switching it on could not make the content taller.
    ASSERT_FALSE (c.sectionView.bodyRowShown);
    c.handleSettingsMenuResult (ids::alwaysShowBody, {});
    EXPECT_TRUE (c.settingsFlags.showBodyAlways);
    // The value is written twice: into the parameter state, which makes it part of the project,
    // and into the user settings.
    EXPECT_TRUE ((bool) f.processor->parameters.state.getProperty ("showBodyAlways"));
    EXPECT_EQ (f.processor->userSettings.getInt ("showBodyAlways", 0), 1);
    EXPECT_TRUE (c.sectionView.bodyRowShown && c.sectionView.hbRowShown);
    EXPECT_GT (c.getHeight(), heightBefore);
    EXPECT_EQ (c.getHeight(), c.computeContentHeight());
    // The change goes into the state tree without the undo manager, so a view option never becomes
    // an undo step.
    EXPECT_FALSE (f.processor->undoManager.canUndo());
    c.handleSettingsMenuResult (ids::alwaysShowBody, {});
    EXPECT_EQ (c.getHeight(), heightBefore);
}

// Two editors with separate processors live side by side. Results are handled only by the first,
// so whatever changes in the second must have come through the process-wide values.
TEST (EditorSettingsMenu, SkinAndZebraReachOtherEditorsOnTheirNextTick)
{
    SettingsFixture a;
    SettingsFixture b;
    auto& ca = a.content();
    auto& cb = b.content();
    ASSERT_EQ (cb.skinState.skinIndex, 0);
    ASSERT_FALSE (cb.settingsFlags.zebra);

    ca.handleSettingsMenuResult (ids::skinDefault + 1, {});
    ca.handleSettingsMenuResult (ids::zebra, {});
    EXPECT_EQ (ca.skinState.skinIndex, 1);
    EXPECT_EQ (a.processor->userSettings.getInt ("skin", 0), 1);
    // The shared values change within the handler call itself; only the adoption by the other
    // editor takes until its tick.
    EXPECT_EQ (fenkcarapace::selectedSkin.load(), 1);
    EXPECT_EQ (fenkZebraShading.load(), 1);
    EXPECT_TRUE (tickOf (ca, 21));
    EXPECT_FALSE (tickOf (ca, 20));

    // The other editor follows on its 30 Hz tick.
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return cb.skinState.skinIndex == 1 && cb.settingsFlags.zebra; }, 10000));

    // Switching back checks the opposite direction and also leaves the process-wide skin and zebra
    // values at their defaults.
    ca.handleSettingsMenuResult (ids::skinDefault, {});
    ca.handleSettingsMenuResult (ids::zebra, {});
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return cb.skinState.skinIndex == 0 && ! cb.settingsFlags.zebra; }, 10000));
    // The fallback is 1, so a missing key would fail here instead of passing for a stored 0.
    EXPECT_EQ (a.processor->userSettings.getInt ("zebra", 1), 0);
}

TEST (EditorSettingsMenu, PolyphonyChangesTheProcessValueAndGrowsThisPool)
{
    SettingsFixture f;
    auto& c = f.content();
    EXPECT_EQ (fenkprocess::processPolyphony(), 64);
    EXPECT_TRUE (tickOf (c, 31));
    // Starting from 64, this order selects 256, 32, 128 and 64. Each step differs from the value
    // before it, so a handler that did nothing would fail on every step.
    for (int id : { 33, 30, 32, 31 })
    {
        const int value = ids::polyphonyForId (id);
        c.handleSettingsMenuResult (id, {});
        EXPECT_EQ (fenkprocess::processPolyphony(), value);
        EXPECT_EQ (f.processor->userSettings.getInt ("polyphony", 0), value);
        // At least, not exactly: after id 33 the pool already holds the voices for 256, and it
        // keeps them when 32 is selected next.
        EXPECT_GE (f.processor->voicePool.count(), FenkVoicePool::voicesForPolyphony (value)) << value;
        // The four choices act as a radio group, so exactly the selected id may be ticked.
        for (int other = 30; other <= 33; ++other)
            EXPECT_EQ (tickOf (c, other), other == id) << id << " " << other;
    }
    // The pool never shrinks while the instance lives.
    c.handleSettingsMenuResult (33, {});
    const int grown = f.processor->voicePool.count();
    c.handleSettingsMenuResult (30, {});
    EXPECT_EQ (f.processor->voicePool.count(), grown);
}

TEST (EditorSettingsMenu, EcoModeUnderTheEnvironmentKeepsItsTickButStoresThePreference)
{
    // The null entry covers the case where the variable is not set.
    for (const char* env : { "0", "1", (const char*) nullptr })
    {
        // Declared before the fixture, so the variable is in place when the processor is built and
        // its scope ends only after the fixture is destroyed.
        ScopedEnv scoped ("FENK_ECO", env);
        SettingsFixture f;
        auto& c = f.content();
        auto& settings = f.processor->userSettings;
        // Without the variable ECO MODE starts on; with it, only "1" means on.
        const bool live = env == nullptr ? true : juce::String (env) == "1";
        EXPECT_EQ (f.processor->environment.ecoMode.load(), live);
        EXPECT_EQ (tickOf (c, ids::ecoMode), live);
        c.handleSettingsMenuResult (ids::ecoMode, {});
        if (env != nullptr)
        {
            EXPECT_EQ (f.processor->environment.ecoMode.load(), live) << env;   // FENK_ECO holds the live value
            EXPECT_EQ (tickOf (c, ids::ecoMode), live) << env;
        }
        else
        {
            EXPECT_FALSE (f.processor->environment.ecoMode.load());
        }
        // The stored preference is the opposite of the value that was live before the click. With
        // FENK_ECO at "0" the click stores 1 although the mode stays off; with "1" it stores 0
        // although it stays on.
        EXPECT_EQ (settings.getInt ("ecoMode", -1), live ? 0 : 1) << (env != nullptr ? env : "unset");
    }
}

//==============================================================================
// MIDI LEARN

TEST (EditorSettingsMenu, MidiLearnListsKnownMappingsInCcOrder)
{
    SettingsFixture f;
    auto& c = f.content();
    auto& p = *f.processor;
    {
        const auto built = menuOf (c);
        const auto rows = submenuRows (built, "MIDI LEARN");
        // An empty map still gives one row, a disabled placeholder, so the submenu is never blank.
        ASSERT_EQ (rows.size(), 1u);
        EXPECT_EQ (rows[0].id, 299);
        EXPECT_EQ (rows[0].text, "NO MIDI MAPPINGS");
        EXPECT_FALSE (rows[0].enabled);
    }

    // Assigned as 74, 3, 20 so that the expected order 3, 74 can only come from sorting by CC.
    ASSERT_TRUE (p.midiLearn.midiLearnMap.assign (74, "cutoff"));
    ASSERT_TRUE (p.midiLearn.midiLearnMap.assign (3, "mod3_padx"));
    ASSERT_TRUE (p.midiLearn.midiLearnMap.assign (20, "ghost_param"));   // names nothing in this build
    p.saveMidiLearnMap();

    juce::Array<juce::MidiDeviceInfo> devices;
    std::vector<FenkMidiMapping> mappings;
    // The call fills the mappings list together with the menu, and an item's id is 300 plus its
    // index in that list. The handler therefore needs this same list to resolve a click.
    const auto menu = c.buildSettingsMenu (devices, mappings);
    // Three CCs are assigned but only two are listed, because a mapping to an unknown parameter is
    // left out.
    ASSERT_EQ (mappings.size(), 2u);
    EXPECT_EQ (mappings[0].cc, 3);
    EXPECT_EQ (mappings[1].parameterId, "cutoff");
    const auto rows = submenuRows (menu, "MIDI LEARN");
    std::vector<juce::String> texts;
    for (const auto& r : rows)
        texts.push_back (r.text);
    const std::vector<juce::String> expected { "CLICK A MAPPING TO FORGET IT",
                                               c.midiParamLabel ("mod3_padx") + "  CC 3",
                                               c.midiParamLabel ("cutoff") + "  CC 74", "---", "CLEAR ALL MIDI LEARN" };
    EXPECT_EQ (texts, expected);
    // Row 0 is the hint line, so row 1 belongs to mappings[0] with id 300 and row 2 to mappings[1]
    // with id 301.
    EXPECT_EQ (rows[1].id, 300);
    EXPECT_EQ (rows[2].id, 301);
    EXPECT_EQ (rows[4].id, 298);
    EXPECT_FALSE (rows[1].ticked);

    // A mapping is forgotten by its copied ID: a CC learned anew in the
    // meantime stays, and a list position past the copy does nothing.
    p.midiLearn.midiLearnMap.assign (3, "resonance");
    // Id 300 stands for the copied entry mod3_padx on CC 3. That CC now controls resonance, so the
    // entry no longer matches and nothing is removed.
    c.handleSettingsMenuResult (300, {}, mappings);
    EXPECT_EQ (p.midiLearn.midiLearnMap.paramOf (3), "resonance");
    // Id 302 means index 2, one past the two copied entries.
    c.handleSettingsMenuResult (302, {}, mappings);
    EXPECT_EQ (p.midiLearn.midiLearnMap.paramOf (74), "cutoff");
    c.handleSettingsMenuResult (301, {}, mappings);
    EXPECT_EQ (p.midiLearn.midiLearnMap.paramOf (74), "");
    // Forgetting a mapping also rewrites the stored map, not just the one in memory.
    EXPECT_FALSE (p.userSettings.getString ("midiLearnMap").contains ("cutoff"));
    // Forgetting one mapping leaves the unlisted one alone; only CLEAR ALL removes it.
    EXPECT_EQ (p.midiLearn.midiLearnMap.paramOf (20), "ghost_param");
}

TEST (EditorSettingsMenu, ClearAllAsksFirstAndReturnAnswersNo)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    SettingsFixture f;
    // The test relies on real keyboard focus, which needs the editor in a desktop window.
    addEditorToDesktop (*f.editor);
    auto& c = f.content();
    auto& p = *f.processor;
    p.midiLearn.midiLearnMap.assign (7, "cutoff");
    p.midiLearn.midiLearnMap.assign (8, "resonance");
    p.midiLearn.midiLearnMap.assign (9, "ghost_param");
    p.saveMidiLearnMap();
    // The unknown parameter is not collected, which is why the question below speaks of 2 mappings
    // while the map holds 3.
    const auto mappings = c.collectMidiMappings();
    ASSERT_EQ (mappings.size(), 2u);

    // Sends the CLEAR ALL result and returns the newest open alert, or null if none appeared. The
    // handler returns while the question is still open, so the answer can be given afterwards.
    auto openAlert = [&] () -> FenkDialogs::Alert* {
        c.handleSettingsMenuResult (ids::clearAllMidiLearn, {}, mappings);
        return FenkDialogs::openAlerts().empty() ? nullptr : FenkDialogs::openAlerts().back();
    };
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "CLEAR ALL MIDI LEARN");
    EXPECT_EQ (alert->getMessageText(), "Forget all 2 MIDI mappings? This applies to every Fenk instance and preset.");
    auto* no = dynamic_cast<juce::Button*> (findChild (*alert, [] (juce::Component& x) {
        auto* b = dynamic_cast<juce::Button*> (&x);
        return b != nullptr && b->getButtonText() == "NO";
    }));
    ASSERT_NE (no, nullptr);
    // The window manager focuses the alert's window in its own time.
    EXPECT_TRUE (fenkuitest::pumpUntil ([no] { return no->hasKeyboardFocus (false); }));
    // Return answers NO: nothing is forgotten.
    static_cast<juce::Component&> (*alert).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The alert closes through the message loop. It must be gone before the next question is
    // opened, so that the two cannot be confused.
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return FenkDialogs::openAlerts().empty(); }));
    EXPECT_EQ (p.midiLearn.midiLearnMap.paramOf (7), "cutoff");

    // YES forgets every mapping (the unknown one too) and cancels an arm.
    c.armMidiLearn ("drive", nullptr, false);
    alert = openAlert();
    ASSERT_NE (alert, nullptr);
    auto* yes = dynamic_cast<juce::Button*> (findChild (*alert, [] (juce::Component& x) {
        auto* b = dynamic_cast<juce::Button*> (&x);
        return b != nullptr && b->getButtonText() == "YES";
    }));
    ASSERT_NE (yes, nullptr);
    // triggerClick only posts the click, so its effect has to be waited for by running the message
    // loop.
    yes->triggerClick();
    // CC 9 holds the mapping that the collected list lacks. Its removal shows that the whole map
    // is cleared and not just the listed entries.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return p.midiLearn.midiLearnMap.paramOf (9).isEmpty(); }));
    EXPECT_EQ (p.midiLearn.midiLearnMap.paramOf (7), "");
    // The key is removed altogether, not stored as an empty map.
    EXPECT_FALSE (p.userSettings.containsKey ("midiLearnMap"));
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
}

//==============================================================================
// BORDER COLOR

TEST (EditorBorderRow, SwatchesGeometryAndClicks)
{
    const juce::uint32 expected[] = { 0xFFFF905F, 0xFFFFD23A, 0xFF2AD7FF, 0xFF4F9BFF, 0xFFFF69D1, 0xFFFF5C82 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (FenkUiBorderMenuRow::swatchColour (i).getARGB(), expected[i]) << i;
    // Index -1 stands for "no border" and yields a fully transparent colour.
    EXPECT_EQ (FenkUiBorderMenuRow::swatchColour (-1).getAlpha(), 0);

    std::vector<int> picks;
    FenkUiBorderMenuRow row (2, [&] (int k) { picks.push_back (k); });
    juce::LookAndFeel_V4 lf;
    row.setLookAndFeel (&lf);
    int w = 0, h = 0;
    row.getIdealSize (w, h);
    // The caption is measured with the popup font, capped at 20 / 1.3 (about 15.4) in height, and
    // rounded up so that the text is not cut.
    const int labelWidth = (int) std::ceil (lf.getPopupMenuFont().withHeight (juce::jmin (lf.getPopupMenuFont().getHeight(), 20.0f / 1.3f))
                                                .getStringWidthFloat ("BORDER COLOR"));
    EXPECT_EQ (w, labelWidth + 201);
    EXPECT_EQ (h, 22);
    row.setSize (w, h);
    EXPECT_EQ (row.getTooltip(), "BORDER COLOR - outlines this Fenk instance and its windows in a color, to tell instances "
                                 "apart. Saved with the project, not with presets.");

    const auto g = row.geometry();
    // The width is at least 201, so w / 20 is 10 or more and the minimum is 5. 20 / 1.3 rounds to
    // 15, which makes the base 20.
    EXPECT_EQ (g.base, juce::jmin (5, w / 20) + juce::roundToInt (20 / 1.3f));
    for (int k = 0; k < 7; ++k)
    {
        const auto hit = g.cellHit (k, h);
        // With a base of 20, cell 0 starts 35 px after the label width and cell 6 starts 6 * 22 =
        // 132 px further on, at 167.
        EXPECT_EQ (hit.getX(), g.labelWidth + g.base + 15 + 22 * k);
        EXPECT_EQ (row.cellAt (hit.getTopLeft()), k);
        // getBottomRight lies just outside the rectangle, so one pixel is taken off each way to
        // test the last point inside the cell.
        EXPECT_EQ (row.cellAt (hit.getBottomRight() - juce::Point<int> (1, 1)), k);
    }
    // Hover follows the cell; leaving clears it.
    row.mouseMove (mouseEvent (row, g.cellHit (4, h).getCentre().toFloat()));
    EXPECT_EQ (row.getHoveredCell(), 4);
    row.mouseExit (mouseEvent (row, { 0.0f, 0.0f }));
    EXPECT_EQ (row.getHoveredCell(), -1);

    // A release on the caption or past the last cell picks nothing.
    row.mouseUp (mouseEvent (row, g.label.getCentre().toFloat()));
    row.mouseUp (mouseEvent (row, { (float) g.cellHit (6, h).getRight() + 1.0f, 11.0f }));
    EXPECT_TRUE (picks.empty());
    // A release that picks nothing also leaves the index given to the constructor in place.
    EXPECT_EQ (row.getSelectedIndex(), 2);
    // Cell 0 is "no border", cell k colour k - 1.
    row.mouseUp (mouseEvent (row, g.cellHit (0, h).getCentre().toFloat()));
    row.mouseUp (mouseEvent (row, g.cellHit (6, h).getCentre().toFloat()));
    // The callback receives the colour index, not the cell number: cell 0 reports -1 and cell 6
    // reports 5.
    EXPECT_EQ (picks, (std::vector<int> { -1, 5 }));
    EXPECT_EQ (row.getSelectedIndex(), 5);
    // The look-and-feel was declared after the row and is destroyed first, so the row has to let
    // go of it here.
    row.setLookAndFeel (nullptr);
}

TEST (EditorBorderRow, PaintsTheSwatchesAndRingsTheSelectedOne)
{
    FenkUiBorderMenuRow row (1, [] (int) {});
    juce::LookAndFeel_V4 lf;
    row.setLookAndFeel (&lf);
    int w = 0, h = 0;
    row.getIdealSize (w, h);
    row.setSize (w, h);
    // At scale 1 one image pixel equals one component unit, so positions from geometry() can be
    // used directly as pixel coordinates.
    const auto image = row.createComponentSnapshot (row.getLocalBounds(), false, 1.0f);
    const auto g = row.geometry();
    // Starts at 1 because cell 0 is the "no border" choice and has no swatch colour to compare.
    for (int k = 1; k < 7; ++k)
    {
        // The centre of the dot is away from its smoothed edge, so the colour can be compared
        // exactly.
        const auto centre = g.dot (k, h, false).getCentre().toInt();
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getARGB(), FenkUiBorderMenuRow::swatchColour (k - 1).getARGB())
            << k;
    }
    // The ring of the selected cell (index 1 = cell 2) lies 3 px outside its dot.
    const auto dot = g.dot (2, h, false);
    const auto ringPixel = image.getPixelAt ((int) dot.getCentreX(), (int) (dot.getY() - 3.0f));
    EXPECT_GT (ringPixel.getBrightness(), 0.5f);
    const auto unselected = g.dot (4, h, false);
    // Cell 4 is not selected, so the same spot above its dot must be almost transparent. The limit
    // of 40 out of 255 leaves room for faint painting there.
    EXPECT_LT (image.getPixelAt ((int) unselected.getCentreX(), (int) (unselected.getY() - 3.0f)).getAlpha(), 40);
    row.setLookAndFeel (nullptr);
}

TEST (EditorBorderRow, ASwatchInTheRealMenuColoursEveryWindowThenClosesTheMenu)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    SettingsFixture f;
    addEditorToDesktop (*f.editor);
    f.editor->setVisible (true);
    auto& c = f.content();
    // A menu closes when no component of the process has the keyboard focus.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return f.editor->isShowing(); }));
    c.grabKeyboardFocus();
    c.openModMatrix();   // a floating window that wears the ring too
    ASSERT_NE (c.modMatrixWindow, nullptr);
    // A stacking window manager hands the focus to the new window a moment
    // after it maps; a menu opened during that hand-over would close at once.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.modMatrixWindow->isShowing(); }));
    fenkuitest::pumpFor (300);
    c.grabKeyboardFocus();
    // The result is ignored on purpose: openRow asks for the focus again on every attempt.
    fenkuitest::pumpUntil ([&] { return c.hasKeyboardFocus (true); }, 2000);

    // A menu that the window manager's late focus hand-over closes at once is
    // opened again: what is tested is the row, not the focus timing.
    auto openRow = [&] () -> FenkUiBorderMenuRow* {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            c.grabKeyboardFocus();
            c.showSettingsMenu();
            // Looks the row up anew on each call and keeps no pointer, since the menu can close
            // and take the row with it while messages are pumped.
            auto shownRow = [] () -> FenkUiBorderMenuRow* {
                auto* menu = fenkuitest::openMenuWindow();
                auto* row = menu == nullptr ? nullptr
                                            : dynamic_cast<FenkUiBorderMenuRow*> (findChild (*menu, [] (juce::Component& x) {
                                                  return dynamic_cast<FenkUiBorderMenuRow*> (&x) != nullptr;
                                              }));
                return row != nullptr && row->isShowing() ? row : nullptr;
            };
            fenkuitest::pumpUntil ([&] { return shownRow() != nullptr; });
            // A menu that loses the focus closes shortly after it appears. Waiting a little and
            // looking again returns only a row whose menu has stayed open.
            fenkuitest::pumpFor (150);
            if (auto* row = shownRow())
                return row;
            // The old menu is dismissed and waited out, so the next attempt cannot find its row by
            // mistake.
            juce::PopupMenu::dismissAllActiveMenus();
            fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() == nullptr; });
        }
        return nullptr;
    };

    auto* row = openRow();
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getSelectedIndex(), -1);
    // Height and geometry are copied now, because the row goes away with the menu once a cell has
    // been clicked.
    const int h = row->getHeight();
    const auto g = row->geometry();
    // A release on the caption leaves the menu open.
    row->mouseUp (mouseEvent (*row, g.label.getCentre().toFloat()));
    fenkuitest::pumpFor (60);
    ASSERT_NE (fenkuitest::openMenuWindow(), nullptr);
    // A release on the caption must not touch the stored colour either.
    EXPECT_EQ (getUiBorderColor (*f.processor), -1);

    // Cell 3 is colour index 2, since cell 0 is "no border".
    row->mouseUp (mouseEvent (*row, g.cellHit (3, h).getCentre().toFloat()));   // colour 2
    // Applied at once, before the menu goes.
    EXPECT_EQ (getUiBorderColor (*f.processor), 2);
    // Both the editor and the floating window must find the new index, with no messages pumped in
    // between.
    EXPECT_EQ (fenkFindBorderIdx (f.editor.get()), 2);
    EXPECT_EQ (fenkFindBorderIdx (c.modMatrixWindow.get()), 2);
    EXPECT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() == nullptr; }));
    EXPECT_FALSE (f.processor->undoManager.canUndo());
    EXPECT_FALSE (f.processor->userSettings.containsKey ("uiBorderColor"));   // the project's, not the user's

    // The id of the row arriving in the handler does nothing; "no border"
    // removes the ring everywhere.
    c.handleSettingsMenuResult (ids::borderColor, {});
    EXPECT_EQ (getUiBorderColor (*f.processor), 2);
    row = openRow();
    ASSERT_NE (row, nullptr);
    // The menu is built anew, so the selection of 2 must have been read back from the processor.
    EXPECT_EQ (row->getSelectedIndex(), 2);
    // The geometry comes from the new row; the first one was destroyed with its menu.
    row->mouseUp (mouseEvent (*row, row->geometry().cellHit (0, row->getHeight()).getCentre().toFloat()));
    EXPECT_EQ (getUiBorderColor (*f.processor), -1);
    EXPECT_EQ (fenkFindBorderIdx (f.editor.get()), -1);
    EXPECT_EQ (fenkFindBorderIdx (c.modMatrixWindow.get()), -1);
    EXPECT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() == nullptr; }));

    // The project carries it.
    setUiBorderColor (*f.processor, 4);
    juce::MemoryBlock blob;
    f.processor->getStateInformation (blob);
    // A second processor that has never seen the colour, so the 4 can only come from the saved
    // state.
    FenkAudioProcessor other;
    other.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (getUiBorderColor (other), 4);
}
