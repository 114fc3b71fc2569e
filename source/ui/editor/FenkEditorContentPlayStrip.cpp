// FenkEditorContent: the PLAY slot strip in the PLAY header (tiles, the
// EDITING caption, clicks and double-clicks, the inline name editor) and the
// PLAY status display (held notes, input note, step, voices).

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkSectionFlags.h"
#include "ui/foundation/FenkPalette.h"
#include "state/FenkSectionFlags.h"
#include "state/FenkValueText.h"
#include "ui/foundation/FenkIconButtons.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

namespace
{
namespace sections = fenkeditorsections;

const juce::Colour activeTileColour { 0xFF18230D };
const juce::Colour voicesWarningColour { 0xFFFFAA33 };

// Reads the parameter's current value. The fallback stands in when no parameter has this id, so
// each caller picks what a missing one means: -1 for the label mode, 0 (off) for "play_on".
float rawValue (FenkAudioProcessor& p, const char* id, float fallback)
{
    if (auto* v = p.parameters.getRawParameterValue (id))
        return v->load();
    return fallback;
}

int labelMode (FenkAudioProcessor& p) { return (int) rawValue (p, "play_triggeroctave", -1.0f); }

// The slot is clamped to 0..11, so -1 would answer for slot 0. Callers that may hold "no slot"
// have to test for a negative number first, as playEditingCaption() and the click handlers do.
bool slotUsed (FenkAudioProcessor& p, int slot) { return p.playSlotBank.slot (juce::jlimit (0, 11, slot)).used; }
} // namespace

//==============================================================================
// PLAY on/off dot: lit while "play_on" is above 0.5, dimmed (brightness x 0.45)
// otherwise; drawn whether the section is open or not.

void FenkEditorContent::paintPlayOnDot (juce::Graphics& g)
{
    // The last argument asks for the dimmed look, hence the inverted test. A missing "play_on"
    // reads as 0 and so shows as off.
    paintBypassDot (g, laidOut.bypassDots[sections::play], rawValue (processor, "play_on", 0.0f) <= 0.5f);
}

//==============================================================================
// Slot strip

void FenkEditorContent::paintPlaySlotStrip (juce::Graphics& g)
{
    if (sectionView.sectionCollapsed[sections::play] || laidOut.playSlotStrip.isEmpty())
        return;
    const int active = processor.playRuntime.activePlaySlot;
    const int selected = processor.playRuntime.editPlaySlot;
    const int mode = labelMode (processor);
    const auto font = FenkLookAndFeel::getBaseFont();
    const double opacity = panelAlpha();
    // Outlines, texts and marks fade with the panel opacity; the tile fills below are painted at
    // full strength.
    auto scaled = [opacity] (juce::Colour c) { return fenkScaleAlpha (c, opacity); };

    for (int i = 0; i < 12; ++i)
    {
        const auto tile = laidOut.playSlotTiles[(size_t) i];
        if (tile.isEmpty())
            continue;
        // Active (playing) and selected (edited) are independent. Active changes the fill, text
        // and mark colours, selected only the outline, so one tile can show both.
        const bool isActive = i == active;
        const bool used = slotUsed (processor, i);
        g.setColour (isActive ? activeTileColour : fenkpalette::field);
        g.fillRect (tile);
        if (i == selected)
        {
            g.setColour (scaled (fenkpalette::text));
            g.drawRect (tile, 2);
        }
        else
        {
            g.setColour (scaled (fenkpalette::dimText.withAlpha ((juce::uint8) 0x99)));
            g.drawRect (tile, 1);
        }
        // An empty slot's number is fainter than a used one's, yet at least
        // 4.5:1 against the tile (0xAA over the field: #7F7F7F).
        const auto textColour = isActive ? fenkpalette::accentA
                                         : (used ? fenkpalette::dimText : fenkpalette::dimText.withAlpha ((juce::uint8) 0xAA));
        g.setColour (scaled (textColour));
        g.setFont (font.withHeight (8.5f));
        // The label box leaves out the bottom 3 px, where the mark of a used slot goes. The height
        // is held at 0 or more for very low tiles.
        fenkui::drawText (g, playSlotLabel (i, mode), tile.withHeight (std::max (0, tile.getHeight() - 3)),
                    juce::Justification::centred, true);
        if (used)
        {
            g.setColour (scaled (isActive ? fenkpalette::accentA : fenkpalette::dimText));
            // A bar 8 px wide, centred, ending 1 px above the tile's bottom edge. A tile at x 100
            // that is 30 wide gets it from 100 + 15 - 4 = 111 to 119.
            g.fillRect (tile.getX() + tile.getWidth() / 2 - 4, tile.getBottom() - 3, 8, 2);
        }
    }

    const auto caption = playEditingCaption();
    if (caption.isNotEmpty())
    {
        g.setColour (scaled (fenkpalette::accentA));
        g.setFont (font.withHeight (9.0f));
        // The caption sits outside the strip: a 190 px box that ends 10 px left of it,
        // right-aligned so that the text stays next to the tiles whatever its length.
        fenkui::drawText (g, caption, laidOut.playSlotStrip.getX() - 200, laidOut.playSlotStrip.getY(), 190, laidOut.playSlotStrip.getHeight(),
                    juce::Justification::centredRight, true);
    }
}

juce::String FenkEditorContent::playEditingCaption() const
{
    // A negative edit slot means that no stored slot is being edited. The caption is then empty
    // and paintPlaySlotStrip() draws none.
    const int edited = playSlotBinder.getEditSlot();
    if (edited < 0)
        return {};
    const int mode = labelMode (processor);
    const int active = processor.playRuntime.activePlaySlot;
    juce::String caption = "EDITING " + playSlotLabel (edited, mode);
    if (! slotUsed (processor, edited))
        caption << " (NEW)";
    // The separator is a middle dot given as UTF-8 bytes, so it has to go through fromUTF8. With
    // slot 2 edited, not yet used and nothing active, the text is "EDITING", the label of slot 2,
    // "(NEW)", the dot and "PLAYING LIVE".
    caption << juce::String::fromUTF8 (" \xc2\xb7 PLAYING ") << (active >= 0 ? playSlotLabel (active, mode) : "LIVE");
    return caption;
}

// Gives the index of the tile under a point in this component's coordinates, or -1. A tile with an
// empty rectangle contains no point, so it can't be hit.
int FenkEditorContent::playSlotTileAt (juce::Point<int> p) const
{
    for (int i = 0; i < 12; ++i)
        if (laidOut.playSlotTiles[(size_t) i].contains (p))
            return i;
    return -1;
}

bool FenkEditorContent::playSlotTileClicked (const juce::MouseEvent& e)
{
    if (sectionView.sectionCollapsed[sections::play])
        return false;
    // The event may come from a child component, so its position is converted to this component's
    // coordinates, in which the tiles are laid out.
    const int slot = playSlotTileAt (e.getEventRelativeTo (this).getPosition());
    if (slot < 0)
        return false;
    if (e.mods.isPopupMenu())
    {
        // A right click opens the menu for the slot under the mouse without selecting it, so the
        // edited slot stays as it was.
        showPlaySlotMenu (slot);
        return true;
    }
    processor.selectPlaySlot (slot);
    // Refreshed after the processor has changed its selection; the other way round the binder
    // would still be working from the previous slot.
    playSlotBinder.refreshBinding();
    repaint (laidOut.playSlotStrip);
    return true;
}

// A double click plays the slot. An empty one is captured first, so the launch that follows has
// something stored to play; a used one is launched as it is and keeps its contents.
bool FenkEditorContent::playSlotTileDoubleClicked (const juce::MouseEvent& e)
{
    if (sectionView.sectionCollapsed[sections::play])
        return false;
    const int slot = playSlotTileAt (e.getEventRelativeTo (this).getPosition());
    if (slot < 0)
        return false;
    // Each operation records its own named step.
    if (! slotUsed (processor, slot))
        processor.capturePlaySlot (slot, &processor.undoManager);
    processor.launchPlaySlot (slot, &processor.undoManager);
    // The launch sets parameters, which reach the state tree (and so the
    // launch's step) only on the parameter timer: flush them into it now and
    // close it, or they would join the next edit's step.
    processor.flushParamsToState();
    processor.undoManager.beginNewTransaction();
    playSlotBinder.refreshBinding();
    repaint (laidOut.playSlotStrip);
    return true;
}

void FenkEditorContent::commitPlaySlotRename()
{
    fenkRestoreLabelBounds (playRenameLabel);
    // Take the slot first: hiding the label below closes its editor again.
    const int slot = playView.playRenameSlot;
    // With the slot cleared to -1, a second call caused by hiding the label finds nothing to
    // rename and can't record the rename twice.
    playView.playRenameSlot = -1;
    if (slot >= 0)
    {
        const auto name = playRenameLabel.editorText.trim();
        // Names are compared after trimming, so closing the editor unchanged, or with only spaces
        // added around the name, records no undo step.
        if (name != processor.playSlotBank.slot (slot).name)
            processor.renamePlaySlot (slot, name, &processor.undoManager);
    }
    playRenameLabel.setVisible (false);
    repaint (laidOut.playSlotStrip);
}

//==============================================================================
// Status display

juce::String FenkEditorContent::playVoicesText (int sounding, int polyphony, bool compact) const
{
    // The compact form only drops the spaces around the slash: "VOICES 12 / 16" becomes "VOICES
    // 12/16". paintPlayStatus() uses it when the long form does not fit beside the step text.
    return "VOICES " + juce::String (sounding) + (compact ? "/" : " / ") + juce::String (polyphony);
}

void FenkEditorContent::paintPlayStatus (juce::Graphics& g)
{
    if (sectionView.sectionCollapsed[sections::play] || playView.playStatusArea.isEmpty())
        return;
    const auto A = playView.playStatusArea;
    const double opacity = panelAlpha();
    auto scaled = [opacity] (juce::Colour c) { return fenkScaleAlpha (c, opacity); };

    if (isSkinActive())
    {
        paintBackdrop (g, *this, A);
        fenkcarapace::drawTintedFrame (g, A.toFloat(), 3.0f, fenkpalette::field, false, 1.0f);
    }
    else
    {
        g.setColour (scaled (fenkpalette::dimText.withAlpha ((juce::uint8) 0x80)));
        g.drawRect (A, 1);
    }

    const auto monitor = processor.getPlayMonitor();
    // Held to 0..12, the number of dots drawn below, whatever count the monitor reports.
    const int held = std::min (12, std::max (0, (int) monitor.heldCount));
    const bool on = rawValue (processor, "play_on", 0.0f) > 0.5f;
    const auto font = FenkLookAndFeel::getBaseFont();
    g.setFont (font);

    // The input note replaces the dots only while PLAY is on. With PLAY off the dots are shown
    // even if "play_source" is above 0.5.
    if (on && rawValue (processor, "play_source", 0.0f) > 0.5f)
    {
        // Relaxed order is enough because the note is only displayed and no other data is read on
        // the strength of it. A negative value means no note and shows as "INPUT --".
        const int note = processor.playRuntime.playInputNote.load (std::memory_order_relaxed);
        if (note < 0)
        {
            g.setColour (scaled (fenkpalette::dimText.withAlpha ((juce::uint8) 0x99)));
            fenkui::drawText (g, "INPUT --", A.getX(), A.getY() + 3, A.getWidth(), 14, juce::Justification::centred, false);
        }
        else
        {
            g.setColour (scaled (fenkpalette::accentA));
            fenkui::drawText (g, "INPUT " + fenktext::midiNoteName (note), A.getX(), A.getY() + 3, A.getWidth(), 14,
                        juce::Justification::centred, false);
        }
    }
    else
    {
        // Twelve dots of 8 px at a 12 px pitch take 11 * 12 + 8 = 140 px, which is centred here.
        // In an area 200 wide the first dot starts 30 px in.
        const int x0 = A.getX() + (A.getWidth() - 140) / 2;
        for (int j = 0; j < 12; ++j)
        {
            g.setColour (scaled (fenkpalette::accentA.withAlpha (j < held ? 0.9f : 0.15f)));
            g.fillEllipse ((float) (x0 + 12 * j), (float) (A.getY() + 6), 8.0f, 8.0f);
        }
    }

    // Step 0 is a real step and shows as "STEP 0". A negative step, or PLAY switched off, gives
    // "IDLE".
    const juce::String step = on && monitor.currentStep >= 0 ? "STEP " + juce::String (monitor.currentStep) : "IDLE";
    g.setColour (scaled (fenkpalette::dimText));
    if (! on)
    {
        fenkui::drawText (g, step, A.getX(), A.getY() + 18, A.getWidth(), 14, juce::Justification::centred, false);
        return;
    }
    // Step and voices share this line, one at each end. Its inset of 8 px per side is the 16 px
    // taken off in the width test below.
    const juce::Rectangle<int> line { A.getX() + 8, A.getY() + 18, A.getWidth() - 16, 14 };
    fenkui::drawText (g, step, line, juce::Justification::centredLeft, false);

    const int sounding = processor.midiIntake.shownVoicePeak.load (std::memory_order_relaxed);
    const int polyphony = readProcessPolyphony();
    auto width = [&font] (const juce::String& t) { return (int) std::ceil (font.getStringWidthFloat (t)); };
    auto voices = playVoicesText (sounding, polyphony, false);
    // Both texts plus a gap of 8 px have to fit the line, or they would run into each other.
    if (width (step) + 8 + width (voices) > A.getWidth() - 16)
        voices = playVoicesText (sounding, polyphony, true);
    // Warns from 80 percent of the polyphony, in whole numbers to avoid a division. With 16
    // voices, 13 sounding gives 65 >= 64 and warns, while 12 gives 60 and does not.
    g.setColour (scaled (5 * sounding >= 4 * polyphony ? voicesWarningColour : fenkpalette::dimText));
    fenkui::drawText (g, voices, line, juce::Justification::centredRight, false);
}
