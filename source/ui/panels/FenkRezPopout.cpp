/*
 * Shows the resonator's spectra, peaks, pitches and output history in a larger window with its own
 * view options. On a tick, setSnapshot takes fresh data or decay lets the old picture sink; both
 * update the per-bin levels, push a waterfall row and repaint the plot. setStatus feeds the footer
 * and the side-chain pitch history separately. Option clicks change the view state, save it and
 * refresh the item texts. layoutControls derives the plot, spectrum and waterfall areas that
 * painting, hover and the axis mappings rely on, so it has to run whenever the size or the
 * waterfall option changes.
 */
#include "ui/panels/FenkRezPopout.h"

#include "library/FenkUserSettings.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/panels/FenkRezSnapshotParts.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <algorithm>
#include <cmath>

namespace fenkrez
{
// The position in this table is what gets saved under rezPopRange, so reordering entries changes
// the meaning of stored settings.
const std::array<RezPopout::Range, RezPopout::rangeCount> RezPopout::ranges = { {
    { "FULL", 20.0f, 20000.0f },
    { "LOW", 20.0f, 500.0f },
    { "MID", 100.0f, 5000.0f },
    { "HIGH", 1000.0f, 20000.0f },
} };
// Level spans in dB, also saved by index: the default index 1 selects 90.
const std::array<int, RezPopout::dbRangeCount> RezPopout::dbSpans = { { 60, 90, 120 } };

namespace
{
struct ToggleSpec
{
    const char* text;
    const char* tip;
};
// Indexed by the toggle constants, so the order must match them and the on array in refreshItems.
const ToggleSpec toggleSpecs[RezPopout::toggleCount] = {
    { "IN", "IN - show the input spectrum (the dim fill)." },
    { "OUT", "OUT - show the resonator output (the pink line)." },
    { "WATERFALL", "WATERFALL - the output over time below the spectrum, newest on top. Brighter pink is louder." },
    { "PEAK HOLD", "PEAK HOLD - keep the loudest level reached at each frequency as a thin line that slowly sinks." },
    { "FREEZE", "FREEZE - holds the picture so you can inspect it. This freezes the DISPLAY only, never the audio "
                "(that is the module's own FREEZE)." },
};

// The saved view options: key, default.
struct SettingKey
{
    const char* key;
    int fallback;
};
// FREEZE has no key here because it is not kept between sessions.
const SettingKey keyIn { "rezPopIn", 1 }, keyOut { "rezPopOut", 1 }, keyWaterfall { "rezPopWf", 1 },
    keyPeak { "rezPopPeak", 0 }, keyRange { "rezPopRange", 0 }, keyDb { "rezPopDb", 1 };

constexpr int flowItemCount = RezPopout::toggleCount + RezPopout::rangeCount + RezPopout::dbRangeCount;

// Extra space before the first item of a group (WATERFALL, FULL, 60).
int gapBefore (int flowIndex) noexcept
{
    if (flowIndex == RezPopout::toggleWaterfall)
        return 6;
    if (flowIndex == RezPopout::toggleCount || flowIndex == RezPopout::toggleCount + RezPopout::rangeCount)
        return 14;
    return 0;
}

// Rises to a louder level at once but sinks at most 2.5 dB per call: shown -20 with fresh -60
// gives -22.5, then -25. The result does not sink below floorDb.
float fallTo (float shown, float fresh) noexcept
{
    return fresh > shown ? fresh : std::max (shown - 2.5f, RezPopout::floorDb);
}
} // namespace

RezPopout::RezPopout()
{
    // An opaque component must cover its whole area in paint, since nothing behind it is drawn.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    buildItems();
    closeButton.setColour (juce::TextButton::buttonColourId, fenkpalette::field);
    closeButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    closeButton.setTooltip ("Close the REZN8R window (Escape).");
    closeButton.onClick = [this] { requestClose (*this); };
    addAndMakeVisible (closeButton);

    inputDb.fill (floorDb);
    outputDb.fill (floorDb);
    peakDb.fill (noPeakDb);
    rawOutputDb.fill (0.0f);
    // One row of binCount levels for each history row, filled with the same value that marks an
    // absent peak. The cast makes the product a size_t before it can overflow an int.
    waterfallHistory.assign ((size_t) historyRows * binCount, noPeakDb);
    // buildItems marks every item unselected, so the current state is applied here.
    refreshItems();
}

RezPopout::~RezPopout() = default;

void RezPopout::buildItems()
{
    for (int i = 0; i < toggleCount; ++i)
    {
        auto& item = toggleItems[(size_t) i];
        item.setText (toggleSpecs[i].text, TextItem::unselected);
        item.setTooltip (toggleSpecs[i].tip);
        // The index is captured by value because the loop variable is gone when the click arrives.
        item.onClick = [this, i] { toggle (i); };
    }
    for (int i = 0; i < rangeCount; ++i)
    {
        const auto& r = ranges[(size_t) i];
        auto& item = rangeItems[(size_t) i];
        item.setText (r.label, TextItem::unselected);
        item.setTooltip ("RANGE " + juce::String (r.label) + " - the frequency axis shows "
                         + juce::String (juce::roundToInt (r.lowHz)) + " Hz to " + juce::String (juce::roundToInt (r.highHz))
                         + " Hz.");
        item.onClick = [this, i] { selectRange (i); };
    }
    for (int i = 0; i < dbRangeCount; ++i)
    {
        const juce::String span (dbSpans[(size_t) i]);
        auto& item = dbRangeItems[(size_t) i];
        item.setText (span, TextItem::unselected);
        item.setTooltip ("DB RANGE " + span + " - the level axis spans 0 dB down to -" + span + " dB.");
        item.onClick = [this, i] { selectDbRange (i); };
    }
    for (int i = 0; i < flowItemCount; ++i)
    {
        makePointingHand (itemAt (i));
        addAndMakeVisible (itemAt (i));
    }
}

// Maps one running index over three groups, in the order they are laid out: toggles, frequency
// ranges, dB ranges. With five toggles and four ranges, index 7 is MID and index 10 is the 90 dB
// item. Indices past the end give the last dB item; negative ones are not accepted.
TextItem& RezPopout::itemAt (int flowIndex)
{
    if (flowIndex < toggleCount)
        return toggleItems[(size_t) flowIndex];
    if (flowIndex < toggleCount + rangeCount)
        return rangeItems[(size_t) (flowIndex - toggleCount)];
    return dbRangeItems[(size_t) juce::jlimit (0, dbRangeCount - 1, flowIndex - toggleCount - rangeCount)];
}

//==============================================================================
// Settings

void RezPopout::setProcessor (FenkAudioProcessor* p)
{
    processor = p;
    // The settings live inside the processor, so this pointer is valid only as long as the
    // processor is. Passing null drops both pointers.
    setSettings (p != nullptr ? &p->userSettings : nullptr);
}

// Loads the saved view options and brings items and layout in line with them. With null the
// current options stay as they are and later changes are not saved.
void RezPopout::setSettings (FenkUserSettings* s)
{
    settings = s;
    if (settings != nullptr)
    {
        const auto flag = [this] (const SettingKey& k) { return settings->getInt (k.key, k.fallback) != 0; };
        showInput = flag (keyIn);
        showOutput = flag (keyOut);
        showWaterfall = flag (keyWaterfall);
        peakHold = flag (keyPeak);
        // A stored index may lie outside the table, so it is clamped: 9 becomes 3, the HIGH range.
        rangeIndex = juce::jlimit (0, rangeCount - 1, settings->getInt (keyRange.key, keyRange.fallback));
        dbRangeIndex = juce::jlimit (0, dbRangeCount - 1, settings->getInt (keyDb.key, keyDb.fallback));
        if (! peakHold)
            peakDb.fill (noPeakDb);
    }
    // A freeze does not survive a change of settings, so the picture starts live again.
    frozen = false;
    refreshItems();
    // The waterfall option may have changed, which alters how the plot is split.
    layoutControls();
}

void RezPopout::saveViewSettings()
{
    if (settings == nullptr)
        return;
    settings->setValue (keyIn.key, showInput ? 1 : 0);
    settings->setValue (keyOut.key, showOutput ? 1 : 0);
    settings->setValue (keyWaterfall.key, showWaterfall ? 1 : 0);
    settings->setValue (keyPeak.key, peakHold ? 1 : 0);
    settings->setValue (keyRange.key, rangeIndex);
    settings->setValue (keyDb.key, dbRangeIndex);
}

void RezPopout::refreshItems()
{
    // Listed in the order of the toggle constants, because the loop pairs them by index.
    const bool on[toggleCount] = { showInput, showOutput, showWaterfall, peakHold, frozen };
    for (int i = 0; i < toggleCount; ++i)
        toggleItems[(size_t) i].setText (toggleSpecs[i].text, on[i] ? TextItem::selected : TextItem::unselected);
    for (int i = 0; i < rangeCount; ++i)
        rangeItems[(size_t) i].setText (ranges[(size_t) i].label,
                                        i == rangeIndex ? TextItem::selected : TextItem::unselected);
    for (int i = 0; i < dbRangeCount; ++i)
        dbRangeItems[(size_t) i].setText (juce::String (dbSpans[(size_t) i]),
                                          i == dbRangeIndex ? TextItem::selected : TextItem::unselected);
}

void RezPopout::toggle (int which)
{
    switch (which)
    {
        case toggleIn: showInput = ! showInput; break;
        case toggleOut: showOutput = ! showOutput; break;
        case toggleWaterfall: showWaterfall = ! showWaterfall; break;
        case togglePeakHold:
            peakHold = ! peakHold;
            // Old peaks are dropped so that switching PEAK HOLD on again starts from the present
            // signal.
            if (! peakHold)
                peakDb.fill (noPeakDb);
            break;
        case toggleFreeze: frozen = ! frozen; break;
        // An unknown index leaves before anything is saved or repainted.
        default: return;
    }
    if (which != toggleFreeze)
        saveViewSettings();
    refreshItems();
    // Of these options only the waterfall changes the geometry; the others need just a repaint.
    if (which == toggleWaterfall)
        layoutControls();
    repaint();
}

void RezPopout::selectRange (int i)
{
    i = juce::jlimit (0, rangeCount - 1, i);
    // Choosing the range already shown skips the save and the costlier image rebuild.
    if (i != rangeIndex)
    {
        rangeIndex = i;
        saveViewSettings();
        refreshItems();
        rebuildWaterfallImage();
    }
    repaint();
}

void RezPopout::selectDbRange (int i)
{
    i = juce::jlimit (0, dbRangeCount - 1, i);
    if (i != dbRangeIndex)
    {
        dbRangeIndex = i;
        saveViewSettings();
        refreshItems();
        rebuildWaterfallImage();
    }
    repaint();
}

//==============================================================================
// Intake

void RezPopout::setSnapshot (const FenkRezUiSnapshot& s)
{
    // The whole snapshot is ignored while frozen, so levels, pitches, peaks and waterfall all hold
    // still together.
    if (frozen)
        return;
    snapshot = sanitisedSnapshot (s);
    hasSignal = snapshot.bands > 0;
    ticksSinceSnapshot = 0;
    // Without fine data each coarse band fills four neighbouring bins: bins 0 to 3 read band 0,
    // bins 4 to 7 read band 1.
    const bool fine = snapshot.fineBands > 0;
    for (int j = 0; j < binCount; ++j)
    {
        // With no signal both inputs stay at the floor, so the shown curves sink gradually instead
        // of vanishing.
        float a = floorDb, b = floorDb;
        if (hasSignal)
        {
            a = fine ? snapshot.inFine[(size_t) j] : snapshot.inBands[(size_t) (j / 4)];
            b = fine ? snapshot.outFine[(size_t) j] : snapshot.outBands[(size_t) (j / 4)];
        }
        // Kept without the slow fall, unlike outputDb.
        rawOutputDb[(size_t) j] = b;
        inputDb[(size_t) j] = fallTo (inputDb[(size_t) j], a);
        outputDb[(size_t) j] = fallTo (outputDb[(size_t) j], b);
        // The peak follows the raw output, not the smoothed curve, and sinks 0.15 dB per snapshot:
        // a peak of -12 over a level of -30 becomes -12.15.
        peakDb[(size_t) j] = peakHold ? std::max (b, peakDb[(size_t) j] - 0.15f) : noPeakDb;
    }
    if (! hasSignal)
    {
        // A snapshot without bands may still carry counts, which would leave pitches and partials
        // standing over an empty plot.
        snapshot.noteCount = 0;
        snapshot.partialCount = 0;
    }
    pushWaterfallRow();
    repaint (plotArea);
    repaintFooterOnNewCounts();
}

void RezPopout::repaintFooterOnNewCounts()
{
    // The plot labels the pitches at once; the footer counts them with it.
    if (snapshot.noteCount == footerNoteCount && snapshot.partialCount == footerPartialCount)
        return;
    // Remembering the counts keeps the footer from being repainted on every tick while they stay
    // the same.
    footerNoteCount = snapshot.noteCount;
    footerPartialCount = snapshot.partialCount;
    repaint (footerArea());
}

// Counterpart of setSnapshot for a tick without new data. Counting stops while frozen, so a held
// picture does not age.
void RezPopout::decay()
{
    if (frozen)
        return;
    ++ticksSinceSnapshot;
    // Pitches and partials survive six missed ticks, which bridges short gaps, and are dropped on
    // the seventh.
    if (ticksSinceSnapshot > 6)
    {
        snapshot.noteCount = 0;
        snapshot.partialCount = 0;
        hasSignal = false;
        repaintFooterOnNewCounts();
    }
    bool fell = false;
    for (int j = 0; j < binCount; ++j)
    {
        // The raw level drops at once while the two shown curves sink 2.5 dB per tick.
        rawOutputDb[(size_t) j] = floorDb;
        for (auto* v : { &inputDb[(size_t) j], &outputDb[(size_t) j] })
            if (*v > floorDb)
            {
                *v = std::max (*v - 2.5f, floorDb);
                fell = true;
            }
        if (peakHold)
            peakDb[(size_t) j] -= 0.15f;
    }
    // Lets an idle plot stop repainting once the curves have reached the floor. The limit of 8
    // still includes tick 7, so the picture is drawn once more after the pitches were dropped. A
    // visible waterfall keeps running, as it has to scroll on through silence.
    if (ticksSinceSnapshot < 8 || fell || showWaterfall)
    {
        pushWaterfallRow();
        repaint (plotArea);
    }
}

void RezPopout::setStatus (const FenkRezPopoutStatus& st)
{
    // The pitch history grows only in side-chain mode, by one entry per call, so its time scale
    // follows the rate at which setStatus is called.
    if (st.mode == FenkRezPopoutStatus::modeSidechain)
    {
        // The finite test is needed because infinity would pass the comparison with 1.
        const bool pitched = st.trackerState > 1 && st.trackedHz > 1.0f && std::isfinite (st.trackedHz);
        // Zero can mark "no pitch" because the log2 of a frequency above 1 Hz is greater than
        // zero.
        pitchHistory[(size_t) historyIndex] = pitched ? std::log2 (st.trackedHz) : 0.0f;
        voicedHistory[(size_t) historyIndex] = st.trackerState == 3;
        // A ring buffer: historyIndex is the next slot to write and, once the buffer is full, also
        // the oldest entry.
        historyIndex = (historyIndex + 1) % pitchHistorySize;
        historyCount = std::min (historyCount + 1, pitchHistorySize);
    }
    else if (historyCount > 0)
    {
        // Leaving side-chain mode empties the history through its count; the stored values need no
        // clearing.
        historyIndex = 0;
        historyCount = 0;
    }

    // Must be compared before status is overwritten. The tracker state and frequency are left out
    // because they can change on each call; in side-chain mode the footer is repainted for them
    // anyway, without redrawing the plot.
    const bool same = st.modeName == status.modeName && st.detail == status.detail && st.sizeText == status.sizeText
                      && st.decayText == status.decayText && st.scaleMask == status.scaleMask
                      && st.rootPitchClass == status.rootPitchClass && st.mode == status.mode;
    status = st;
    const auto footer = footerArea();
    if (same)
    {
        if (st.mode == FenkRezPopoutStatus::modeSidechain)
            repaint (footer);
        return;
    }
    repaint (footer);
    repaint (plotArea);
}

//==============================================================================
// Geometry

RezPopout::Range RezPopout::currentRange() const noexcept
{
    return ranges[(size_t) juce::jlimit (0, rangeCount - 1, rangeIndex)];
}

float RezPopout::levelSpanDb() const noexcept
{
    if (dbRangeIndex < 0)
        return (float) dbSpans[0];
    return (float) dbSpans[(size_t) std::min (dbRangeIndex, dbRangeCount - 1)];
}

float RezPopout::xForHz (float hz) const noexcept
{
    // Logarithmic position within the selected range. In FULL, 200 Hz lies log(10) / log(1000), a
    // third of the way along: x 240 for a plot 600 wide starting at 40. Frequencies outside the
    // range give an x outside the plot, so callers have to clip.
    const auto r = currentRange();
    return std::log (std::max (hz, 0.001f) / r.lowHz) / std::log (r.highHz / r.lowHz) * (float) plotArea.getWidth()
           + (float) plotArea.getX();
}

float RezPopout::yForDb (float db) const noexcept
{
    const float s = levelSpanDb();
    // 0 dB is the top edge and minus the span the bottom; levels beyond stick to the edges. With a
    // 90 dB span, -45 dB is halfway up.
    return (float) spectrumArea.getBottom() - (float) spectrumArea.getHeight() * juce::jlimit (0.0f, 1.0f, (db + s) / s);
}

// Flows the items into rows, then gives the remaining height to the plot. Item widths come from
// their current texts, so the texts must be set before this runs.
void RezPopout::layoutControls()
{
    const auto font = fenkUiFontFor (this, 9.0f);
    int x = 34, y = 34, rows = 1;
    for (int i = 0; i < flowItemCount; ++i)
    {
        auto& item = itemAt (i);
        item.setFont (font);
        item.fontHeight = 9.0f;
        const int w = (int) std::ceil (font.getStringWidthFloat (item.getText())) + 14;
        int gap = 0;
        // x is still 34 only at the start of a row. The first item there gets no gap and is not
        // wrapped, so an item wider than the window cannot cause endless empty rows.
        if (x >= 35)
        {
            gap = gapBefore (i);
            if (x + gap + w > getWidth() - 12)
            {
                x = 34;
                y += 20;
                // The group gap is dropped when the item opens a new row, which keeps the rows
                // aligned on the left.
                gap = 0;
                ++rows;
            }
        }
        item.setBounds (x + gap, y, w, 18);
        x += gap + w;
    }
    itemRows = rows;
    // One row puts the plot at y 60 and two rows at 80, 8 pixels below the last item.
    const int top = rows * 20 + 40;
    // Leaves 12 pixels on the right and 48 below, whatever the number of rows. The minimum of 1
    // keeps both sizes positive in a tiny window.
    plotArea = { 40, top, std::max (getWidth() - 52, 1), std::max (getHeight() - (rows * 20 + 88), 1) };
    if (showWaterfall && plotArea.getHeight() >= 121)
    {
        // A plot 200 high gives the waterfall 60 and the spectrum 136, with a 4 pixel gap between
        // them. Below 121 the spectrum takes everything.
        const int h = juce::jlimit (36, 220, juce::roundToInt (0.3f * (float) plotArea.getHeight()));
        spectrumArea = plotArea.withHeight (std::max (plotArea.getHeight() - h - 4, 0));
        waterfallArea = { plotArea.getX(), plotArea.getBottom() - h, plotArea.getWidth(), h };
    }
    else
    {
        spectrumArea = plotArea;
        waterfallArea = {};
    }
    // The cached grid belongs to the old plot size; paint calls paintGridImage before drawing it
    // again.
    gridImage = {};
    rebuildWaterfallImage();
    repaint();
}

void RezPopout::resized()
{
    closeButton.setBounds (getWidth() - 34, 5, 28, 20);
    layoutControls();
}

//==============================================================================
// Mouse and keyboard

void RezPopout::updateHover (juce::Point<int> p)
{
    // Only x is tracked, with -1 for outside, so purely vertical moves inside the plot cause no
    // repaint.
    const int x = plotArea.contains (p) ? p.x : -1;
    if (x != hoverX)
    {
        hoverX = x;
        repaint (plotArea);
    }
}

void RezPopout::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.getPosition());
}

void RezPopout::mouseExit (const juce::MouseEvent&)
{
    if (hoverX >= 0)
    {
        hoverX = -1;
        repaint (plotArea);
    }
}

void RezPopout::mouseDown (const juce::MouseEvent& e)
{
    // The title strip left of the close button moves the window; presses elsewhere start no drag.
    if (e.y < titleHeight && e.x < closeButton.getX())
        startWindowDrag (e);
}

void RezPopout::mouseDrag (const juce::MouseEvent& e)
{
    // While the window itself is being moved the hover line stays where it was.
    if (! continueWindowDrag (e))
        updateHover (e.getPosition());
}

void RezPopout::mouseUp (const juce::MouseEvent& e)
{
    endWindowDrag (e);
}

juce::MouseCursor RezPopout::getMouseCursor()
{
    return cursorFor (*this, getMouseXYRelative().y < titleHeight);
}

bool RezPopout::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes other keys on, so shortcuts handled further up still work.
    if (! isPlainEscape (key))
        return false;
    requestClose (*this);
    return true;
}

//==============================================================================

juce::Colour RezPopout::dimText (float alpha) const
{
    return fenkScaleAlpha (fenkpalette::dimText, alpha);
}

void RezPopout::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    // Stays 1 on the plain background; a skinned panel supplies its own alpha for the title and
    // footer.
    float p = 1.0f;
    if (fenkcarapace::paintSkinnedPanel (g, this, bounds))
    {
        p = fenkcarapace::panelAlphaFor (this);
        fenkPaintWell (g, bounds.withHeight (titleHeight).toFloat());
    }
    else
    {
        g.fillAll (juce::Colour (0xFF1E1E1E));
        g.setColour (juce::Colour (0xFF080808));
        g.fillRect (bounds.withHeight (titleHeight));
        g.setColour (juce::Colour (0xFF262626));
        g.drawLine (0.0f, (float) titleHeight, (float) getWidth(), (float) titleHeight, 1.0f);
    }

    g.setColour (fenkScaleAlpha (fenkpalette::text, p));
    g.setFont (fenkUiFontFor (this, 13.0f).boldened());
    fenkui::drawText (g, "REZN8R", juce::Rectangle<int> (12, 0, getWidth() - 56, titleHeight), juce::Justification::centredLeft,
                true);

    // Before the first layout the plot area is empty, so only the background and title can be
    // drawn.
    if (plotArea.getWidth() < 1 || plotArea.getHeight() < 1)
        return;
    paintGridImage();
    if (gridImage.isValid())
        g.drawImageAt (gridImage, plotArea.getX(), plotArea.getY());
    {
        // Curves and pitch labels can fall outside the selected range, and the clip keeps them out
        // of the margins and the waterfall. The scope ends before the waterfall, hover line and
        // axes, which need the full area.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (spectrumArea);
        paintSpectra (g, pink());
        paintPitchLabels (g);
    }
    if (! waterfallArea.isEmpty() && waterfallImage.isValid())
        g.drawImageAt (waterfallImage, waterfallArea.getX(), waterfallArea.getY());
    // Tested again because a resize moves the plot without updating hoverX.
    if (hoverX >= plotArea.getX() && hoverX < plotArea.getRight())
    {
        g.setColour (juce::Colour (0x47FFFFFF));
        g.fillRect (hoverX, plotArea.getY(), 1, plotArea.getHeight());
        paintHoverReadout (g);
    }
    g.setColour (pinkByte (0x38));
    // Drawn one pixel outside the plot so the frame does not cover its edge columns.
    g.drawRect (plotArea.expanded (1), 1);
    paintAxes (g);
    paintFooter (g, p);
}
} // namespace fenkrez
