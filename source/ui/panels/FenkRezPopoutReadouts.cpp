// The REZN8R popout's text readouts: the hover box under the mouse and the
// footer line with the module's state and the side-chain tracker.
#include "ui/panels/FenkRezPopout.h"

#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <algorithm>
#include <cmath>

namespace fenkrez
{
namespace
{
// Turns the hover position, the snapshot and the status into lines of text and draws them. Both
// readouts are built as runs, measured with measureRuns and drawn with drawRuns. The footer is
// laid out from both sides: paintFooter draws its runs from the left and passes their right end on
// as the limit b. paintSidechainStatus then works leftwards from the window's right edge with the
// text, a level bar and the pitch trace, leaving out what no longer fits.
const juce::String gap3 ("   ");

juce::String percent (float level)
{
    // Clamped first, so 1.3 still reads 100%.
    return juce::String (juce::roundToInt (juce::jlimit (0.0f, 1.0f, level) * 100.0f)) + "%";
}
} // namespace

HoverInfo RezPopout::hoverInfo (float x) const
{
    const auto r = currentRange();
    const float w = (float) plotArea.getWidth();
    // A position outside the plot reads as the nearer end of the range. With the plot at 40 and
    // 900 px wide, x = 340 gives t = 1/3, which is 200 Hz in a range of 20 Hz to 20 kHz. The
    // fallback of 1 avoids a division by zero.
    const float t = juce::jlimit (0.0f, 1.0f, (x - (float) plotArea.getX()) / (w < 2.0f ? 1.0f : w));
    HoverInfo info;
    info.hz = r.lowHz * std::pow (r.highHz / r.lowHz, t);
    const auto n = noteInfo (info.hz);
    info.note = n.note;
    info.cents = n.cents;
    info.noteHz = n.noteHz;
    info.name = n.name;
    if (info.hz >= axisLowHz && info.hz <= axisHighHz)
    {
        // Reads the same displayed arrays as the curves, so the numbers match what is drawn.
        const auto bin = (size_t) spectrumBinForHz (info.hz);
        info.inDb = inputDb[bin];
        info.outDb = outputDb[bin];
    }
    return info;
}

TextRuns RezPopout::hoverRuns (const HoverInfo& i) const
{
    const int cents = juce::roundToInt (i.cents);
    // The sign comes from the unrounded value: 0.3 cents reads +0 and -0.3 reads 0. Negative
    // numbers bring their own minus.
    return { { formatHz (i.hz), true },
             { gap3, false },
             { i.name, true },
             { " " + juce::String (i.cents >= 0.0f ? "+" : "") + juce::String (cents) + " ct", true },
             { "   IN ", false },
             { formatDb (i.inDb), true },
             { "   OUT ", false },
             { formatDb (i.outDb), true },
             { " dB", false } };
}

TextRuns RezPopout::footerRuns() const
{
    TextRuns runs { { "MODE ", false }, { status.modeName, false } };
    // The gap is part of the run's text, so an empty detail leaves no double gap and measureRuns
    // counts the spacing.
    if (status.detail.isNotEmpty())
        runs.push_back ({ gap3 + status.detail, false });
    runs.push_back ({ "   PITCHES ", false });
    runs.push_back ({ juce::String (snapshot.noteCount), true });
    runs.push_back ({ "   PARTIALS ", false });
    runs.push_back ({ juce::String (snapshot.partialCount), true });
    runs.push_back ({ "   SIZE ", false });
    runs.push_back ({ status.sizeText, true });
    runs.push_back ({ "   DECAY ", false });
    runs.push_back ({ status.decayText, true });
    return runs;
}

float RezPopout::measureRuns (const TextRuns& runs, float h) const
{
    // These fonts must match those in drawRuns, because the hover box and the side-chain's left
    // limit are sized from this width.
    const auto plain = fenkUiFontFor (this, h);
    const auto emphasis = fenkDisplayFontFor (this, h + 1.0f);
    float w = 0.0f;
    for (const auto& run : runs)
        w += (run.emphasis ? emphasis : plain).getStringWidthFloat (run.text);
    return w;
}

void RezPopout::drawRuns (juce::Graphics& g, const TextRuns& runs, float x, float y, float h, juce::Colour c) const
{
    const auto plain = fenkUiFontFor (this, h);
    const auto emphasis = fenkDisplayFontFor (this, h + 1.0f);
    g.setColour (c);
    for (const auto& run : runs)
    {
        const auto& font = run.emphasis ? emphasis : plain;
        const float w = font.getStringWidthFloat (run.text);
        g.setFont (font);
        // The box is slightly larger than the text to avoid clipping, but x advances by the bare
        // width, so the total agrees with measureRuns.
        fenkui::drawText (g, run.text, juce::Rectangle<float> (x, y, w + 1.0f, h + 4.0f), juce::Justification::centredLeft, false);
        x += w;
    }
}

void RezPopout::paintHoverReadout (juce::Graphics& g) const
{
    const auto runs = hoverRuns (hoverInfo ((float) hoverX));
    // Adds 7 px of padding on either side of the text.
    const float n = measureRuns (runs, 10.0f) + 14.0f;
    // The box hugs the plot's right edge, but its left limit wins: in a narrow plot it runs out on
    // the right and the frequency stays readable.
    const float x = std::max ((float) plotArea.getRight() - n - 4.0f, (float) plotArea.getX() + 2.0f);
    const float y = (float) plotArea.getY() + 36.0f;
    g.setColour (juce::Colours::black.withAlpha (0.82f));
    g.fillRoundedRectangle (x, y, n, 18.0f, 3.0f);
    g.setColour (pinkAt (0.45f));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (n - 1.0f, 0.0f), 17.0f, 3.0f, 1.0f);
    drawRuns (g, runs, x + 7.0f, y + 2.0f, 10.0f, dimText (1.0f));
}

juce::String RezPopout::sidechainStatusText (int level) const
{
    // Empty text means that the module is not in side-chain mode; sidechainLevelFor relies on this
    // to hide the status.
    if (status.mode != FenkRezPopoutStatus::modeSidechain)
        return {};
    if (status.trackerState <= 0)
        return "NO SIDECHAIN";
    if (status.trackerState == 1)
        return "LISTENING";
    // State 3 is voiced; the other states above 1 read as unvoiced.
    const juce::String word = status.trackerState == 3 ? "VOICED" : "UNVOICED";

    if (status.voiceCount < 2)
    {
        const auto n = noteInfo (status.trackedHz);
        const int cents = juce::roundToInt (n.cents);
        // Here the sign follows the rounded value, so -0.3 cents reads +0, unlike in the hover
        // box.
        const auto note = n.name + (cents >= 0 ? " +" : " ") + juce::String (cents) + " ct";
        if (level >= 2)
            return note;
        if (level == 1)
            return note + gap3 + word;
        return note + gap3 + formatHz (status.trackedHz) + gap3 + word;
    }

    struct Voice
    {
        float hz, level;
    };
    std::vector<Voice> voices;
    // The reported count is limited to the size of the voice arrays before they are read.
    const int count = juce::jlimit (0, FenkRezPopoutStatus::maxVoices, status.voiceCount);
    for (int v = 0; v < count; ++v)
        if (status.voiceHz[(size_t) v] > 1.0f)
            voices.push_back ({ status.voiceHz[(size_t) v], status.voiceLevel[(size_t) v] });
    // Voices are listed from low to high; equal pitches keep their order, so the text does not
    // flicker between them.
    std::stable_sort (voices.begin(), voices.end(), [] (const Voice& a, const Voice& b) { return a.hz < b.hz; });
    juce::StringArray entries;
    for (const auto& v : voices)
        entries.add (noteName (v.hz) + (level <= 1 ? " " + percent (v.level) : juce::String()));
    const juce::String list = entries.isEmpty() ? juce::String ("NO NOTES") : entries.joinIntoString (gap3);
    // With several voices the levels shorten differently: 0 has names, percentages and the voicing
    // word, 1 drops the word and 2 drops the percentages as well.
    return level >= 1 ? list : list + gap3 + word;
}

int RezPopout::sidechainLevelFor (float b) const
{
    if (sidechainStatusText (0).isEmpty())
        return -1;
    const auto font = fenkUiFontFor (this, 10.0f);
    const float right = (float) getWidth() - 12.0f;
    for (int level = 0; level <= 2; ++level)
    {
        // The same width formula as in paintSidechainStatus; the two must agree or the chosen text
        // would not fit. In a window 900 px wide with b = 600, a text of 260 px starts at 624 and
        // passes the limit of 614, while one of 280 px starts at 604 and fails.
        const float m = std::ceil (font.getStringWidthFloat (sidechainStatusText (level))) + 4.0f;
        if (right - m > b + 14.0f)
            return level;
    }
    return -1;
}

std::vector<RezPopout::TraceSegment> RezPopout::pitchTrace (float l, float y) const
{
    std::vector<TraceSegment> segments;
    const int count = historyCount;
    if (count <= 4)
        return segments;
    const auto entry = [&] (int i) { // i = 0 the oldest of the last count entries
        // historyIndex is the slot after the newest entry. With a full ring and historyIndex = 3,
        // the oldest entry is slot 3 and the newest slot 2.
        return (size_t) (((historyIndex - count + i) % pitchHistorySize + pitchHistorySize) % pitchHistorySize);
    };
    float lo = 0.0f, hi = 0.0f;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        const float v = pitchHistory[entry (i)];
        // Zero stands for no pitch and must not pull the lower bound down.
        if (v > 0.0f)
        {
            lo = any ? std::min (lo, v) : v;
            hi = any ? std::max (hi, v) : v;
            any = true;
        }
    }
    if (! any || count < 2)
        return segments;
    // The span is at least 1, so a steady pitch draws a flat line at y + 7 instead of dividing by
    // zero. From a spread of 1 upwards, the highest value lies at y + 2 and the lowest at y + 12.
    const float centre = (lo + hi) / 2.0f, span = std::max (hi - lo, 1.0f);
    const auto yOf = [&] (float v) { return y + 7.0f - (v - centre) / span * 10.0f; };
    for (int i = 1; i < count; ++i)
    {
        const float prev = pitchHistory[entry (i - 1)], cur = pitchHistory[entry (i)];
        if (! (prev > 0.0f && cur > 0.0f))
            continue;
        // 120 entries make 119 steps over 84 px. The newest entry lands exactly on l, and a
        // shorter history starts further right. The constants follow pitchHistorySize and have to
        // change with it.
        const float x0 = (float) (i - count + 119) * 84.0f / 119.0f + l - 84.0f;
        const float x1 = (float) (i - count + 120) * 84.0f / 119.0f + l - 84.0f;
        segments.push_back ({ { x0, yOf (prev), x1, yOf (cur) }, voicedHistory[entry (i)] });
    }
    return segments;
}

void RezPopout::paintFooter (juce::Graphics& g, float p) const
{
    const auto runs = footerRuns();
    const float y = (float) getHeight() - 16.0f;
    drawRuns (g, runs, 40.0f, y, 10.0f, dimText (p));
    // The 40 px start offset is added so that b is the right end of the footer text in window
    // coordinates.
    paintSidechainStatus (g, y, measureRuns (runs, 10.0f) + 40.0f, p);
}

void RezPopout::paintSidechainStatus (juce::Graphics& g, float y, float b, float p) const
{
    const int level = sidechainLevelFor (b);
    if (level < 0)
        return;
    const auto text = sidechainStatusText (level);
    const auto font = fenkUiFontFor (this, 10.0f);
    const float m = std::ceil (font.getStringWidthFloat (text)) + 4.0f;
    float l = (float) getWidth() - 12.0f - m;
    const int state = status.trackerState;
    juce::Colour c = state < 2 ? dimText (0.6f) : state == 3 ? juce::Colour (0xFFD181B3) : dimText (1.0f);
    g.setColour (fenkScaleAlpha (c, p));
    g.setFont (font);
    fenkui::drawText (g, text, juce::Rectangle<float> (l, y, m, 14.0f), juce::Justification::centredRight, false);
    // Without a tracked signal there is nothing to show in the bar or the trace.
    if (state < 2)
        return;

    l -= 8.0f;
    // The bar needs its 34 px plus a 10 px gap to the footer text. If it does not fit, the wider
    // trace cannot fit either.
    if (l - 34.0f > b + 10.0f)
    {
        float confidence = 0.0f;
        if (status.voiceCount < 2)
        {
            confidence = juce::jlimit (0.0f, 1.0f, status.trackedConfidence);
        }
        else
        {
            // Several voices have no common confidence, so the bar shows the mean level of those
            // above 1 Hz: 0.9 and 0.3 give 0.6.
            float sum = 0.0f;
            int n = 0;
            for (int v = 0; v < juce::jlimit (0, FenkRezPopoutStatus::maxVoices, status.voiceCount); ++v)
                if (status.voiceHz[(size_t) v] > 1.0f)
                {
                    sum += status.voiceLevel[(size_t) v];
                    ++n;
                }
            confidence = n > 0 ? juce::jlimit (0.0f, 1.0f, sum / (float) n) : 0.0f;
        }
        // NaN can pass through jlimit, so it is caught here before it becomes a width.
        if (! std::isfinite (confidence))
            confidence = 0.0f;
        g.setColour (pinkAt (0.18f * p));
        g.fillRoundedRectangle (l - 34.0f, y + 4.0f, 34.0f, 5.0f, 2.0f);
        g.setColour (pinkAt ((state == 3 ? 0.95f : 0.5f) * p));
        // At least 2 px stay lit even at zero; 0.5 fills 17 of the 34 px.
        g.fillRoundedRectangle (l - 34.0f, y + 4.0f, std::max (34.0f * confidence, 2.0f), 5.0f, 2.0f);
        // The bar's 34 px plus a gap of 8 px give the right end of the trace.
        l -= 42.0f;
    }
    if (l - 84.0f > b + 10.0f)
        for (const auto& s : pitchTrace (l, y))
        {
            g.setColour (pinkAt ((s.voiced ? 0.9f : 0.35f) * p));
            g.drawLine (s.line, 1.2f);
        }
}
} // namespace fenkrez
