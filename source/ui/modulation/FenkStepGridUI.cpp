/*
 * Draws one page of a step sequence and turns mouse positions into step values and probabilities.
 * Painting, hit testing and change detection all go through currentView, which works out the page,
 * its first step and its step count afresh from the processor, so they agree on what is shown.
 * Edits go straight to the processor, and the grid keeps no copy of the steps. Between edits,
 * pollProcessor compares the view and a hash of the steps with what it last kept and repaints on a
 * difference.
 */
#include "ui/modulation/FenkStepGridUI.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cstring>

namespace
{
// Hashes the exact bit pattern, so even the smallest change of a float counts; memcpy reads it
// without breaking the aliasing rules.
uint32_t floatBits (float f) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}
} // namespace

void FenkStepGridUI::setSource (FenkAudioProcessor* p, int slotIndex) noexcept
{
    processor = p;
    slot = slotIndex;
}

int FenkStepGridUI::pageCount() const
{
    return currentView().pages;
}

int FenkStepGridUI::shownPage() const
{
    return currentView().page;
}

juce::String FenkStepGridUI::pageLabel() const
{
    const auto v = currentView();
    if (v.count <= stepsPerPage)
        return {};
    return juce::String (v.page + 1) + "/" + juce::String (v.pages);
}

bool FenkStepGridUI::isRandomDirection() const
{
    return processor != nullptr
        && processor->getModStepSequence (slot).direction == ModStepSequence::randomValues;
}

// Without a processor this is the default view: one page, one step, nothing playing. With 20 steps
// there are (20 + 15) / 16 = 2 pages; play step 18 selects page 1, which starts at step 16 and
// holds n = 4 steps.
FenkStepGridUI::View FenkStepGridUI::currentView() const
{
    View v;
    if (processor == nullptr)
        return v;
    const auto seq = processor->getModStepSequence (slot);
    v.count = juce::jlimit (1, ModStepSequence::maxSteps, (int) seq.steps);
    v.pages = (v.count + stepsPerPage - 1) / stepsPerPage;
    int page = selectedPage;
    if (processor->isAnyVoiceActive())
    {
        // While notes sound the grid follows the playhead.
        v.playStep = processor->getStepPlayIndex (slot);
        if (v.playStep >= 0)
            page = v.playStep / stepsPerPage;
    }
    // The stored selectedPage may lie past the end after the step count shrinks, so the page is
    // clamped here on each read.
    v.page = page < 0 ? 0 : juce::jmin (page, v.pages - 1);
    v.first = stepsPerPage * v.page;
    v.n = juce::jlimit (1, stepsPerPage, v.count - v.first);
    return v;
}

// Needs a processor; stepGridChanged checks for null before calling. Only the steps in use are
// hashed, so edits beyond the current count cause no repaint.
uint32_t FenkStepGridUI::currentHash() const
{
    const auto seq = processor->getModStepSequence (slot);
    const int count = juce::jlimit (1, ModStepSequence::maxSteps, (int) seq.steps);
    uint32_t h = (uint32_t) seq.direction;
    for (int i = 0; i < count; ++i)
    {
        h = (h * 31u) ^ floatBits (seq.values[(size_t) i]);
        h = (h * 31u) ^ floatBits (seq.probabilities[(size_t) i]);
    }
    return h;
}

bool FenkStepGridUI::stepGridChanged() const
{
    if (processor == nullptr)
        return false;
    const auto v = currentView();
    // keptCount starts at 0 while a view counts at least one step, so the first poll with a
    // processor repaints.
    return v.page != keptPage || v.playStep != keptPlayStep || v.count != keptCount || currentHash() != keptHash;
}

void FenkStepGridUI::pollProcessor()
{
    if (processor == nullptr || ! stepGridChanged())
        return;
    const auto v = currentView();
    keptPage = v.page;
    keptPlayStep = v.playStep;
    keptCount = v.count;
    keptHash = currentHash();
    repaint();
}

int FenkStepGridUI::stepIndexAt (float x) const
{
    const auto v = currentView();
    // Uses the same 2 px gap as paint: 318 px and 16 steps give (318 - 30) / 16 + 2 = 20 px per
    // step, so x = 45 hits the third step shown. Positions outside the component land on the
    // page's first or last step, which keeps a drag past the edge valid.
    const float pitch = ((float) getWidth() - 2.0f * (float) (v.n - 1)) / (float) v.n + 2.0f;
    const int o = (int) (x / juce::jmax (pitch, 1.0f));
    return o < 0 ? v.first : v.first + juce::jmin (v.n - 1, o);
}

// Probability runs from 1 at the top to 0 at the bottom. A value is 0 at mid height and reaches
// full scale 2 px inside each edge, matching the bar length in paint: at 100 px height, y = 2
// gives 48 / 48 = 1 and y = 98 gives -1. Callers have already ruled out RANDOM direction.
void FenkStepGridUI::applyMouse (const juce::MouseEvent& e)
{
    if (processor == nullptr || getWidth() < 4 || getHeight() < 4)
        return;
    const int index = stepIndexAt (e.position.x);
    const float height = (float) getHeight();
    const float half = height * 0.5f;
    if (e.mods.isPopupMenu())
        processor->setStepProbability (slot, index,
                                       juce::jlimit (0.0f, 1.0f, 1.0f - e.position.y / juce::jmax (height, 1.0f)));
    else
        processor->setStepValue (slot, index,
                                 juce::jlimit (-1.0f, 1.0f, (half - e.position.y) / juce::jmax (half - 2.0f, 1.0f)));
    repaint();
}

void FenkStepGridUI::mouseDown (const juce::MouseEvent& e)
{
    // The second press of a double-click must neither edit nor open a transaction, and must leave
    // clickChanged as the first press set it for mouseDoubleClick.
    if (e.getNumberOfClicks() > 1)
        return;
    clickChanged = false;
    if (processor == nullptr || isRandomDirection())
        return;

    // Only a press opens a transaction; mouseDrag opens none, so its edits join the one begun
    // here.
    processor->undoManager.beginNewTransaction ("Edit MOD " + juce::String (juce::jlimit (0, 11, slot) + 1) + " Step");
    const bool probability = e.mods.isPopupMenu();
    const int index = stepIndexAt (e.position.x);
    // Fetches the sequence again on each call, so it can be read before and after the edit to see
    // whether the press changed anything.
    auto field = [&] {
        const auto seq = processor->getModStepSequence (slot);
        return probability ? seq.probabilities[(size_t) index] : seq.values[(size_t) index];
    };
    const float before = field();
    if (probability || ! e.mods.isCtrlDown())
    {
        applyMouse (e);
        clickChanged = field() != before;
        return;
    }
    processor->setStepValue (slot, index, 0.0f);
    clickChanged = before != 0.0f;
    repaint();
}

void FenkStepGridUI::mouseDrag (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() > 1 || processor == nullptr || isRandomDirection()
        || (e.mods.isCtrlDown() && ! e.mods.isPopupMenu()))
        return;
    applyMouse (e);
}

void FenkStepGridUI::mouseDoubleClick (const juce::MouseEvent&)
{
    if (processor == nullptr)
        return;
    // If the first press drew 0.8 over 0.3, the undo brings back 0.3. The order counts: parameters
    // are flushed to the state before the undo, and the engine is synced from the state after it.
    // When the press changed nothing there is no undo, since that could take back an earlier edit.
    if (clickChanged)
    {
        // The first press of the double-click drew a step: take it back.
        processor->flushParamsToState();
        processor->undoManager.undo();
        processor->syncEngineFromState();
        clickChanged = false;
        repaint();
    }
    if (onDoubleClick)
        onDoubleClick();
}

void FenkStepGridUI::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With a single page there is nothing to turn, so the wheel goes to the base class, which
    // passes it on to the parent.
    if (processor == nullptr || currentView().count <= stepsPerPage)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    int page = selectedPage;
    if (wheel.deltaY > 0.0f)
        --page;
    else if (wheel.deltaY < 0.0f)
        ++page;
    // While a step is playing the playhead still decides the page, and this choice shows once it
    // stops.
    selectedPage = juce::jlimit (0, currentView().pages - 1, page);
    pollProcessor();
    repaint();
}

void FenkStepGridUI::paint (juce::Graphics& g)
{
    if (processor == nullptr || getWidth() < 4 || getHeight() < 4)
        return;
    const auto v = currentView();
    const auto seq = processor->getModStepSequence (slot);
    // The clamped slot is for indexing the engine's arrays directly.
    const int s = juce::jlimit (0, 11, slot);
    const bool random = seq.direction == ModStepSequence::randomValues;
    const float width = (float) getWidth(), height = (float) getHeight();

    g.setColour (juce::Colour (0xFF1A1A1A));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    const float gain = processor->modEngine.bypassed[(size_t) s] ? 0.45f : 1.0f;
    const float cw = (width - 2.0f * (float) (v.n - 1)) / (float) v.n;
    const float pitch = cw + 2.0f;
    const float cy = height * 0.5f;
    const float o = cy - 2.0f;
    // Bars sit 2 px inside their cell on both sides and never get narrower than 1 px.
    const float bw = juce::jmax (cw - 4.0f, 1.0f);

    const auto centre = juce::Colour (0xFF484848);
    g.setColour (centre.withBrightness (juce::jmin (1.0f, centre.getBrightness() * gain)).withAlpha ((juce::uint8) 0x80));
    g.drawLine (0.0f, cy, width, cy, 1.0f);

    const auto& generated = processor->modEngine.runtime[(size_t) s].stepGenerated;
    for (int j = 0; j < v.n; ++j)
    {
        const int i = v.first + j;
        const float x = (float) j * pitch + 2.0f;
        // In RANDOM direction the bar height comes from the engine's generated values, while the
        // opacity still follows the stored probability.
        const float value = juce::jlimit (-1.0f, 1.0f, random ? generated[(size_t) i].load() : seq.values[(size_t) i].load());
        const float len = std::abs (value) * o;
        // A step that never plays still shows, faintly.
        const float alpha = juce::jlimit (0.15f, 1.0f, seq.probabilities[(size_t) i].load()) * gain * 0.5f;
        g.setColour (colour.withAlpha (alpha));
        // Positive bars grow up from the centre line and negative ones down; a value of 0 still
        // draws 1 px.
        g.fillRect (x, value >= 0.0f ? cy - len : cy, bw, juce::jmax (len, 1.0f));
        g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x2D));
        g.drawRect (x, cy - o, bw, 2.0f * o, 1.0f);
        if (i == v.playStep)
        {
            g.setColour (fenkTowardsWhite (colour, 0.625f).withAlpha (gain * 0.9f));
            g.fillRect (x, 1.0f, bw, 2.0f);
        }
    }

    if (v.count > stepsPerPage)
    {
        const juce::Rectangle<float> pill (width - 30.0f, 1.0f, 28.0f, 11.0f);
        g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x8C));
        g.fillRoundedRectangle (pill, 3.0f);
        g.setColour (fenkTowardsWhite (colour, 0.71428573f).withAlpha ((juce::uint8) 0xF2));
        g.setFont (juce::Font ("Verdana", 9.0f, juce::Font::plain));
        fenkui::drawText (g, pageLabel(), pill, juce::Justification::centred, true);
    }
}
