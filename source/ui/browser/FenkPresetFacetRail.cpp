/*
 * Turns clicks on facet values into changes of the selection, converts that selection to and from
 * a text, and draws the rail's value rows and group headers. The toggles and the header component
 * change no selection themselves: they pass clicks to callbacks, and applyFacetClick holds the
 * rules. Its anchors remember the last value clicked in each group without Shift, from which a
 * later Shift click measures its range.
 */
#include "ui/browser/FenkPresetFacetRail.h"

#include "ui/browser/FenkPresetGlyphPainters.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

namespace fenkbrowser
{
namespace
{
void removeIgnoringCase (juce::StringArray& values, const juce::String& value)
{
    // Runs from the end so that a removal doesn't shift the entries still to be checked.
    for (int i = values.size(); --i >= 0;)
        if (values[i].equalsIgnoreCase (value))
            values.remove (i);
}
} // namespace

// Ctrl toggles one value, Shift selects a range within the group, and a plain click replaces the
// whole selection across all groups. Ctrl is tested first, so Ctrl with Shift acts as Ctrl.
void applyFacetClick (FacetSelection& selection, FacetAnchors& anchors, const std::vector<FacetGroup>& groups,
                      const juce::String& group, const juce::String& value, const juce::ModifierKeys& mods)
{
    if (mods.isCtrlDown())
    {
        anchors[group] = value;
        // The group is created if needed, and removing its last value leaves an empty list in the
        // map. Code that walks the selection must therefore skip empty lists, as the plain click
        // and facetSelectionText do.
        auto& values = selection[group];
        if (values.contains (value, true))
            removeIgnoringCase (values, value);
        else
            values.add (value);
        return;
    }

    if (mods.isShiftDown())
    {
        const FacetGroup* found = nullptr;
        for (const auto& g : groups)
            if (g.key == group)
                found = &g;
        if (found == nullptr)
            return;
        const auto anchorIt = anchors.find (group);
        // Without an anchor the clicked value serves as one, which gives a range of a single row.
        // The same happens below when the anchor is no longer among the rows.
        const auto anchor = anchorIt != anchors.end() ? anchorIt->second : value;
        int a = -1, c = -1;
        for (int i = 0; i < (int) found->rows.size(); ++i)
        {
            if (found->rows[(size_t) i].value == anchor)
                a = i;
            if (found->rows[(size_t) i].value == value)
                c = i;
        }
        if (c < 0)
            return;
        if (a < 0)
            a = c;
        juce::StringArray range;
        for (int i = juce::jmin (a, c); i <= juce::jmax (a, c); ++i)
            range.add (found->rows[(size_t) i].value);
        // Other groups keep their values, and the anchor stays put so that the range can be
        // redrawn. With rows A to D and anchor C, Shift on A selects A, B and C; Shift on D then
        // selects C and D.
        selection[group] = range;
        return;
    }

    int nonEmpty = 0;
    const juce::StringArray* only = nullptr;
    juce::String onlyKey;
    for (const auto& [key, values] : selection)
        if (! values.isEmpty())
        {
            ++nonEmpty;
            only = &values;
            onlyKey = key;
        }
    // A plain click on the only selected value clears everything. This must be worked out before
    // the clear, because only points into the selection.
    const bool turnsOff = nonEmpty == 1 && onlyKey == group && only->size() == 1 && (*only)[0] == value;
    selection.clear();
    if (! turnsOff)
        selection[group] = juce::StringArray (value);
    anchors[group] = value;
}

// Writes groups in the map's key order, for example "GENRE=Bass,Lead;PACK=Init".
juce::String facetSelectionText (const FacetSelection& selection)
{
    juce::StringArray entries;
    for (const auto& [key, values] : selection)
        if (! values.isEmpty())
            entries.add (key + "=" + values.joinIntoString (","));
    return entries.joinIntoString (";");
}

FacetSelection parseFacetSelection (const juce::String& text)
{
    FacetSelection selection;
    for (const auto& piece : juce::StringArray::fromTokens (text, ";", ""))
    {
        // The first "=" splits key from values, so a value may itself contain one: "PACK=A=B"
        // selects "A=B". Pieces without "=" or with an empty key are dropped.
        const int eq = piece.indexOfChar ('=');
        if (eq <= 0)
            continue;
        juce::StringArray values;
        // Blank items are skipped, but the others are kept with their surrounding spaces.
        for (const auto& item : juce::StringArray::fromTokens (piece.substring (eq + 1), ",", ""))
            if (item.trim().isNotEmpty())
                values.add (item);
        if (! values.isEmpty())
            selection[piece.substring (0, eq)] = values;
    }
    return selection;
}
} // namespace fenkbrowser

//==============================================================================
FenkFacetToggle::FenkFacetToggle() : juce::Button ("facet") {}

void FenkFacetToggle::mouseDown (const juce::MouseEvent& e)
{
    // Returning early keeps a right click from reaching the button and toggling it.
    if (e.mods.isRightButtonDown() && onRightClick != nullptr)
    {
        onRightClick();
        return;
    }
    juce::Button::mouseDown (e);
}

void FenkFacetToggle::clicked (const juce::ModifierKeys& mods)
{
    if (onClickWithModifiers != nullptr)
        onClickWithModifiers (mods);
}

void FenkFacetToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    if (on)
        g.fillAll (fenkpalette::accentA.withAlpha ((juce::uint8) 0x38));
    else if (highlighted || down)
        g.fillAll (fenkpalette::highlight.withAlpha ((juce::uint8) 0x0D));

    const auto colour = on ? fenkpalette::accentA
                           : (dimmed ? fenkpalette::dimText.withAlpha ((juce::uint8) 0x8C) : fenkpalette::dimText);
    // The readability adjustment comes last because it has to judge the colour after the panel
    // alpha has been applied.
    g.setColour (fenklegible::readableOn (fenkScaleByPanelAlpha (this, colour), fenkpalette::background));

    const int w = getWidth(), h = getHeight();
    // Leaves 7 px on each side; at 14 px or narrower the text area is 0 wide.
    const juce::Rectangle<int> area (7, 0, w < 15 ? 0 : w - 14, juce::jmax (h, 0));
    auto font = fenkUiFontFor (this, 10.0f);
    g.setFont (italic ? font.italicised() : font);
    fenkui::drawText (g, label, area, juce::Justification::centredLeft, true);
    // Back to the upright font, so that italics affect the label and not the count.
    g.setFont (font);
    fenkui::drawText (g, juce::String (count), area, juce::Justification::centredRight, true);
}

//==============================================================================
juce::String FenkPresetFacetRailHeader::headerAt (int y) const
{
    // A header covers its top pixel but not its bottom edge, so adjoining headers don't both claim
    // a row.
    for (const auto& h : headers)
        if (y >= h.y && y < h.y + fenkbrowser::facetHeaderHeight)
            return h.title;
    return {};
}

void FenkPresetFacetRailHeader::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown() || onHeaderRightClick == nullptr)
        return;
    for (const auto& h : headers)
        if (e.y >= h.y && e.y < h.y + fenkbrowser::facetHeaderHeight)
        {
            onHeaderRightClick (h.title);
            return;
        }
}

void FenkPresetFacetRailHeader::paint (juce::Graphics& g)
{
    g.setColour (fenkScaleByPanelAlpha (this, fenkpalette::dimText));
    // Used when the component's look and feel is not a FenkLookAndFeel, which would otherwise
    // supply the base font.
    juce::Font font ("Verdana", "Regular", 10.0f);
    if (dynamic_cast<FenkLookAndFeel*> (&getLookAndFeel()) != nullptr)
    {
        font = FenkLookAndFeel::getBaseFont();
        if (font.getHeight() != 10.0f)
            font.setHeight (10.0f);
    }
    g.setFont (font.boldened());
    for (const auto& h : headers)
        fenkui::drawText (g, h.title, juce::Rectangle<int> (4, h.y, juce::jmax (0, getWidth() - 8), fenkbrowser::facetHeaderHeight),
                    juce::Justification::centredLeft, true);
}

juce::String FenkPresetFacetRailHeader::getTooltip()
{
    if (headerTooltip == nullptr)
        return {};
    // getTooltip receives no position, so the header is found from the current mouse position.
    // Between headers the text is empty and no tooltip appears.
    const auto title = headerAt (getMouseXYRelative().y);
    return title.isNotEmpty() ? headerTooltip (title) : juce::String();
}
