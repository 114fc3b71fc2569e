/*
 * Lets the user shape an EQ model with nodes or a pen and keeps it in step with the processor
 * through a text form. Mouse gestures change the local model, push it live and commit it on
 * release; each write also records the text in lastModelText. The tick compares the processor's
 * text with that record and adopts it only when it differs, so the display does not reload its own
 * edits. The same tick refreshes the modulation overlay and, at a slower pace, the two spectra.
 */
#include "ui/panels/FenkPostEqDisplay.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

#include <cmath>

namespace
{
// The frequency mappings use 1000 as a literal for kMaxHz / kMinHz, so a change to either limit
// must be carried into every log and pow of 1000.
constexpr float kMinHz = 20.0f, kMaxHz = 20000.0f;
constexpr float kGainRange = 24.0f;
constexpr float kMinQ = 0.05f, kMaxQ = 20.0f;

// Turns away -1 (no node) as well as an index left over from a longer band list.
bool validBand (const fenkpost::FenkEqModel& m, int index) noexcept
{
    return index >= 0 && index < m.bandCount();
}
} // namespace

FenkPostEqDisplay::FenkPostEqDisplay() : font (FenkLookAndFeel::getBaseFont())
{
    model.reserveBands();
}

FenkPostEqDisplay::~FenkPostEqDisplay() = default;

//==============================================================================
// Mapping

juce::Rectangle<int> FenkPostEqDisplay::computePlotArea() const
{
    // Margins are 30 px left, 2 right, 2 top and 13 bottom: a 400 x 215 component gives a plot of
    // 368 x 200. Tiny components give an empty plot, never a negative size.
    return { 30, 2, std::max (0, getWidth() - 32), std::max (0, getHeight() - 15) };
}

float FenkPostEqDisplay::frequencyToX (float hz) const
{
    const auto p = computePlotArea();
    const float f = juce::jlimit (kMinHz, kMaxHz, std::isfinite (hz) ? hz : kMinHz);
    // Each decade takes a third of the width: 20 Hz sits at the left edge, 200 Hz at one third, 2
    // kHz at two thirds. Clamping first keeps the logarithm defined for 0 or negative input.
    return (float) p.getX() + (float) p.getWidth() * std::log (f / kMinHz) / std::log (1000.0f);
}

float FenkPostEqDisplay::xToFrequency (float x) const
{
    const auto p = computePlotArea();
    // Avoids a division by zero when the plot has no width.
    const float d = p.getWidth() < 2 ? 1.0f : (float) p.getWidth();
    const float t = juce::jlimit (0.0f, 1.0f, (x - (float) p.getX()) / d);
    return kMinHz * std::pow (1000.0f, t);
}

float FenkPostEqDisplay::gainToY (float db) const
{
    const auto p = computePlotArea();
    const float h = (float) p.getHeight();
    const float v = juce::jlimit (-1.0f, 1.0f, (std::isfinite (db) ? db : 0.0f) / kGainRange);
    // The factor 0.88 leaves 6% of the height free above and below the +-24 dB positions. With a
    // height of 200, +24 dB lies 88 px above the centre and +12 dB 44 px. yToGain() must use the
    // same factor, or a dragged node would slip away from the pointer.
    return (float) (p.getY() + p.getHeight() / 2) - h * 0.5f * v * 0.88f;
}

float FenkPostEqDisplay::yToGain (float y) const
{
    const auto p = computePlotArea();
    const float scale = (float) p.getHeight() * 0.5f * 0.88f;
    if (! (scale > 0.0f))
        return 0.0f;
    // The free strips beyond the +-24 dB positions clamp to the limit.
    return juce::jlimit (-kGainRange, kGainRange, ((float) (p.getY() + p.getHeight() / 2) - y) / scale * kGainRange);
}

const std::vector<FenkPostEqDisplay::GridLine>& FenkPostEqDisplay::gridLines (bool octave)
{
    static const std::vector<GridLine> decade {
        { 30, "" }, { 40, "" }, { 60, "" }, { 70, "" }, { 80, "" }, { 90, "" },
        { 300, "" }, { 400, "" }, { 600, "" }, { 700, "" }, { 800, "" }, { 900, "" },
        { 3000, "" }, { 4000, "" }, { 6000, "" }, { 7000, "" }, { 8000, "" }, { 9000, "" },
        { 20, "20" }, { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" },
        { 1000, "1k" }, { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" }, { 20000, "20k" },
    };
    static const std::vector<GridLine> octaves {
        { 31, "31" }, { 63, "63" }, { 125, "125" }, { 250, "250" }, { 500, "500" },
        { 1000, "1k" }, { 2000, "2k" }, { 4000, "4k" }, { 8000, "8k" }, { 16000, "16k" },
    };
    return octave ? octaves : decade;
}

const std::array<float, FenkPostEqDisplay::curvePoints>& FenkPostEqDisplay::curveFrequencies()
{
    static const auto table = []
    {
        std::array<float, curvePoints> f {};
        // Dividing by curvePoints - 1 puts the first point at 20 Hz and the last at 20 kHz.
        for (int j = 0; j < curvePoints; ++j)
            f[(size_t) j] = kMinHz * std::pow (1000.0f, (float) j / (float) (curvePoints - 1));
        return f;
    }();
    return table;
}

int FenkPostEqDisplay::nodeAt (juce::Point<float> p) const
{
    int best = -1;
    float bestDistance = nodeHitRadius;
    for (int i = 0; i < model.bandCount(); ++i)
    {
        const auto& b = model.bands[(size_t) i];
        const float d = p.getDistanceFrom ({ frequencyToX (b.frequency), gainToY (b.gain) });
        // The search starts at the hit radius, so a node exactly 8 px away still counts, and <=
        // lets the later band win a tie.
        if (d <= bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

//==============================================================================
// Editing

void FenkPostEqDisplay::selectNode (int index)
{
    const int count = model.bandCount();
    const int clamped = count == 0 ? -1 : juce::jlimit (0, count - 1, index);
    // An unchanged selection returns before the callback, so a listener that selects the same node
    // again does not loop.
    if (clamped == selectedNode)
        return;
    selectedNode = clamped;
    if (onSelectionChanged)
        onSelectionChanged();
    repaint();
}

void FenkPostEqDisplay::modelEdited()
{
    if (onModelChanged)
        onModelChanged();
    repaint();
}

void FenkPostEqDisplay::setSelectedNodeValue (int kind, float value, bool commit)
{
    // A non-finite value is refused here because clamping does not remove NaN.
    if (! validBand (model, selectedNode) || kind < 0 || kind > 2 || ! std::isfinite (value))
        return;
    auto& band = model.bands[(size_t) selectedNode];
    if (kind == 0)
        band.frequency = juce::jlimit (kMinHz, kMaxHz, value);
    else if (kind == 1)
        band.gain = juce::jlimit (-kGainRange, kGainRange, value);
    else
        band.q = juce::jlimit (kMinQ, kMaxQ, value);
    // The processor gets the new text before modelEdited() tells the listeners.
    if (commit)
        commitModel ("Edit EQ");
    else
        pushModelLive();
    modelEdited();
}

void FenkPostEqDisplay::showNodeTypeMenu (int index)
{
    if (! validBand (model, index))
        return;
    juce::PopupMenu menu;
    const int current = model.bands[(size_t) index].type;
    static const char* const names[6] { "PEAK", "LOWSHELF", "HIGHSHELF", "LP", "HP", "NOTCH" };
    // Item ids are type + 1, since a dismissed menu reports 0.
    for (int t = 0; t < 6; ++t)
        menu.addItem (t + 1, names[t], true, t == current);
    // The menu answers later, when this component may already be deleted; the safe pointer is null
    // in that case.
    juce::Component::SafePointer<FenkPostEqDisplay> safe (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withMousePosition(),
                       [safe, index] (int result)
                       {
                           if (safe != nullptr)
                               safe->applyNodeTypeChoice (index, result);
                       });
}

void FenkPostEqDisplay::applyNodeTypeChoice (int index, int result)
{
    // The band list may have changed while the menu was open.
    if (result < 1 || result > 6 || ! validBand (model, index))
        return;
    model.bands[(size_t) index].type = result - 1;
    commitModel ("Edit EQ");
    modelEdited();
}

//==============================================================================
// Processor link

void FenkPostEqDisplay::commitModel (const juce::String& name)
{
    // Without a processor the edit stays in the local model only.
    if (processor == nullptr)
        return;
    const auto text = fenkpost::eqModelToText (model);
    // A new transaction keeps this edit apart from the undo step before it.
    processor->undoManager.beginNewTransaction (name);
    processor->setPostEqModel (text, &processor->undoManager);
    // Recording the written text stops the next syncFromProcessor() from parsing it again and
    // firing both callbacks.
    lastModelText = text;
}

void FenkPostEqDisplay::pushModelLive()
{
    if (processor == nullptr)
        return;
    const auto text = fenkpost::eqModelToText (model);
    processor->setPostEqModel (text, nullptr);
    lastModelText = text;
}

void FenkPostEqDisplay::syncFromProcessor()
{
    // During a gesture the local model leads. Replacing it here could leave draggedNode pointing
    // at a different band or none.
    if (processor == nullptr || draggedNode >= 0 || penActive)
        return;
    const auto text = processor->post.eqModelText();
    if (text == lastModelText)
        return;
    lastModelText = text;
    fenkpost::FenkEqModel parsed;
    fenkpost::parseEqModel (text, parsed); // what does not parse falls back to the default model
    model = std::move (parsed);
    model.reserveBands();
    const int count = model.bandCount();
    // The selection survives where possible: node 5 becomes 2 when only three bands remain, and -1
    // becomes 0 once there are bands.
    selectedNode = count == 0 ? -1 : (selectedNode < 0 ? 0 : std::min (selectedNode, count - 1));
    if (onModelChanged)
        onModelChanged();
    if (onSelectionChanged)
        onSelectionChanged();
    repaint();
}

void FenkPostEqDisplay::setActive (bool on)
{
    const bool wasActive = active;
    active = on;
    if (processor != nullptr)
        processor->postTaps.analyserEnabled.store (on, std::memory_order_relaxed);
    if (on)
    {
        if (processor != nullptr)
        {
            const double rate = processor->getSampleRate();
            sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
        }
        // Only the change from hidden to shown reloads the model; repeated calls with true just
        // refresh the flag and the rate.
        if (! wasActive)
        {
            syncFromProcessor();
            rebuildResponse();
        }
    }
    else
    {
        // The next analysis then stores its levels directly instead of averaging them with those
        // from before the page was hidden.
        spectrumValid = false;
        hasModulation = false;
    }
}

void FenkPostEqDisplay::readAnalyser()
{
    if (processor == nullptr)
        return;
    // Stamped before the sample check, so a ring that is still filling is also retried at the
    // normal pace.
    lastAnalysisMs = juce::Time::getMillisecondCounter();
    auto& taps = processor->postTaps;
    const uint32_t preCount = FenkPostTaps::count (taps.eqPreWrite);
    const uint32_t postCount = FenkPostTaps::count (taps.eqPostWrite);
    const auto copy = [] (const FenkPostTaps::Ring<FenkPostTaps::eqRingSize>& ring, uint32_t count, float* frame)
    {
        const int n = (int) std::min<uint32_t> (count, (uint32_t) fftSize);
        // Zeros go in front so the newest samples end the frame: with 500 samples written, 1548
        // zeros come first.
        std::fill (frame, frame + fftSize, 0.0f);
        FenkPostTaps::copyNewest (ring, count, n, frame + (fftSize - n));
    };
    copy (taps.eqPreRing, preCount, preFrame);
    copy (taps.eqPostRing, postCount, postFrame);
    // Both rings need a full frame, so the two spectra start together and share one valid flag.
    if (preCount < (uint32_t) fftSize || postCount < (uint32_t) fftSize)
        return;
    const bool first = ! spectrumValid;
    analyseSpectrum (preFrame, preSpectrum, first);
    analyseSpectrum (postFrame, postSpectrum, first);
    spectrumValid = true;
}

void FenkPostEqDisplay::tick()
{
    if (! active || processor == nullptr)
        return;
    syncFromProcessor();
    rebuildResponse();
    // The unsigned difference stays right when the millisecond counter wraps. At a 30 Hz tick, 33
    // ms is too soon and 66 ms passes, so about every second tick analyses.
    if (juce::Time::getMillisecondCounter() - lastAnalysisMs > 49u)
        readAnalyser();
    repaint();
}

void FenkPostEqDisplay::rebuildResponse()
{
    // Cleared before the early returns, so an overlay from an earlier tick cannot linger once
    // modulation stops or PEN mode is on.
    hasModulation = false;
    std::fill (std::begin (bandModulated), std::end (bandModulated), false);
    if (! modulationOffset || model.mode == 1 || getWidth() <= 0 || getHeight() <= 0)
        return;
    plotArea = computePlotArea();
    if (plotArea.isEmpty())
        return;
    auto moved = fenkpost::modulatedEqModel (model, modulationOffset);
    if (! moved.anyMoved)
        return;
    modulatedModel = std::move (moved.model);
    hasModulation = true;
    for (int b = 0; b < fenkpost::kModulatedEqBands; ++b)
        bandModulated[b] = moved.bandMoved[(size_t) b];
    modulatedModel.responseDb (sampleRate, curveFrequencies().data(), modulatedCurve, curvePoints);
}

void FenkPostEqDisplay::analyseSpectrum (const float* samples, float* spectrum, bool first)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    // The Hann window fades both frame ends to zero, which limits leakage between bins.
    for (int i = 0; i < fftSize; ++i)
        fftBuffer[i] = (float) (0.5 - 0.5 * std::cos (twoPi * i / (double) (fftSize - 1))) * samples[i];
    // The transform works in place and needs a buffer of twice the FFT size.
    std::fill (fftBuffer + fftSize, fftBuffer + 2 * fftSize, 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftBuffer, true);
    for (int k = 0; k < spectrumBins; ++k)
    {
        // A full-scale sine centred on a bin peaks at fftSize / 4 after the Hann window, so this
        // factor brings it to 1.0, or 0 dB.
        const float a = fftBuffer[k] * 4.0f / (float) fftSize;
        float level = a > 0.0f && std::isfinite (a) ? 20.0f * std::log10 (a) : -120.0f;
        // The floor applies before the offset: silence is stored as -114 and a full-scale sine as
        // +6.
        level = std::max (level, -120.0f) + 6.0f;
        // Each pass halves the weight of the past: an old -60 and a new -20 give -40.
        spectrum[k] = first ? level : (level + spectrum[k]) * 0.5f;
    }
}

//==============================================================================
// Mouse

void FenkPostEqDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (model.mode == 1)
    {
        plotArea = computePlotArea();
        if (! plotArea.toFloat().contains (e.position))
            return;
        penActive = true;
        // With no previous index the first point is set alone and is not joined to the last
        // stroke.
        lastPenIndex = -1;
        penDrawAt (e.position);
        pushModelLive();
        modelEdited();
        return;
    }
    // Cleared first, so a press on empty space or one that opens the menu starts no drag.
    draggedNode = -1;
    const int i = nodeAt (e.position);
    if (i < 0)
        return;
    if (e.mods.isPopupMenu())
    {
        showNodeTypeMenu (i);
        return;
    }
    selectNode (i);
    draggedNode = i;
}

void FenkPostEqDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (model.mode == 1)
    {
        if (! penActive)
            return;
        penDrawAt (e.position);
        pushModelLive();
        modelEdited();
        return;
    }
    if (! validBand (model, draggedNode))
        return;
    // Fetched anew on each event, because the band vector may have been replaced or reallocated in
    // between.
    auto& band = model.bands[(size_t) draggedNode];
    band.frequency = juce::jlimit (kMinHz, kMaxHz, xToFrequency (e.position.x));
    band.gain = yToGain (e.position.y);
    pushModelLive();
    modelEdited();
}

void FenkPostEqDisplay::mouseUp (const juce::MouseEvent&)
{
    if (model.mode == 1)
    {
        if (! penActive)
            return;
        // The moves before this were pushed without undo; this commit closes the stroke.
        commitModel ("Edit EQ");
        penActive = false;
        lastPenIndex = -1;
        return;
    }
    if (draggedNode >= 0)
        commitModel ("Edit EQ");
    draggedNode = -1;
}

void FenkPostEqDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (model.mode == 1)
    {
        plotArea = computePlotArea();
        if (! plotArea.toFloat().contains (e.position))
            return;
        model.table.fill (0.0f);
        commitModel ("Reset EQ Pen");
        modelEdited();
        return;
    }
    const int hit = nodeAt (e.position);
    if (hit < 0)
    {
        // At maxBands a double click on empty space does nothing.
        if (model.bandCount() >= maxBands)
            return;
        fenkpost::EqBand band;
        band.type = fenkpost::eqPeak;
        band.frequency = juce::jlimit (kMinHz, kMaxHz, xToFrequency (e.position.x));
        band.gain = yToGain (e.position.y);
        band.q = 1.0f;
        band.on = 1;
        model.bands.push_back (band);
        // Set directly rather than through selectNode(), so the callbacks at the end run after the
        // commit and see the finished list.
        selectedNode = model.bandCount() - 1;
        commitModel ("Add EQ node");
    }
    else
    {
        // The last remaining band cannot be deleted.
        if (model.bandCount() <= 1)
            return;
        model.bands.erase (model.bands.begin() + hit);
        const int last = model.bandCount() - 1;
        if (selectedNode == hit)
            selectedNode = std::min (hit, last);
        else if (selectedNode >= 0)
            selectedNode = std::min (selectedNode, last);
        else
            selectedNode = 0;
        // After the erase the old index may name another band.
        draggedNode = -1;
        commitModel ("Delete EQ node");
    }
    if (onModelChanged)
        onModelChanged();
    if (onSelectionChanged)
        onSelectionChanged();
    repaint();
}

void FenkPostEqDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel changes Q only with the pointer on the selected node; elsewhere, and in PEN mode,
    // the event goes to the parent.
    if (model.mode == 0 && validBand (model, selectedNode) && nodeAt (e.position) == selectedNode)
    {
        auto& band = model.bands[(size_t) selectedNode];
        const float dy = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
        // Scaling by a power of two makes steps feel equal at low and high Q: a delta of 1
        // multiplies Q by about 1.41, and -1 divides it by the same.
        band.q = juce::jlimit (kMinQ, kMaxQ, band.q * std::pow (2.0f, 0.5f * dy));
        commitModel ("EQ node Q");
        modelEdited();
        return;
    }
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

void FenkPostEqDisplay::penDrawAt (juce::Point<float> p)
{
    if (computePlotArea().isEmpty())
        return;
    const float f = xToFrequency (p.x);
    const float value = yToGain (p.y);
    const int last = fenkpost::kEqTableSize - 1;
    // Table entries are spaced evenly in log frequency, so index 0 is 20 Hz and the last one 20
    // kHz.
    const int k = juce::roundToInt (juce::jlimit (0.0f, (float) last, std::log (f / kMinHz) / std::log (1000.0f) * (float) last));
    if (lastPenIndex < 0 || std::abs (k - lastPenIndex) < 2)
    {
        model.table[(size_t) k] = value;
    }
    else
    {
        const float from = model.table[(size_t) lastPenIndex];
        const int span = k - lastPenIndex;
        // Fills the entries a fast stroke jumped over with a straight line. From index 10 at 0 dB
        // to index 14 at 8 dB, index 12 gets 4 dB. In a leftward stroke the offset and span are
        // both negative, so the fraction still runs from 0 to 1.
        for (int i = std::min (k, lastPenIndex); i <= std::max (k, lastPenIndex); ++i)
            model.table[(size_t) i] = from + (value - from) * (float) (i - lastPenIndex) / (float) span;
    }
    lastPenIndex = k;
}

void FenkPostEqDisplay::resized()
{
    plotArea = computePlotArea();
}
