// FenkEditorContent: the ENGINES captions and frames, and the WAVETABLE
// display's waterfall: the 64 frames of the published table as traces
// receding up and to the right (cached as one image), the trail of recent
// positions, the cycle playing now, and the strip view of tables that sweep a
// timbre axis. Reads the generator's published set and the voice render's
// display positions with plain reads; message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkEditorShared.h"
#include "ui/editor/FenkWaterfall.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace sections = fenkeditorsections;

// jlimit hands a NaN straight back, because both of its comparisons fail, so the finite test has
// to come first. NaN and infinities end up at 0.
float clamp01 (float v) { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f; }

// Position 0..1 to the nearest of 64 frames: 0.25 gives 15.75 and so frame 16, and 1.0 gives 63.
// Bad input falls to frame 0 through clamp01, so the result can index a bank without a further
// check.
int frameOf (float position) { return juce::jlimit (0, 63, juce::roundToInt (clamp01 (position) * 63.0f)); }

const juce::Colour engineBCaption (0xFFB456FF);
const juce::Colour engineBFrame (0xFF923CD6);

// Builds a trace of `points` samples and strokes it (only with a non-empty
// clip and at least one segment).
struct TracePainter
{
    // Maps depth and phase or sample value to pixels. It must be built from the same inset
    // rectangle in paintWaterfall and drawWaterfallBackground, or the moving traces would not lie
    // on the cached ones.
    fenkwaterfall::Geometry geo;

    // `sample` is called with an index of 0..2047, whatever the number of points, so it must cover
    // a whole 2048-sample cycle. Fewer points only skip samples; nothing is averaged.
    template <typename Sample>
    void stroke (juce::Graphics& g, float depth, int points, Sample sample, juce::Colour colour, float thickness) const
    {
        // The two-point minimum also keeps the division by points - 1 below away from zero.
        if (g.getClipBounds().isEmpty() || points < 2)
            return;
        juce::Path path;
        for (int i = 0; i < points; ++i)
        {
            // With 257 points, point 128 has u = 0.5 and reads sample (int) 1023.5 = 1023. The
            // first and last points read samples 0 and 2047.
            const float u = (float) i / (float) (points - 1);
            float v = sample (juce::jlimit (0, 2047, (int) (u * 2047.0f)));
            // One bad sample becomes a point on the zero line, so no NaN coordinate gets into the
            // path.
            if (! std::isfinite (v))
                v = 0.0f;
            const float x = geo.pointX (depth, u), y = geo.pointY (depth, v);
            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (thickness));
    }

    // Thin background trace. The alpha of the passed colour is replaced by 0x61, about 38 percent,
    // so callers choose the hue only. A null cycle draws nothing.
    void cycle (juce::Graphics& g, float depth, const float* c, juce::Colour colour) const
    {
        if (c != nullptr)
            stroke (g, depth, 257, [c] (int i) { return c[i]; }, colour.withAlpha ((juce::uint8) 0x61), 1.0f);
    }
    // The coarsest trace, 121 points, since up to 48 of them can be drawn in one paint. An alpha
    // of 0.6 becomes 153 of 255.
    void trail (juce::Graphics& g, float depth, const float* c, float alpha) const
    {
        const auto a = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f));
        if (c != nullptr)
            stroke (g, depth, 121, [c] (int i) { return c[i]; }, fenkpalette::highlight.withAlpha (a), 1.0f);
    }
    // The playing cycle gets the finest sampling and the thickest line, so it stands out from the
    // 257-point background traces.
    void current (juce::Graphics& g, float depth, const float* c) const
    {
        if (c != nullptr)
            stroke (g, depth, 641, [c] (int i) { return c[i]; }, fenkpalette::highlight, 1.6f);
    }
    // Like current, but for a position between two banks: each sample is mixed linearly, with t =
    // 0 giving a and t = 1 giving b. Both cycles must exist, otherwise nothing is drawn.
    void blended (juce::Graphics& g, float depth, const float* a, const float* b, float t) const
    {
        if (a != nullptr && b != nullptr)
            stroke (g, depth, 641, [a, b, t] (int i) { return a[i] + (b[i] - a[i]) * t; }, fenkpalette::highlight, 1.6f);
    }
};
} // namespace

//==============================================================================
// ENGINES

void FenkEditorContent::paintEngineCaptions (juce::Graphics& g, int bodyTop)
{
    const int mode = processor.currentEngineMode();
    // Mode 2 dims the first engine and mode 0 the second; with another value both keep full
    // strength. The captions and frames below use the same rule.
    const float dims[2] = { mode == 2 ? 0.5f : 1.0f, mode == 0 ? 0.5f : 1.0f };
    const double alpha = panelAlpha();
    const auto font = FenkLookAndFeel::getBaseFont();
    g.setFont (font);
    for (int e = 0; e < 2; ++e)
    {
        // The second engine's column lies 453.75 to the right, so its "1" starts at 205.25 +
        // 453.75 = 659.
        const float offset = e == 0 ? 0.0f : 453.75f;
        const int a = juce::jlimit (0, 255, juce::roundToInt (juce::roundToInt (fenkpalette::dimText.getAlpha() * dims[e]) * alpha));
        g.setColour (fenklegible::onPanel (fenkpalette::dimText.withAlpha ((juce::uint8) a)));
        fenkui::drawText (g, "1", juce::roundToInt (offset + 205.25f), bodyTop + 16, 16, 14, juce::Justification::centred, false);
        fenkui::drawText (g, "2", juce::roundToInt (offset + 382.0f), bodyTop + 16, 16, 14, juce::Justification::centred, false);
    }
    const juce::String captions[2] = { "ENGINE A", "ENGINE B" };
    const juce::Colour colours[2] = { fenkpalette::accentA, engineBCaption };
    const bool inactive[2] = { mode == 2, mode == 0 };
    for (int e = 0; e < 2; ++e)
    {
        const auto area = laidOut.engineAreas[(size_t) e];
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;
        // The text width plus 14 is also the width of the gap that paintEngineFrame cuts into its
        // top line. Change both together, or the frame runs through the caption or leaves too wide
        // a gap.
        const int w = (int) font.getStringWidthFloat (captions[e]) + 14;
        // An inactive caption keeps 108 of 255, about 42 percent, before the panel's own alpha is
        // applied.
        const int a = juce::jlimit (0, 255, juce::roundToInt (alpha * (inactive[e] ? 108 : 255)));
        g.setColour (fenklegible::onPanel (colours[e].withAlpha ((juce::uint8) a)));
        fenkui::drawText (g, captions[e], area.getX() + area.getWidth() / 2 - w / 2, area.getY() - 1, w, 12,
                    juce::Justification::centred, false);
    }
}

// The captions passed here only measure the gap in each frame; paintEngineCaptions draws the
// words, so the strings must be the same in both. Each engine's keyButton gives its frame a lower
// edge.
void FenkEditorContent::paintEngineFrames (juce::Graphics& g, int bodyTop)
{
    const int mode = processor.currentEngineMode();
    paintEngineFrame (g, laidOut.engineAreas[0], &engines[0].keyButton, fenkpalette::accentA, "ENGINE A", mode == 2, bodyTop);
    paintEngineFrame (g, laidOut.engineAreas[1], &engines[1].keyButton, engineBFrame, "ENGINE B", mode == 0, bodyTop);
}

// Draws a rounded outline with a gap for the caption, then a light line inside the top and a dark
// one inside the bottom. `limit` may be null or not laid out yet; the frame then takes its default
// height.
void FenkEditorContent::paintEngineFrame (juce::Graphics& g, juce::Rectangle<int> area, const juce::Component* limit,
                                          juce::Colour colour, const juce::String& caption, bool inactive, int bodyTop)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    // The clip exclusion below must end with this frame, or later painting would also be missing
    // the caption's strip.
    juce::Graphics::ScopedSaveState save (g);
    const int w = (int) FenkLookAndFeel::getBaseFont().getStringWidthFloat (caption) + 14;
    // The gap covers y + 2 to y + 8. The outline's top stroke lies at y + 5 to y + 6.5 and the
    // light line at y + 6.75 to y + 7.75, so both are interrupted behind the caption.
    g.excludeClipRegion ({ area.getX() + area.getWidth() / 2 - w / 2, area.getY() + 2, w, 6 });
    const float left = (float) area.getX() - 6.0f, top = (float) area.getY() + 5.0f;
    const float right = (float) area.getRight() + 6.0f;
    float bottom = (float) bodyTop + 393.0f;
    // The frame ends 7 below the limit component but never lower than the default bottom, so a
    // limit placed further down does not stretch it.
    if (limit != nullptr && limit->getHeight() > 0)
        bottom = juce::jmin (bottom, (float) limit->getBottom() + 7.0f);
    const double p = panelAlpha();
    const auto a = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0 * (inactive ? 0.35 : 0.85) * p));
    g.setColour (colour.withAlpha (a));
    // The inset of 0.75 is half the 1.5 line width, which keeps the whole stroke inside left, top,
    // right and bottom.
    g.drawRoundedRectangle (left + 0.75f, top + 0.75f, juce::jmax (0.0f, right - left - 1.5f), juce::jmax (0.0f, bottom - top - 1.5f),
                            3.0f, 1.5f);
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x1F));
    g.fillRect (left + 4.0f, top + 1.75f, right - left - 8.0f, 1.0f);
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x49));
    g.fillRect (left + 4.0f, bottom - 2.75f, right - left - 8.0f, 1.0f);
}

//==============================================================================
// WAVETABLE

void FenkEditorContent::tickWaveDisplay (bool paused)
{
    // The set and the live table are compared by address further down, so a newly published set or
    // a table that comes or goes marks the display dirty without looking at its samples.
    const FenkTableSet* set = processor.tableGenerator.publishedTables();
    const float* live = processor.liveTable();
    const float x = processor.wavetableShownPosition();
    const float y = processor.curvedValueOf (processor.paramCache.get (FenkParamCache::position));

    // Each call counts as 1/30 second, so the trail fades at the intended speed only when this is
    // called 30 times a second. Ageing runs before new points are added, so a new point starts at
    // age 0.
    for (auto& t : waveDisplay.positionTrail)
        t.age += 1.0f / 30.0f;
    // Half a second is also where the alpha in paintWaterfall reaches 0, so a point is dropped
    // when it has become invisible. Change both together.
    waveDisplay.positionTrail.erase (std::remove_if (waveDisplay.positionTrail.begin(), waveDisplay.positionTrail.end(),
                                         [] (const TrailPoint& t) { return t.age >= 0.5f; }),
                         waveDisplay.positionTrail.end());

    // For kinds 1 and 3 the master position is the curved parameter value, otherwise the position
    // the processor shows. paintWaterfall makes the same choice; if they differed, the trail would
    // not follow the highlighted trace.
    const float main = clamp01 (set != nullptr && (set->kind == 1 || set->kind == 3) ? y : x);
    // A negative last value means nothing has been recorded yet. The last value moves only when a
    // point is added, so slow movement adds up: from 0.500, a tick at 0.502 adds nothing and one
    // at 0.504 adds a point.
    if (waveDisplay.trailLastMain < 0.0f || std::abs (main - waveDisplay.trailLastMain) > 0.003f)
    {
        waveDisplay.trailLastMain = main;
        waveDisplay.positionTrail.push_back ({ main, 0.0f });
    }
    float voices[16];
    // The count is limited to the array's 16 entries, and only the first n are read because the
    // array is not initialised.
    const int n = juce::jlimit (0, 16, processor.wavetableVoicePositions (voices));
    for (int i = 0; i < n; ++i)
    {
        // Each voice has its own last value, so several voices at different positions do not
        // trigger new points by alternating.
        const float v = clamp01 (voices[i]);
        if (waveDisplay.trailLastVoices[(size_t) i] < 0.0f || std::abs (v - waveDisplay.trailLastVoices[(size_t) i]) > 0.003f)
        {
            waveDisplay.trailLastVoices[(size_t) i] = v;
            waveDisplay.positionTrail.push_back ({ v, 0.0f });
        }
    }
    // New points are appended, so erasing from the front drops the oldest. This bounds the cost of
    // a paint when many voices move at once.
    if (waveDisplay.positionTrail.size() > 48)
        waveDisplay.positionTrail.erase (waveDisplay.positionTrail.begin(), waveDisplay.positionTrail.end() - 48);

    // While the trail holds points the display is dirty on every tick, because their fading needs
    // repainting even when the position stands still.
    if (set != waveDisplay.shownDisplaySet || live != waveDisplay.shownLiveTable || std::abs (x - waveDisplay.shownMorphPosition) > 5.0e-4f
        || ! waveDisplay.positionTrail.empty())
        waveDisplay.waveDisplayDirty = true;
    waveDisplay.shownDisplaySet = set;
    waveDisplay.shownLiveTable = live;
    waveDisplay.shownMorphPosition = x;
    // A paused tick leaves the dirty flag set, so a change made during the pause is painted on the
    // first tick after it.
    if (! waveDisplay.waveDisplayDirty || paused)
        return;
    waveDisplay.waveDisplayDirty = false;
    if (! sectionView.sectionCollapsed[sections::wavetable] && ! laidOut.wavetableDisplayArea.isEmpty())
        repaint (laidOut.wavetableDisplayArea.getIntersection (getLocalBounds()));
}

// An empty rectangle contains no point, so a label that is not drawn leaves no area behind.
void FenkEditorContent::clearWaterfallLabels()
{
    waveDisplay.masterLabelBounds = {};
    waveDisplay.stripLabelBounds = {};
}

// Draws the cached or freshly traced background first and the moving traces over it, then the two
// view labels. The view is chosen by stripView and, within the strip view, by the set's kind.
void FenkEditorContent::paintWaterfall (juce::Graphics& g)
{
    const auto D = laidOut.wavetableDisplayArea;
    g.setColour (fenkpalette::shade);
    g.fillRoundedRectangle (D.toFloat(), 5.0f);

    const FenkTableSet* set = processor.tableGenerator.publishedTables();
    const bool hasStrip = set != nullptr && set->kind != 0;
    // A table without a strip axis forces the master view, and the choice is stored: the strip
    // view does not come back by itself with the next strip table.
    if (! hasStrip)
        waveDisplay.stripView = false;
    // Cleared before the early returns, so only a paint that reaches the end with a strip table
    // leaves label bounds behind.
    clearWaterfallLabels();
    if (set == nullptr || set->banks.empty())
        return;

    const float* live = processor.liveTable();
    // The margin of 16 on each side must match the one in drawWaterfallBackground. The lower limit
    // of 0 keeps a tiny display from getting a negative size.
    const auto R = D.reduced (16).withWidth (juce::jmax (0, D.getWidth() - 32)).withHeight (juce::jmax (0, D.getHeight() - 32));
    TracePainter tp { { (float) R.getX(), (float) R.getY(), (float) R.getWidth(), (float) R.getHeight() } };
    const float s = waveDisplay.displayRenderScale;
    // The loops below advance by these steps, so each step must be at least 1 for them to end.
    const int fStep = fenkwaterfall::frameStep (s);
    const int bStep = fenkwaterfall::bankStep (s);
    const int tStep = fenkwaterfall::trailStep (s);
    const int kind = set->kind;
    const int banks = (int) set->banks.size();
    const auto accentOf = [] (int engine) { return engine != 0 ? fenkpalette::accentB : fenkpalette::accentA; };
    // The engine's accent moves toward the highlight with depth, by 35 percent at depth 1. The
    // cached strip background uses the same formula.
    const auto stripColour = [&] (float depth) {
        return accentOf (set->axis1Engine).interpolatedWith (fenkpalette::highlight, depth * 0.35f);
    };

    if (! waveDisplay.stripView)
    {
        drawWaterfallBackground (g, *set, live, false);
        const float p = clamp01 (hasStrip && (kind == 1 || kind == 3) ? processor.curvedValueOf (processor.paramCache.get (FenkParamCache::position))
                                                                       : processor.wavetableShownPosition());
        if (! settingsFlags.hidePlayheadTrails)
            for (size_t i = 0; i < waveDisplay.positionTrail.size(); i += (size_t) tStep)
            {
                // The trace fades linearly from 0.6: at age 0.25 it is (1 - 0.5) * 0.6 = 0.3, and
                // at 0.5 it is 0.
                const auto& t = waveDisplay.positionTrail[i];
                tp.trail (g, clamp01 (t.position), fenkwaterfall::displayedCycle (*set, live, frameOf (t.position)),
                          juce::jmax (0.0f, 1.0f - 2.0f * t.age) * 0.6f);
            }
        tp.current (g, p, fenkwaterfall::displayedCycle (*set, live, frameOf (p)));
    }
    else if (kind == 1)
    {
        // This strip view reads the main frames of bank 0 alone, so its background can be cached;
        // only the highlighted trace follows the axis.
        drawWaterfallBackground (g, *set, live, true);
        const float q = clamp01 (processor.wavetableAxisPosition (0));
        tp.current (g, q, set->banks[0].mainFrame (frameOf (q)));
    }
    else if (kind == 2)
    {
        // Here each bank is one step along the axis, so the view shows the same frame of several
        // banks. That frame follows the master position, and the traces are drawn anew in every
        // paint instead of being cached.
        const int h = frameOf (processor.wavetableShownPosition());
        for (int l = 0; l < banks; l += bStep)
        {
            const float depth = fenkwaterfall::bankDepth (l, banks);
            tp.cycle (g, depth, set->banks[(size_t) l].mainFrame (h), stripColour (depth));
        }
        const float q = clamp01 (processor.wavetableAxisPosition (0));
        // Splits the axis position into a bank and a remainder. With 5 banks and q = 0.3, v is
        // 1.2, so banks 1 and 2 are mixed at 0.2. At q = 1 both indices are the last bank and the
        // mix is 0.
        const float v = (float) (banks - 1) * q;
        const int t = juce::jlimit (0, banks - 1, (int) v);
        tp.blended (g, q, set->banks[(size_t) t].mainFrame (h), set->banks[(size_t) juce::jmin (t + 1, banks - 1)].mainFrame (h),
                    v - (float) t);
    }
    else
    {
        // Two axes: axis 1 chooses the bank, axis 0 the frame within it. The background can only
        // show one bank and takes the nearest, while the highlighted trace mixes the two
        // neighbours.
        const float q = clamp01 (processor.wavetableAxisPosition (1));
        const float v = (float) (banks - 1) * q;
        const int b = juce::jlimit (0, banks - 1, (int) std::lround (v));
        for (int k = 0; k < 64; k += fStep)
        {
            const float depth = (float) k / 63.0f;
            tp.cycle (g, depth, set->banks[(size_t) b].mainFrame (k), stripColour (depth));
        }
        const float stripPos = clamp01 (processor.wavetableAxisPosition (0));
        const int f = frameOf (stripPos);
        // With 5 banks and q = 0.7, v is 2.8: the background shows bank 3, and the highlight mixes
        // banks 2 and 3 at 0.8.
        const int lo = juce::jlimit (0, banks - 1, (int) v);
        const int hi = juce::jmin (lo + 1, banks - 1);
        tp.blended (g, stripPos, set->banks[(size_t) lo].mainFrame (f), set->banks[(size_t) hi].mainFrame (f), v - (float) (int) v);
    }

    // Labels.
    g.setColour (fenkpalette::dimText);
    g.setFont (FenkLookAndFeel::getBaseFont());
    if (! hasStrip)
        return;
    waveDisplay.masterLabelBounds = { D.getX() + 100, D.getY() + 3, 52, 15 };
    waveDisplay.stripLabelBounds = { D.getX() + 166, D.getY() + 3, 240, 15 };
    g.setColour (waveDisplay.stripView ? fenkpalette::dimText : fenkpalette::highlight);
    fenkui::drawText (g, "MASTER", waveDisplay.masterLabelBounds, juce::Justification::centredLeft, false);
    g.setColour (waveDisplay.stripView ? accentOf (set->axis1Engine) : fenkpalette::dimText);
    fenkui::drawText (g, fenkwaterfall::stripText (*set), waveDisplay.stripLabelBounds, juce::Justification::centredLeft, false);
}

// Looks for the picture in three places in turn: this editor's cache, the one shared through the
// processor, and a new drawing. Only the last strokes any traces.
void FenkEditorContent::drawWaterfallBackground (juce::Graphics& g, const FenkTableSet& set, const float* live, bool stripMode)
{
    const auto D = laidOut.wavetableDisplayArea;
    if (D.isEmpty())
        return;
    const float s = waveDisplay.displayRenderScale;
    const int fStep = fenkwaterfall::frameStep (s);
    // Everything the picture depends on must be in the key, or a stale picture stays. The build
    // count goes with the address because an address alone cannot tell a rebuilt set from the old
    // one. Strip mode leaves the live table out, since it draws bank 0 only and need not be
    // redrawn when live changes.
    const WaterfallKey key { &set, processor.tableGenerator.buildCount(), stripMode ? nullptr : live, D, fStep, set.kind,
                             set.axis1Engine, s, stripMode, fenkpalette::accentA.getARGB(), fenkpalette::accentB.getARGB() };
    auto& shared = FenkEditorShared::of (processor);
    if ((! waveDisplay.waterfallCache.isValid() || ! (key == waveDisplay.waterfallKey)) && shared.waterfall.isValid()
        && key == shared.waterfallKey)
    {
        // The processor's last editor drew these traces: a reopened editor
        // shows its picture (never drawn into again) without drawing it.
        waveDisplay.waterfallCache = shared.waterfall;
        // With the key stored, the test below finds the cache up to date and skips the drawing.
        // The rebuild count still goes up, because it is what tells waterfallDevice.draw that the
        // picture is another one.
        waveDisplay.waterfallKey = key;
        ++waveDisplay.waterfallRebuilds;
        ++waveDisplay.waterfallsTaken;
    }
    if (! waveDisplay.waterfallCache.isValid() || ! (key == waveDisplay.waterfallKey))
    {
        // Rounded up so a fractional last pixel is covered: 451 at scale 0.5 needs 226. At least
        // 1, as an image needs a positive size.
        const int iw = juce::jmax (1, (int) std::ceil (D.getWidth() * s));
        const int ih = juce::jmax (1, (int) std::ceil (D.getHeight() * s));
        // Allocates a new image instead of clearing the old one. juce::Image shares its pixels
        // between copies, so clearing would also change the picture held in `shared`.
        waveDisplay.waterfallCache = juce::Image (juce::Image::ARGB, iw, ih, true);
        juce::Graphics cg (waveDisplay.waterfallCache);
        // Moves the display's corner to 0, 0 and then scales, so the same editor coordinates serve
        // here and on screen: at scale 0.5 a point 10 right of the corner lands at 5.
        cg.addTransform (juce::AffineTransform::translation ((float) -D.getX(), (float) -D.getY()).scaled (s));
        const auto R = D.reduced (16);
        TracePainter tp { { (float) R.getX(), (float) R.getY(), (float) juce::jmax (0, R.getWidth()), (float) juce::jmax (0, R.getHeight()) } };
        ++waveDisplay.waterfallRebuilds;
        waveDisplay.waterfallFramesDrawn = 0;
        for (int k = 0; k < 64; k += fStep)
        {
            const float depth = (float) k / 63.0f;
            if (stripMode)
            {
                const auto colour = (set.axis1Engine != 0 ? fenkpalette::accentB : fenkpalette::accentA)
                                        .interpolatedWith (fenkpalette::highlight, depth * 0.35f);
                tp.cycle (cg, depth, set.banks[0].mainFrame (k), colour);
            }
            else
                tp.cycle (cg, depth, fenkwaterfall::displayedCycle (set, live, k),
                          fenkpalette::accentA.interpolatedWith (fenkpalette::accentB, depth));
            ++waveDisplay.waterfallFramesDrawn;
        }
        waveDisplay.waterfallKey = key;
        // Image and key are shared as a pair; a picture under the wrong key would be taken over by
        // the next editor as current.
        shared.waterfallKey = key;
        shared.waterfall = waveDisplay.waterfallCache;
    }
    // A reduced cache is stretched without smoothing: the render scale is
    // there to make the display cheap. While the traces stay, the stretched
    // picture is kept at the device's scale and blitted.
    waveDisplay.waterfallDevice.draw (g, waveDisplay.waterfallCache, waveDisplay.waterfallRebuilds, D.toFloat(),
                                      s < 0.999f ? juce::Graphics::lowResamplingQuality : juce::Graphics::mediumResamplingQuality);
}
