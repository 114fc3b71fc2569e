// The editor's preset menu and its tag filter: which presets a filter lists,
// the menu reply acting on the entries it listed, and the tag picker in its
// call-out box setting the filter and reopening the menu.
#include "FenkEditorTestSupport.h"
#include "library/FenkPresetMeta.h"
#include "ui/browser/FenkTagPicker.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
void writeTaggedPreset (const juce::File& root, const juce::String& name, const juce::String& tags)
{
    FenkPresetMeta meta;
    meta.name = name;
    meta.tags = FenkPresetMeta::toStringVector (juce::StringArray::fromTokens (tags, ",", ""));
    juce::XmlElement xml ("FENK");
    // addChildElement takes ownership of the raw pointer, so the unique_ptr has to let go of it
    // here or the element would be deleted twice.
    xml.addChildElement (FenkPresetMeta::toXml (meta).release());
    const auto file = root.getChildFile ("User/" + name + ".xml");
    file.getParentDirectory().createDirectory();
    // A failed ASSERT returns from this helper only; the calling test carries on without the file.
    ASSERT_TRUE (xml.writeTo (file));
}

// Keeps the order of the entries, so comparing the result with an expected list checks the sorting
// as well as the selection.
juce::StringArray namesOf (const std::vector<PresetEntry>& entries)
{
    juce::StringArray names;
    for (const auto& e : entries)
        names.add (e.meta.name);
    return names;
}

struct TagMenuFixture
{
    // The editor has to exist first because the presets folder is asked of its content. The files
    // are written behind the library's back, so the rescan must come last.
    TagMenuFixture()
    {
        f.makeEditor();
        const auto root = c().presetsDir();
        writeTaggedPreset (root, "Bravo", "warm");
        writeTaggedPreset (root, "Charlie", "Dark,WARM");
        writeTaggedPreset (root, "Delta", "");
        c().rescanPresets();
    }
    // This body runs before the member f is destroyed, so menus and the call-out box close while
    // the editor still exists. Dismissing only posts a message, which is why the loop is pumped
    // afterwards.
    ~TagMenuFixture()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (c().tagMenuBox != nullptr)
            c().tagMenuBox->dismiss();
        fenkuitest::pumpFor (50);
    }
    FenkEditorContent& c() { return f.content(); }
    EditorFixture f;
};
} // namespace

TEST (EditorTagMenu, TheFilterChoosesThePresetsListed)
{
    TagMenuFixture t;
    // Matching ignores case both ways: "warm" finds Charlie's "WARM", and "DARK" finds its "Dark".
    // A tag that no preset has gives an empty list.
    const struct
    {
        juce::String filter;
        juce::StringArray names;
    } cases[] = {
        { "", { "Bravo", "Charlie", "Delta" } },
        { "warm", { "Bravo", "Charlie" } },
        { "DARK", { "Charlie" } },
        { FenkPresetMeta::untaggedFilterKey, { "Delta" } },
        { "nothing", {} },
    };
    for (const auto& k : cases)
    {
        t.c().presetLibrary.tagFilter = k.filter;
        EXPECT_EQ (namesOf (t.c().presetsForTagFilter()), k.names) << k.filter;
    }
}

TEST (EditorTagMenu, RepliesActOnTheEntriesListedWhenTheMenuOpened)
{
    TagMenuFixture t;
    t.c().presetLibrary.tagFilter = "warm";
    const auto listed = t.c().presetsForTagFilter();
    ASSERT_EQ (listed.size(), (size_t) 2);

    // The library changes before the reply: a preset that sorts first appears.
    writeTaggedPreset (t.c().presetsDir(), "Alpha", "warm");
    // A list fetched now would be Alpha, Bravo, Charlie, so index 1 would mean Bravo instead of
    // Charlie.
    t.c().rescanPresets();
    const auto undoSteps = t.f.processor->undoManager.getUndoDescriptions().size();

    // Entry ids start at 100, so with two entries 99 lies just below the range and 102 just past
    // it. None of these ids may load a preset or add an undo step.
    for (int id : { 0, -1, 2, 99, 102, 500 })
    {
        t.c().handlePresetMenuResult (id, listed);
        EXPECT_TRUE (t.c().presetLibrary.loadedPresetPath.isEmpty()) << id;
    }
    EXPECT_EQ (t.f.processor->undoManager.getUndoDescriptions().size(), undoSteps);
    // 101 - 100 = 1, the second entry of the list passed in, which is Charlie.
    t.c().handlePresetMenuResult (101, listed);
    EXPECT_EQ (t.c().presetLibrary.loadedPresetMeta.name, "Charlie");
    EXPECT_EQ (juce::File (t.c().presetLibrary.loadedPresetPath).getFileName(), "Charlie.xml");
}

TEST (EditorTagMenu, TagsOpensThePickerAndAPickReopensTheMenuFiltered)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    TagMenuFixture t;
    addEditorToDesktop (*t.f.editor);
    t.f.editor->setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return t.f.editor->isShowing(); }));

    t.c().handlePresetMenuResult (FenkEditorContent::presetMenuTagsId, t.c().presetsForTagFilter());
    // The box appears asynchronously, so its pointer and its visibility are both polled before its
    // content is read.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return t.c().tagMenuBox != nullptr && t.c().tagMenuBox->isShowing(); }));
    auto* picker = dynamic_cast<FenkTagPickerComponent*> (t.c().tagMenuBox->getChildComponent (0));
    ASSERT_NE (picker, nullptr);
    juce::StringArray labels;
    for (auto* chip : picker->chips)
        labels.add (chip->getButtonText());
    // The statistics' order: tags sorted ignoring case.
    EXPECT_EQ (labels, (juce::StringArray { "ALL", "UNTAGGED (1)", "DARK (1)", "WARM (2)" }));
    EXPECT_EQ (picker->getWidth(), 320);
    // Two rows of 26 with a gap of 4 make 56.
    EXPECT_EQ (picker->getHeight(), 2 * 26 + 4);   // 48 + 120 + 88 fit a row, the fourth chip wraps

    // Index 3 is the WARM chip in the order checked above. triggerClick posts the click, so the
    // filter changes only once messages run.
    picker->chips[3]->triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return t.c().presetLibrary.tagFilter.isNotEmpty(); }));
    // The chip shows capitals while the presets spell the tag both ways, so the stored case is
    // left open.
    EXPECT_TRUE (t.c().presetLibrary.tagFilter.equalsIgnoreCase ("warm"));
    // The preset menu comes back, now listing the two WARM presets.
    EXPECT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() != nullptr; }, 10000));
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return t.c().tagMenuBox == nullptr; }));
}
