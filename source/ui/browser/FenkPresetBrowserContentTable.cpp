// The table model of the browser content. Both tables share it and it
// answers for the current view, whichever table asks; only the current
// view's table is visible.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkChildFile.h"
#include "library/FenkPreviewPattern.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkPresetGlyphPainters.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinHost.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

namespace
{
// JUCE may ask a table model about rows beyond the last one, and the view can change between
// calls, so the methods below check the index before using it.
template <typename Entry>
bool validRow (const std::vector<Entry>& rows, int row) noexcept
{
    return row >= 0 && row < (int) rows.size();
}

// A component without a skin host counts as unskinned.
bool skinActiveFor (const juce::Component* c)
{
    auto* host = fenkcarapace::findSkinHost (c);
    return host != nullptr && host->isSkinActive();
}

// The family number is the index into the table: 0 gives "ENG", 6 gives "CRV", and -1 or 7 gives
// an empty text. The limit in the test must match the table's length.
juce::String familyBadge (int family)
{
    // PLAY has no badge of its own in the design; "PLY" keeps the column
    // from looking empty for those rows.
    static constexpr const char* badges[] = { "ENG", "ENV", "FX", "PST", "MOD", "PLY", "CRV" };
    return family >= 0 && family < 7 ? juce::String (badges[family]) : juce::String();
}
} // namespace

int FenkPresetBrowserContent::getNumRows()
{
    return view == fenkbrowser::sectionsView ? (int) sectionRows.size() : (int) presetRows.size();
}

void FenkPresetBrowserContent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    const bool skinned = skinActiveFor (this);
    // Under an active skin plain rows are left transparent so that what is painted behind the
    // table stays visible. Without one they get the solid field colour.
    const juce::Colour plain = skinned ? juce::Colours::transparentBlack : fenkpalette::field;
    const bool sections = view == fenkbrowser::sectionsView;
    // Space below the last row gets the plain background at most, with no stripe and no separator
    // line.
    if (sections ? ! validRow (sectionRows, row) : ! validRow (presetRows, row))
    {
        if (! skinned)
            g.fillAll (fenkpalette::field);
        return;
    }

    // The first matching case wins: selected, then current preset, then the faint stripe on odd
    // rows. A selected current preset therefore shows the selection tint, 0x33 or 20 percent
    // opaque, and not the weaker 0x1A, about 10 percent.
    juce::Colour colour = plain;
    if (selected)
        colour = fenkpalette::accentA.withAlpha ((juce::uint8) 0x33);
    else if (! sections && fenkfiles::samePath (presetRows[(size_t) row].file.getFullPathName(), currentPresetPath))
        colour = fenkpalette::accentA.withAlpha ((juce::uint8) 0x1A);
    else if ((row & 1) != 0)
        colour = fenkpalette::highlight.withAlpha ((juce::uint8) 0x05);
    g.setColour (colour);
    g.fillRect (0, 0, width, height);
    // Drawn after the fill, otherwise the fill would cover this one-pixel line at the bottom of
    // the row.
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x40));
    g.fillRect (0, height - 1, width, 1);
}

void FenkPresetBrowserContent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const bool sections = view == fenkbrowser::sectionsView;
    if (sections ? ! validRow (sectionRows, row) : ! validRow (presetRows, row))
        return;
    const juce::File file = sections ? sectionRows[(size_t) row].file : presetRows[(size_t) row].file;

    // Text is inset 4 pixels on both sides, so a 60-pixel column leaves 52. Widths under 9 leave 0
    // rather than a negative size. getCellTooltip subtracts the same 8 pixels, so the two must
    // change together.
    auto drawText = [&] (const juce::String& text, juce::Colour colour)
    {
        g.setColour (fenkScaleByPanelAlpha (this, colour));
        g.setFont (fenkUiFontFor (this, 10.0f));
        // Never squashed: a text too long for its column ends in an ellipsis
        // and shows whole in the cell's hover help.
        fenkui::drawFittedText (g, text, 4, 0, width < 9 ? 0 : width - 8, height, juce::Justification::centredLeft, 1,
                                1.0f);
    };

    switch (columnId)
    {
        case 1:
        {
            const auto colour = isPresetFavorite (file) ? fenkpalette::accentA
                                                        : fenkpalette::dimText.withAlpha ((juce::uint8) 0x73);
            // The insets are clamped at zero, so a very narrow column gives an empty star area and
            // not a negative one.
            fenkDrawStar (g, juce::Rectangle<float> (4.0f, 3.0f, juce::jmax (0.0f, (float) width - 8.0f),
                                                     juce::jmax (0.0f, (float) height - 6.0f)),
                          fenkScaleByPanelAlpha (this, colour));
            return;
        }
        case 2:
        {
            if (sections)
                return;
            // The picture is inset 3 pixels on each side. At 7 pixels one is left; anything
            // smaller is treated as an empty area.
            const bool tiny = width < 7 || height < 7;
            const juce::Rectangle<float> area (3.0f, 3.0f, tiny ? 0.0f : (float) width - 6.0f,
                                               tiny ? 0.0f : (float) height - 6.0f);
            // Stays null without a cache or while the cache has nothing to return, and the painter
            // is called with null then. Asking here means a glyph is requested when its row is
            // painted.
            std::shared_ptr<const FenkGlyphData> glyph;
            if (glyphCache != nullptr)
                glyph = glyphCache->getOrRequest (presetRows[(size_t) row]);
            fenkDrawGlyphThumbnail (g, area, glyph.get());
            return;
        }
        case 3:
        {
            const bool current = ! sections && fenkfiles::samePath (file.getFullPathName(), currentPresetPath);
            drawText (cellText (row, columnId), current ? fenkpalette::accentA : fenkpalette::text);
            return;
        }
        case 4:
        case 5:
        case 6:
        case 7:
            drawText (cellText (row, columnId), fenkpalette::dimText);
            return;
        case 8:
        {
            const int rating = readMarks().rating (file);
            // The dots are 9 pixels apart, from x = 4 for the first to x = 40 for the fifth. A
            // rating of 3 lights the first three and leaves two dim.
            for (int k = 1; k <= 5; ++k)
            {
                const auto colour = rating >= k ? fenkpalette::accentA : fenkpalette::dimText.withAlpha ((juce::uint8) 0x4C);
                g.setColour (fenkScaleByPanelAlpha (this, colour));
                g.fillEllipse ((float) (4 + 9 * (k - 1)), (float) (height / 2 - 3), 6.0f, 6.0f);
            }
            return;
        }
        case 9:
        {
            if (! sections)
                return;
            const auto badge = cellText (row, columnId);
            if (badge.isEmpty())
                return;
            // Seventy percent opacity, scaled by the panel's own alpha: a panel alpha of 0.5 gives
            // 255 * 0.7 * 0.5 = 89.25, rounded to 89. The clamp keeps the value within a byte
            // before the cast.
            const int alpha = juce::jlimit (0, 255, juce::roundToInt (255.0 * 0.7 * fenkcarapace::panelAlphaFor (this)));
            g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) alpha));
            g.setFont (fenkUiFontFor (this, 9.0f));
            fenkui::drawText (g, badge, 0, 0, width, height, juce::Justification::centred, true);
            return;
        }
        default:
            return;
    }
}

// The single source of text for both painting and hover help, so a tooltip shows exactly what the
// cell had to shorten. Columns that are drawn as shapes return an empty string.
juce::String FenkPresetBrowserContent::cellText (int row, int columnId) const
{
    const bool sections = view == fenkbrowser::sectionsView;
    if (sections ? ! validRow (sectionRows, row) : ! validRow (presetRows, row))
        return {};
    const FenkPresetMeta& meta = sections ? sectionRows[(size_t) row].meta : presetRows[(size_t) row].meta;
    switch (columnId)
    {
        case 3:
        {
            if (sections)
                return meta.name;
            juce::String name = meta.name;
            // The prefix marks presets that carry preview data. It holds bytes outside ASCII, so
            // it must go through CharPointer_UTF8 to be read correctly.
            if (meta.preview.isNotEmpty())
                name = juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaa ")) + name;
            const bool current = fenkfiles::samePath (presetRows[(size_t) row].file.getFullPathName(), currentPresetPath);
            // The dirty flag belongs to the processor's loaded preset, so only the current row can
            // show the asterisk.
            if (current && processor != nullptr && processor->presetEdit.presetDirty.load())
                name << " *";
            return name;
        }
        case 4: return sections ? juce::String() : presetRows[(size_t) row].packName;
        case 5: return sections ? juce::String() : fenkbrowser::shownType (meta.type);
        case 6: return meta.author;
        // Keeps the part before the first capital "T", which drops the time from a date-and-time
        // text. A text without a "T" is shown whole.
        case 7: return meta.modified.upToFirstOccurrenceOf ("T", false, false);
        case 9: return sections ? familyBadge (sectionRows[(size_t) row].family) : juce::String();
        default: return {};
    }
}

// Gives a tooltip only for the text columns 3 to 7, and only when the text does not fit. In a
// 100-pixel column the room is 92, so a text 95 wide gets one and a text exactly 92 wide does not.
// The font has to match the one in paintCell for this to hold.
juce::String FenkPresetBrowserContent::getCellTooltip (int row, int columnId)
{
    if (columnId < 3 || columnId > 7)
        return {};
    const auto text = cellText (row, columnId);
    const int room = currentTable().getHeader().getColumnWidth (columnId) - 8;
    return fenkUiFontFor (this, 10.0f).getStringWidthFloat (text) > (float) room ? text : juce::String();
}

void FenkPresetBrowserContent::cellClicked (int row, int columnId, const juce::MouseEvent& e)
{
    if (view == fenkbrowser::sectionsView)
    {
        if (! validRow (sectionRows, row))
            return;
        selectedSectionRow = row;
        if (columnId == 1)
            toggleFavorite (sectionRows[(size_t) row].file);
        refreshSectionInfo();
        return;
    }
    if (! validRow (presetRows, row))
        return;
    // Set before the info panel and the context menu are brought up, so both follow the row that
    // was clicked.
    selectedPresetRow = row;
    const bool right = e.mods.isRightButtonDown();
    // A right click on the star leaves the favorite alone and goes on to the context menu.
    if (columnId == 1 && ! right)
        toggleFavorite (presetRows[(size_t) row].file);
    refreshPresetInfo();
    if (right)
        showListContextMenu();
}

void FenkPresetBrowserContent::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    returnKeyPressed (row);
}

// Also serves double clicks. It acts on the given row: a section goes to onApplySection, a preset
// is loaded.
void FenkPresetBrowserContent::returnKeyPressed (int row)
{
    if (view == fenkbrowser::sectionsView)
    {
        if (! validRow (sectionRows, row))
            return;
        selectedSectionRow = row;
        if (onApplySection != nullptr)
            onApplySection (sectionRows[(size_t) row]);
        return;
    }
    if (! validRow (presetRows, row))
        return;
    // loadSelectedPreset takes its row from this member, so the assignment must come first.
    selectedPresetRow = row;
    loadSelectedPreset();
}

void FenkPresetBrowserContent::backgroundClicked (const juce::MouseEvent& e)
{
    const bool right = e.mods.isRightButtonDown();
    if (view == fenkbrowser::sectionsView)
    {
        if (right)
            return;
        sectionTable.deselectAllRows();
        selectedSectionRow = -1;
        refreshSectionInfo();
        return;
    }
    // A right click on empty space keeps the selection and opens the menu. Any other click clears
    // it.
    if (right)
    {
        showListContextMenu();
        return;
    }
    presetTable.deselectAllRows();
    selectedPresetRow = -1;
    refreshPresetInfo();
}

// Handles selection changes made in the table, by mouse or keyboard. The order matters: the row
// index is stored first, because the refreshes and the auto-preview after it work from that index.
void FenkPresetBrowserContent::selectedRowsChanged (int lastRowSelected)
{
    // Set by selectPresetRowByPath and selectSectionRowByPath, which do their own refreshing.
    if (suppressSelectionChange)
        return;
    if (view == fenkbrowser::sectionsView)
    {
        selectedSectionRow = validRow (sectionRows, lastRowSelected) ? lastRowSelected : -1;
        refreshSectionInfo();
        return;
    }

    selectedPresetRow = validRow (presetRows, lastRowSelected) ? lastRowSelected : -1;
    refreshMapMarks();
    // Two or more selected rows switch to batch mode, and going back to one row or none leaves it.
    setBatchMode (presetTable.getNumSelectedRows() > 1);
    refreshPresetInfo();
    refreshPlayButton();

    // AUTO-PREVIEW: a single row chosen by the user, never a reload's reselection.
    if (! autoPreview || reloading || ! isShowing() || processor == nullptr || presetTable.getNumSelectedRows() > 1
        || ! validRow (presetRows, selectedPresetRow))
        return;
    // Unlike playSelectedPreset, this does not compare with the current path, so choosing the
    // current preset's row loads it again. The copy keeps the entry usable if the rows change
    // during the load.
    const auto entry = presetRows[(size_t) selectedPresetRow];
    if (onLoadPreset != nullptr)
        onLoadPreset (entry, true);
    setCurrentPresetPath (entry.file.getFullPathName());
    startPreviewClip (entry);
    // Refreshed a second time because the clip was started after the first refresh.
    refreshPlayButton();
}
