// The info panels of the real browser content: the preset panel's rows and
// layout, the source warning, the similar presets from the descriptor cache,
// the batch summary, the section panel, and the rating dots under the mouse.
#include "unit/ui/browser/PresetBrowserFacetTestSupport.h"

#include "support/FenkUiAudit.h"
#include "unit/library/GlyphTestUtils.h"
#include "ui/foundation/FenkPalette.h"

using namespace fenkbrowsertest;

namespace
{
// Builds a plain left-free click event, with no modifiers and a click count of 1, for handing
// straight to a component's mouse handler. The component is both target and originator, so the
// point is in its own coordinates and may lie outside its bounds.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<int> p)
{
    const auto at = p.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0, 0, 0, 0, 0, &c, &c,
                             juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

// Takes a path relative to the library root and selects by the full path. A file written after the
// fixture was built needs a library reload first, as in selectDatedPreset.
void select (FacetFixture& f, const char* relative)
{
    f.content.selectPresetsByPath ({ f.root.getChildFile (relative).getFullPathName() });
}

// Returns a reference to the panel's info, not a snapshot, so the tests call it again after each
// change of selection instead of holding on to old values.
const InfoTextArea::Info& info (FacetFixture& f)
{
    return f.content.infoText.getInfo();
}

// Adds User/Dated.xml (dates, parent, macros and a description: every
// optional row) to the library and selects it.
void selectDatedPreset (FacetFixture& f)
{
    auto meta = metaOf ({ "", "Dated" });
    meta.created = "2024-05-01T10:00:00Z";
    meta.engine = "1.2.0";
    meta.parent = "User / Old";
    meta.macros = { "Cut", "Drive" };
    meta.description = "Long pad.";
    writeMetaPreset (f.root, meta, "User/Dated.xml");
    // The file was written after the fixture had read its library, so the list has to be read
    // again before the new row can be selected.
    f.content.reloadPresetLibrary();
    select (f, "User/Dated.xml");
}
} // namespace

TEST (PresetInfoPanel, RowsFollowTheMetadataAndTheGenreHeaderMovesWithTheChipRow)
{
    // The two presets have the same genre and differ in the type, so the 32 px between the GENRE
    // positions checked below (218 and 250) come from the type alone.
    FacetFixture f { { "User/Plain.xml", "Plain", "", "Techno" }, { "User/Typed.xml", "Typed", "Bass", "Techno" } };
    // Nothing selected: "SELECT A PRESET", 224 px (the fixed rows end at 218).
    EXPECT_FALSE (info (f).hasEntry);
    EXPECT_EQ (f.content.infoText.getHeight(), 224);
    // Without a selection the position is a dash, while the total still counts the listed rows.
    EXPECT_EQ (f.content.positionLabel.getText(), "- / 2");
    EXPECT_FALSE (f.content.ratingDots.enabled);

    select (f, "User/Plain.xml");
    EXPECT_EQ (f.content.infoText.getLayout().genreY, 218);
    // The label counts from 1 and the row index from 0. The expected text is built from the
    // selected row, so the check does not depend on the sort order.
    EXPECT_EQ (f.content.positionLabel.getText(), juce::String (f.content.selectedPresetRow + 1) + " / 2");
    select (f, "User/Typed.xml");
    EXPECT_EQ (f.content.infoText.getLayout().genreY, 250);
    EXPECT_TRUE (f.content.ratingDots.enabled);

    // Dates: only the non-empty parts, the date before "T", three spaces apart.
    selectDatedPreset (f);
    EXPECT_EQ (info (f).datesLine, "CREATED 2024-05-01   ENGINE 1.2.0");
    EXPECT_EQ (info (f).parentLine, "FROM: User / Old");
    EXPECT_EQ (info (f).macros, "Cut, Drive");
    // The dated preset has no type, so its description starts at 218, where GENRE stood for the
    // untyped preset. Each later block starts at the sum of the heights before it: 81 for the
    // description, 20 for the macros, 16 for the parent line.
    const auto& l = f.content.infoText.getLayout();
    EXPECT_EQ (l.descriptionY, 218);
    EXPECT_EQ (l.macrosY, 218 + 81);
    EXPECT_EQ (l.parentY, 218 + 81 + 20);
    EXPECT_EQ (l.datesY, 218 + 81 + 20 + 16);
    // The SIMILAR block follows once the glyph renderer has delivered the
    // descriptors, at its own time: counted when it is there.
    const int similar = (int) info (f).similar.size();
    const int similarBlock = similar == 0 ? 0 : 15 + 15 * similar + 4;
    EXPECT_EQ (f.content.infoText.getHeight(), 218 + 81 + 20 + 16 + 16 + 6 + similarBlock);

    // An empty list shows "0 / 0"; a narrow panel is laid out 100 wide.
    f.content.infoText.layoutForWidth (40);
    EXPECT_EQ (f.content.infoText.getWidth(), 100);
    // The only file here is not an .xml, so the list has no rows at all. That reads differently
    // from the "- / 2" of a filled list without a selection.
    FacetFixture empty { { "Elsewhere.txt", "x" } };
    EXPECT_EQ (empty.content.positionLabel.getText(), "0 / 0");
}

TEST (PresetInfoPanel, LoadedAndModifiedPresetGetsTheStarAndTheAccentName)
{
    FacetFixture f { { "User/A.xml", "A" }, { "User/B.xml", "B" } };
    // Only A is the current preset. The dirty flag belongs to the processor and is still set when
    // B is selected, so the second half shows that the star needs the matching path as well as the
    // flag.
    f.content.setCurrentPresetPath (f.root.getChildFile ("User/A.xml").getFullPathName());
    f.processor->presetEdit.presetDirty = true;
    select (f, "User/A.xml");
    EXPECT_EQ (info (f).name, "A *");
    EXPECT_TRUE (info (f).isCurrent);
    select (f, "User/B.xml");
    EXPECT_EQ (info (f).name, "B");
    EXPECT_FALSE (info (f).isCurrent);
    f.processor->presetEdit.presetDirty = false;
}

TEST (PresetInfoPanel, SourceLineWarnsOfAMissingOrChangedFileAndReanalyzeFollowsUsability)
{
    FacetFixture f { { "User/A.xml", "A" } };
    const auto wav = f.folders.temp.folder.getChildFile ("Audio/loop.wav");
    fenktest::writeText (wav, "RIFF....");
    // Writes the XML by hand because one case needs an extra child next to the metadata. The file
    // name doubles as the preset name, and the root element takes ownership of the released
    // metadata element.
    auto write = [&f] (const char* file, const juce::String& source, const juce::String& hash, bool embedded)
    {
        auto meta = metaOf ({ "", file });
        meta.source = source;
        meta.sourceHash = hash;
        juce::XmlElement root ("FENK");
        root.addChildElement (FenkPresetMeta::toXml (meta).release());
        if (embedded)
            root.createNewChildElement ("FenkSourceFile")->setAttribute ("name", "gone.wav");
        fenktest::writeText (f.root.getChildFile (juce::String ("User/") + file + ".xml"), root.toString());
    };
    const auto gone = f.folders.temp.folder.getChildFile ("Audio/gone.wav").getFullPathName();
    // The four cases vary whether the source file exists, whether a hash is stored and whether the
    // preset embeds its source. Missing has nothing left to analyze, Embedded has its own copy
    // entry, Changed has a file that does not match its hash, and NoHash has a file but nothing to
    // compare it with.
    write ("Missing", gone, {}, false);
    write ("Embedded", gone, {}, true);
    write ("Changed", wav.getFullPathName(), "0000000000000000", false);
    write ("NoHash", wav.getFullPathName(), {}, false);
    f.content.reloadPresetLibrary();

    select (f, "User/Missing.xml");
    auto& label = f.content.infoText.sourceLabel;
    EXPECT_TRUE (label.isVisible());
    // The leading bytes are marked as UTF-8 explicitly, since a juce::String made from a plain
    // char literal is meant for ASCII only.
    EXPECT_EQ (label.getText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x9a\xa0 FROM gone.wav")));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xFFFFA000));
    EXPECT_EQ (label.getTooltip(), gone + "  (source missing)");
    EXPECT_FALSE (f.content.reanalyzeButton.isVisible());

    // The source is just as absent as before and the status stays the same, but the embedded entry
    // is enough to offer the button.
    select (f, "User/Embedded.xml");
    EXPECT_EQ (info (f).sourceStatus, "source missing");
    EXPECT_TRUE (f.content.reanalyzeButton.isVisible());

    select (f, "User/Changed.xml");
    EXPECT_EQ (info (f).sourceStatus, "source changed");
    EXPECT_TRUE (f.content.reanalyzeButton.isVisible());

    // With no stored hash a change cannot be detected, so an existing file gets neither the
    // warning mark nor a status behind the path in the tooltip.
    select (f, "User/NoHash.xml");
    EXPECT_EQ (info (f).sourceStatus, "");
    EXPECT_EQ (label.getText(), "FROM loop.wav");
    EXPECT_EQ (label.getTooltip(), wav.getFullPathName());
}

TEST (PresetInfoPanel, SimilarPresetsComeFromTheWholeLibraryNeverTheSelfAtMostSix)
{
    FacetFixture f { { "User/A.xml", "A" } };
    // P0 to P8 differ in "bright" in steps of 0.1, so the distance from P0 grows with the number
    // and P1 is its nearest. With A there are nine candidates besides P0, more than the six that
    // may be listed.
    for (int i = 0; i < 9; ++i)
    {
        auto root = fenktest::presetRoot ({ { "bright", 0.1 * i } });
        auto meta = metaOf ({ "", "" });
        meta.name = "P" + juce::String (i);
        meta.type = i == 0 ? "Pad" : "Bass";
        root->addChildElement (FenkPresetMeta::toXml (meta).release());
        fenktest::writeText (f.root.getChildFile ("User/P" + juce::String (i) + ".xml"), root->toString());
    }
    f.content.reloadPresetLibrary();
    f.click ("TYPE", "Pad");   // P0 alone in the list; the others filtered out
    select (f, "User/P0.xml");
    // Nothing rendered yet: no similar list (the renders are queued).
    EXPECT_TRUE (info (f).similar.empty());

    // The descriptors arrive while messages are pumped. Waiting for exactly six keeps a partly
    // filled list from ending the wait early.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&f] { return info (f).similar.size() == 6; }, 20000));
    const auto& similar = info (f).similar;
    EXPECT_EQ (similar[0].name, "P1");   // nearest first
    for (const auto& s : similar)
        EXPECT_NE (s.name, "P0");
    EXPECT_EQ (similar[0].pack, "User");
    // One rectangle per listed preset, in the same order; the hover index and the click below both
    // refer to these rows.
    ASSERT_EQ (f.content.infoText.similarRows.size(), 6u);

    // Hover turns a row accent; leaving clears it.
    auto& panel = f.content.infoText;
    const auto row = panel.similarRows[1];
    panel.mouseMove (eventAt (panel, row.getCentre()));
    EXPECT_EQ (panel.hoveredSimilarRow, 1);
    const auto image = panel.createComponentSnapshot (row, false);
    bool accentInk = false;
    for (int x = 0; x < image.getWidth() && ! accentInk; ++x)
        for (int y = 0; y < image.getHeight() && ! accentInk; ++y)
        {
            // Looks for nearly opaque pixels with much green and little blue. Grey text cannot
            // pass, because its green and blue are equal.
            const auto c = image.getPixelAt (x, y);
            accentInk = c.getAlpha() > 0xC0 && c.getGreen() > 0xC0 && c.getBlue() < 0x90;
        }
    EXPECT_TRUE (accentInk);
    panel.mouseExit (eventAt (panel, { -5, -5 }));
    EXPECT_EQ (panel.hoveredSimilarRow, -1);

    // A click on a preset the filters hide clears them and selects it.
    panel.mouseDown (eventAt (panel, panel.similarRows[0].getCentre()));
    EXPECT_TRUE (f.content.facetSelection.empty());
    ASSERT_TRUE (f.content.selectedPresetRow >= 0);
    EXPECT_EQ (f.content.presetRows[(size_t) f.content.selectedPresetRow].meta.name, "P1");
}

TEST (PresetInfoPanel, BatchSummaryCountsPacksAndTypesCaseSensitively)
{
    // A and B have types that differ only in case, C has none, and Loose lies directly in the
    // root, outside any pack folder.
    FacetFixture f { { "User/A.xml", "A", "bass" }, { "User/B.xml", "B", "Bass" }, { "User/C.xml", "C" },
                     { "Loose.xml", "Loose", "Bass" } };
    // A file gone since the scan adds 0 bytes.
    const auto total = f.root.getChildFile ("User/A.xml").getSize() + f.root.getChildFile ("User/B.xml").getSize()
                       + f.root.getChildFile ("Loose.xml").getSize();
    // There is no reload after the delete, so C keeps its row: it still counts in the selection,
    // in its pack and as untyped, and only its size is missing from the total.
    f.root.getChildFile ("User/C.xml").deleteFile();
    // The range includes both ends, so 0 to 3 selects four rows.
    f.content.presetTable.selectRangeOfRows (0, 3);
    ASSERT_EQ (f.content.presetTable.getNumSelectedRows(), 4);
    const auto& i = info (f);
    EXPECT_EQ (i.footer, juce::File::descriptionOfSizeInBytes (total) + " on disk");
    EXPECT_EQ (i.selectedCount, 4);
    EXPECT_TRUE (f.content.batchMode);
    // The lines are ordered by name, not by count: Unsorted (1) comes before User (3). In the
    // types "(" sorts before "B", and "B" before "b".
    EXPECT_EQ (i.packLines, juce::StringArray ({ "Unsorted (1)", "User (3)" }));
    EXPECT_EQ (i.typeLines, juce::StringArray ({ "(untyped) (1)", "Bass (2)", "bass (1)" }));
    EXPECT_TRUE (i.footer.endsWith (" on disk"));
    EXPECT_EQ (f.content.positionLabel.getText(), "");
    EXPECT_FALSE (f.content.ratingDots.enabled);
    EXPECT_TRUE (f.content.deleteSelectedButton.isVisible());
    EXPECT_FALSE (f.content.loadButton.isVisible());
    const auto& l = f.content.infoText.getLayout();
    // Six lines of 14 px precede the types, two of them the packs, so the types start at 84. The
    // full height is then 84 + 14 + 42 + 8 + 26 = 174.
    EXPECT_EQ (l.typesY, (2 + 4) * 14);
    EXPECT_EQ (f.content.infoText.getHeight(), l.typesY + 14 + 3 * 14 + 8 + 26);
}

TEST (PresetInfoPanel, SectionPanelShowsFamilyAppendAndAuditionAndKeepsItsHeight)
{
    FacetFixture f { { "User/A.xml", "A" } };
    // The folder decides the family the panel shows; the metadata written here does not name one.
    auto section = [&f] (const char* folder, const char* name, const char* modified)
    {
        auto meta = metaOf ({ "", name, "", "", "", "Kim", "warm,wide" });
        meta.modified = modified;
        meta.description = "desc";
        writeMetaPreset (f.root, meta, juce::String ("Sections/") + folder + "/" + name + ".xml");
    };
    section ("Modulation", "Wobble", "2024-05-01T08:00:00Z");
    section ("Post", "Shine", "");
    f.content.setView (fenkbrowser::sectionsView);
    f.content.reloadSectionLibrary();
    auto& panel = f.content.sectionInfoText;

    f.content.selectSectionRowByPath (f.root.getChildFile ("Sections/Modulation/Wobble.xml").getFullPathName());
    EXPECT_TRUE (panel.hasEntry);
    EXPECT_EQ (panel.familyLabel, "MODULATION");
    EXPECT_EQ (panel.modifiedLine, "modified 2024-05-01");
    EXPECT_TRUE (f.content.appendButton.isVisible());
    const int height = panel.getHeight();
    EXPECT_EQ (height, panel.descriptionHeaderY + 87 + 22);

    // The audition state is set directly in the fields, so nothing has to play; the refresh then
    // brings the button into line with it.
    f.content.sectionAuditionActive = true;
    f.content.auditionedSectionPath = f.root.getChildFile ("Sections/Modulation/Wobble.xml").getFullPathName();
    f.content.refreshSectionInfo();
    EXPECT_EQ (f.content.auditionButton.getButtonText(), "STOP");
    f.content.selectSectionRowByPath (f.root.getChildFile ("Sections/Post/Shine.xml").getFullPathName());
    EXPECT_FALSE (f.content.appendButton.isVisible());
    // The audition flag is still on here. STOP belongs only to the section whose path is being
    // auditioned, so another selection shows AUDITION again.
    EXPECT_EQ (f.content.auditionButton.getButtonText(), "AUDITION");
    f.content.sectionAuditionActive = false;

    // Losing the selection keeps the height of the preset shown before.
    f.content.selectSectionRowByPath (f.root.getChildFile ("Sections/Modulation/Wobble.xml").getFullPathName());
    // An empty path matches no row and so clears the selection.
    f.content.selectSectionRowByPath ({});
    EXPECT_FALSE (panel.hasEntry);
    EXPECT_EQ (panel.getHeight(), height);
    EXPECT_FALSE (f.content.ratingDots.enabled);

    // Family texts clamp below 0 and above 6.
    EXPECT_EQ (fenksections::familyText (-3), "ENGINES");
    EXPECT_EQ (fenksections::familyText (9), "RESPONSE CURVES");
}

TEST (PresetInfoPanel, RatingDotsSplitTheGapAndAClickOnTheTopDotClears)
{
    // Five dots on 100 px have a pitch of 20: 16 px for the dot and a 4 px gap, with 2 px above
    // and below in the height of 20.
    FenkRatingDots dots;
    dots.setSize (100, 20);
    EXPECT_EQ (dots.dotDiameter(), 16);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (dots.dotBounds (i), juce::Rectangle<float> ((float) (20 * i), 2.0f, 16.0f, 16.0f));

    std::vector<int> reports;
    dots.onRatingClicked = [&reports] (int r) { reports.push_back (r); };
    dots.rating = 3;
    dots.mouseUp (eventAt (dots, { 48, 10 }));   // third dot, lit top: clears
    // A click only reports and leaves the rating alone, so it stays 2 for the five clicks that
    // follow. That is why x = 18, on the second dot, reports 0 even after 3 and 1 were reported.
    dots.rating = 2;
    dots.mouseUp (eventAt (dots, { 48, 10 }));
    dots.mouseUp (eventAt (dots, { 17, 10 }));   // gap's first 2 px: the left dot
    dots.mouseUp (eventAt (dots, { 18, 10 }));   // gap's last 2 px: the right dot, lit top: clears
    dots.mouseUp (eventAt (dots, { -2, 10 }));   // up to 2 px left of the first dot
    dots.mouseUp (eventAt (dots, { -3, 10 }));   // outside every square: nothing
    // Six clicks give five reports, because the one at -3 hits no dot.
    EXPECT_EQ (reports, (std::vector<int> { 0, 3, 1, 0, 1 }));
    dots.enabled = false;
    dots.mouseUp (eventAt (dots, { 48, 10 }));
    EXPECT_EQ (reports.size(), 5u);

    // Lit dots are filled with the accent, unlit ones with the well colour.
    dots.rating = 2;
    const auto image = dots.createComponentSnapshot (dots.getLocalBounds());
    // x = 8 is the centre of the first dot, lit at a rating of 2; x = 68 is the centre of the
    // fourth, which spans 60 to 76 and is unlit.
    EXPECT_EQ (image.getPixelAt (8, 10), fenkpalette::accentA);
    EXPECT_EQ (image.getPixelAt (68, 10), juce::Colour (0xFF141414));
}

TEST (PresetInfoPanel, ADotClickInTheBrowserStoresTheRatingOfTheSelectedPreset)
{
    FacetFixture f { { "User/A.xml", "A" } };
    select (f, "User/A.xml");
    auto& dots = f.content.ratingDots;
    ASSERT_TRUE (dots.isVisible());
    // Index 3 is the fourth dot, so the rating becomes 4. Here the browser handles the report and
    // updates the dots as well, which makes the second click hit the top lit dot and clear the
    // rating to 0.
    dots.mouseUp (eventAt (dots, dots.dotBounds (3).getCentre().roundToInt()));
    EXPECT_EQ (FenkPresetLibrary::getRating (f.settings(), "User/A.xml"), 4);
    EXPECT_EQ (dots.rating, 4);
    dots.mouseUp (eventAt (dots, dots.dotBounds (3).getCentre().roundToInt()));
    EXPECT_EQ (FenkPresetLibrary::getRating (f.settings(), "User/A.xml"), 0);
}

// The panel's left-aligned lines (GENRE and its chips, DESCRIPTION, MACROS,
// the dates) keep a margin from the panel's edges, as its centred ones do;
// they started on the left edge, touching CARAPACE's frame.
TEST (PresetInfoPanel, TheDetailLinesKeepAMarginFromThePanelsEdges)
{
    FacetFixture f { { "User/Plain.xml", "Plain", "Bass", "Techno" } };
    selectDatedPreset (f);
    ASSERT_TRUE (info (f).hasEntry);
    // The viewport's area is converted to the content's coordinates, to be compared with the ink
    // found by painting the whole content.
    const auto panel = f.content.getLocalArea (&f.content.infoViewport, f.content.infoViewport.getLocalBounds()).toFloat();
    int lines = 0;
    // Keeps only the text painted by the info panel that reaches into the visible area; lines
    // scrolled out of view do not count.
    for (const auto& run : fenkuiaudit::paintedRuns (f.content))
        if (run.component == &f.content.infoText && panel.intersects (run.ink))
        {
            ++lines;
            EXPECT_GE (run.ink.getX(), panel.getX() + 4.0f) << run.text << " " << run.ink.toString();
            EXPECT_LE (run.ink.getRight(), panel.getRight() - 4.0f) << run.text << " " << run.ink.toString();
        }
    // Guards against an empty pass: without any matching line the loop above would check nothing.
    EXPECT_GE (lines, 4);
}
