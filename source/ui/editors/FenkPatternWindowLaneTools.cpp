// The pattern window's lane tools: DICE and the GEN RANGE popup. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include "ui/editors/FenkPatternDice.h"
#include "ui/editors/FenkPatternGenRange.h"

namespace
{
// The bar of each lane with a range: min, max, step, gap, label divisor;
// units mode with its label step and unit (labelStep 0: pitch mode).
struct GenRangeSpec
{
    int minValue, maxValue, step, minGap, divisor;
    int labelStep;
    const char* unit;
    bool signedLabels;
};

const GenRangeSpec* genRangeSpec (int lane)
{
    static const GenRangeSpec pitch { -24, 24, 1, 0, 1, 0, "", false };
    static const GenRangeSpec specs[fenkpat::numLanes] = {
        pitch,                                   // PATTERN
        { 0, 200, 5, 0, 1, 50, "%", false },     // VELOCITY
        { 0, 200, 5, 0, 1, 50, "%", false },     // GATE
        { -36, 36, 12, 12, 12, 0, "", false },   // OCTAVE (semitones, whole octaves)
        pitch,                                   // TRANSPOSE
        { 0, 100, 5, 0, 1, 25, "%", false },     // CHANCE
        { 1, 8, 1, 0, 1, 1, "", false },         // RATCHET
        {}, {}, {},                              // TIE, SLIDE, ACCENT: none
        { -100, 100, 5, 0, 1, 50, "%", true },   // TIMBRE A
        { -100, 100, 5, 0, 1, 50, "%", true },   // TIMBRE B
        { 0, 16, 1, 0, 1, 4, "", false },        // HARMONIC
    };
    return fenkpat::laneHasGenRangeControl (lane) ? &specs[lane] : nullptr;
}

// The range fields of a lane from bar units (OCTAVE stores octaves).
void writeGenRange (PlayPattern& p, int lane, int low, int high)
{
    const int unit = lane == 3 ? 12 : 1;
    low /= unit;
    high /= unit;
    switch (lane)
    {
        case 0: p.genPatLo = low; p.genPatHi = high; break;
        case 1: p.genVelLo = low; p.genVelHi = high; break;
        case 2: p.genGateLo = low; p.genGateHi = high; break;
        case 3: p.genOctLo = low; p.genOctHi = high; break;
        case 4: p.genTranspLo = low; p.genTranspHi = high; break;
        case 5: p.genChanceLo = low; p.genChanceHi = high; break;
        case 6: p.genRatchetLo = low; p.genRatchetHi = high; break;
        case 10: p.genTimbALo = low; p.genTimbAHi = high; break;
        case 11: p.genTimbBLo = low; p.genTimbBHi = high; break;
        case 12: p.genHarmLo = low; p.genHarmHi = high; break;
        default: break;
    }
    p.clampGeneratorRanges();
}
} // namespace

void FenkPatternWindow::randomizeLane (int lane)
{
    if (processor == nullptr || lane < 0 || lane >= fenkpat::numLanes)
        return;
    juce::Random random;   // seeded afresh for every throw
    fenkpat::randomizeLane (editPattern, editLanes, lane, editSettings.playMode == 1, random);
    commitPattern (true);
}

std::unique_ptr<juce::Component> FenkPatternWindow::makeGenRangePopup (int lane)
{
    const auto* spec = genRangeSpec (lane);
    if (processor == nullptr || spec == nullptr)
        return {};
    const juce::String title = juce::String (fenkpat::laneInfo (lane).name) + " RANGE";
    if (lane == fenkpat::patternLane && editSettings.playMode != 1)
        return std::make_unique<fenkpat::GenRangePopup> (title);

    auto popup = std::make_unique<fenkpat::GenRangePopup> (
        title, spec->minValue, spec->maxValue, spec->step, spec->minGap, spec->divisor,
        fenkpat::genRangeLow (editPattern, lane), fenkpat::genRangeHigh (editPattern, lane));
    auto& bar = popup->bar;
    if (spec->labelStep > 0)
    {
        bar.showUnits = true;
        bar.labelStep = spec->labelStep;
        bar.unitText = spec->unit;
        bar.signedLabels = spec->signedLabels;
    }
    // Each drag step is heard at once; only the end of a gesture (or a
    // double click) is an undo step.
    juce::Component::SafePointer<FenkPatternWindow> self (this);
    bar.onRangeChange = [self, lane] (int low, int high, bool final) {
        if (self == nullptr)
            return;
        writeGenRange (self->editPattern, lane, low, high);
        self->commitPattern (final);
        self->updateGenButtonLabels();
    };
    return popup;
}

void FenkPatternWindow::showGenRange (int lane)
{
    auto popup = makeGenRangePopup (lane);
    if (popup == nullptr)
        return;
    auto* chrome = &static_cast<fenkpat::GenRangePopup&> (*popup).chrome;
    const auto area = getLocalArea (&genButtons[(size_t) lane], genButtons[(size_t) lane].getLocalBounds());
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), area, this);
    box.setArrowSize (0.0f);
    box.setLookAndFeel (chrome);   // owned by the popup, which the box's owner deletes after the box
}
