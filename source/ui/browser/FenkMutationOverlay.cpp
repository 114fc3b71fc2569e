/*
 * Covers the browser with a grid of random variations of the current patch, to be heard, applied
 * or used as the next starting point. A base set of parameter values, a seed and an amount go into
 * regenerate, which fills the variations and their thumbnails; the cell buttons then act on a
 * variation by index. Sound and patch changes happen through callbacks set by the owner.
 * auditionedCell and selectedCell are independent of each other, and -1 means none in both.
 */
#include "ui/browser/FenkMutationOverlay.h"

#include "library/FenkPresetDescriptor.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "ui/browser/FenkPresetGlyphPainters.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

namespace
{
constexpr int panelWidth = 700, panelHeight = 520;
constexpr int contentBottom = 506;   // RE-ROLL's bottom (476 + 28) and 2 px
// Cell size plus a gap of 8: 161 + 8 across and 187 + 8 down, matching the sizes in resized().
constexpr int cellPitchX = 169, cellPitchY = 195;

void styleButton (juce::TextButton& b, juce::Colour text)
{
    b.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF1E1E1E));
    b.setColour (juce::TextButton::textColourOffId, text);
    b.setColour (juce::TextButton::textColourOnId, text);
}
} // namespace

FenkPresetMutateOverlay::FenkPresetMutateOverlay()
{
    // Needed for keyPressed to receive Escape.
    setWantsKeyboardFocus (true);

    title.setText ("MUTATE", juce::dontSendNotification);
    title.setFont (fenkVerdanaFont (15.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, fenkpalette::text);
    amountLabel.setText ("AMOUNT", juce::dontSendNotification);
    amountLabel.setFont (fenkVerdanaFont (10.0f, juce::Font::plain));
    amountLabel.setColour (juce::Label::textColourId, fenkpalette::dimText);
    for (auto* label : { &title, &amountLabel })
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    closeButton.onClick = [this] { stopAudition(); setVisible (false); };
    rerollButton.setTooltip ("New random variations (same base, same AMOUNT).");
    rerollButton.onClick = [this]
    {
        // The audition ends before the variations are replaced, as auditionedCell is an index into
        // the old set.
        stopAudition();
        seed = juce::Random::getSystemRandom().nextInt64();
        regenerate();
    };
    mutateFromButton.setTooltip ("Use the selected cell as the new base for a fresh 8.");
    mutateFromButton.onClick = [this] { mutateFromSelection(); };
    mutateFromButton.setEnabled (false);
    for (auto* b : { &closeButton, &rerollButton, &mutateFromButton })
    {
        styleButton (*b, fenkpalette::dimText);
        addAndMakeVisible (b);
    }

    amountSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    amountSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 46, 20);
    amountSlider.setRange (0.0, 100.0, 1.0);
    amountSlider.setValue (25.0, juce::dontSendNotification);
    amountSlider.setColour (juce::Slider::trackColourId, fenkpalette::accentA);
    amountSlider.setColour (juce::Slider::thumbColourId, fenkpalette::accentA);
    amountSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF141414));
    amountSlider.setColour (juce::Slider::textBoxTextColourId, fenkpalette::text);
    amountSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xFF333333));
    // The seed stays: a new AMOUNT replays the same draws. A drag renders once, at its end.
    amountSlider.onValueChange = [this]
    {
        amount = (float) (amountSlider.getValue() / 100.0);
        if (! amountSlider.isMouseButtonDown())
            regenerate();
    };
    amountSlider.onDragEnd = [this] { regenerate(); };
    addAndMakeVisible (amountSlider);

    for (int i = 0; i < numCells; ++i)
    {
        auto& cell = cells[(size_t) i];
        cell.load.setTooltip ("Apply this variation for real (one undo step).");
        cell.keep.setTooltip ("Apply this variation, then SAVE AS with lineage back to the original.");
        cell.play.onClick = [this, i] { playCell (i); };
        cell.load.onClick = [this, i] { loadCell (i, false); };
        cell.keep.onClick = [this, i] { loadCell (i, true); };
        styleButton (cell.play, fenkpalette::dimText);
        styleButton (cell.load, fenkpalette::accentA);
        styleButton (cell.keep, fenkpalette::dimText);
        for (auto* b : { &cell.play, &cell.load, &cell.keep })
            addAndMakeVisible (b);
    }
}

FenkPresetMutateOverlay::~FenkPresetMutateOverlay() = default;

//==============================================================================
FenkPresetMutateOverlay::ParamValues FenkPresetMutateOverlay::captureParamValues (FenkAudioProcessor* p)
{
    // Collects real values, not normalised ones, keyed by parameter ID. Parameters without an ID
    // or a range are left out, and a null processor gives an empty set.
    ParamValues values;
    if (p == nullptr)
        return values;
    for (auto* parameter : p->getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (withId == nullptr || ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        const float normalised = juce::jlimit (0.0f, 1.0f, ranged->getValue());
        values[withId->paramID] = range.snapToLegalValue (range.convertFrom0to1 (normalised));
    }
    return values;
}

// Returns a set with the same IDs as `source`, so a result can serve as the base of the next
// round. The caller owns `random`, and each call advances it.
FenkPresetMutateOverlay::ParamValues FenkPresetMutateOverlay::mutateParamValues (
    const juce::AudioProcessorValueTreeState& state, const ParamValues& source, float amountIn, juce::int32 lockMask,
    juce::Random& random)
{
    const float amount = std::isfinite (amountIn) ? amountIn : 0.0f;
    // Zero up to an amount of 0.5, then rising linearly to 0.1 at full amount; 0.75 gives 0.05.
    const float jumpChance = amount > 0.5f ? (amount - 0.5f) * 2.0f * 0.1f : 0.0f;
    ParamValues result;
    for (const auto& [id, value] : source)
    {
        auto* parameter = state.getParameter (id);
        // Unknown, "fm_" and locked parameters keep their value and use up no random number, so
        // changing the locks also changes what the parameters after them draw.
        if (parameter == nullptr || id.startsWith ("fm_") || isSectionLocked (lockMask, lockSectionOfParam (id)))
        {
            result[id] = value;
            continue;
        }
        const auto& range = parameter->getNormalisableRange();
        const float start = range.start, end = range.end;
        if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
        {
            const float r = random.nextFloat();
            // The offset is at most `amount` times the whole range in either direction. With range
            // 0..10, value 5, amount 0.25 and r 0.9 it is 0.8 * 0.25 * 10 = 2, giving 7.
            result[id] = juce::jlimit (start, end, value + (2.0f * r - 1.0f) * amount * (end - start));
            continue;
        }
        // Choice, bool and integer parameters: a whole new value now and then;
        // the value is snapped to a legal one when it is applied.
        float next = value;
        if (amount > 0.0f && end > start)
            if (random.nextFloat() < jumpChance)
                next = start + random.nextFloat() * (end - start);
        result[id] = next;
    }
    return result;
}

std::unique_ptr<juce::XmlElement> FenkPresetMutateOverlay::variationToPresetXml (const ParamValues& values)
{
    fenkfp::ParamMap map;
    for (const auto& [id, value] : values)
        map[id] = (double) value;
    return fenkfp::presetXmlFromParams (map);
}

//==============================================================================
void FenkPresetMutateOverlay::open()
{
    // Prepares the contents without making the overlay visible. The base is captured anew, so an
    // earlier base from mutateFromSelection is dropped; base and seed must both be set before
    // regenerate reads them.
    setSelectedCell (-1);
    base = captureParamValues (processor);
    seed = juce::Random::getSystemRandom().nextInt64();
    regenerate();
}

// Can be called at any time: without a running audition it returns early, so the owner gets one
// stop per audition.
void FenkPresetMutateOverlay::stopAudition()
{
    if (auditionedCell < 0)
        return;
    if (onStopAudition != nullptr)
        onStopAudition();
    auditionedCell = -1;
    showAuditionedCell();
}

// Rebuilds every cell from base, seed and amount. Without a processor both lists stay empty; the
// cell actions then do nothing and paint shows black thumbnails.
void FenkPresetMutateOverlay::regenerate()
{
    ++regenerations;
    variations.clear();
    glyphs.clear();
    if (processor == nullptr)
    {
        repaint();
        return;
    }

    // One generator runs through all cells, so they differ from each other, while the same seed,
    // base, amount and locks give the same set again.
    juce::Random random (seed);
    // Read once, so that all cells of a set follow the same locks even if the mask changes
    // meanwhile.
    const auto lockMask = processor->presetEdit.presetLockMask.load();
    for (int i = 0; i < numCells; ++i)
        variations.push_back (mutateParamValues (processor->parameters, base, amount, lockMask, random));

    // Created on first use and kept for later calls, so they are not allocated again for each new
    // set.
    if (cycleBuilder == nullptr)
    {
        cycleBuilder = std::make_unique<FenkCycleBuilder>();
        workspace = std::make_unique<fenkfp::SpectrumWorkspace>();
    }
    glyphs.reserve (variations.size());
    for (const auto& v : variations)
    {
        // glyphs[i] belongs to variations[i]; paint depends on this matching order.
        const auto xml = variationToPresetXml (v);
        glyphs.push_back (fenkfp::renderGlyph (*xml, processor->parameters, *cycleBuilder, *workspace));
    }
    repaint();
}

bool FenkPresetMutateOverlay::isValidVariation (int index) const noexcept
{
    return index >= 0 && index < (int) variations.size();
}

// Keeps the MUTATE FROM button in step with the selection, which is why selectedCell is changed
// here and not directly.
void FenkPresetMutateOverlay::setSelectedCell (int index)
{
    selectedCell = index;
    mutateFromButton.setEnabled (selectedCell >= 0);
    repaint();
}

void FenkPresetMutateOverlay::playCell (int index)
{
    if (! isValidVariation (index))
        return;
    // A second press on the playing cell works as a stop button.
    if (index == auditionedCell)
    {
        stopAudition();
        return;
    }
    // Any other cell is stopped first. auditionedCell has to be set after this call, because
    // stopAudition resets it to -1.
    stopAudition();
    if (onAudition != nullptr)
        onAudition (variations[(size_t) index]);
    auditionedCell = index;
    showAuditionedCell();
}

void FenkPresetMutateOverlay::showAuditionedCell()
{
    for (int i = 0; i < numCells; ++i)
        cells[(size_t) i].play.setColour (juce::TextButton::textColourOffId,
                                          i == auditionedCell ? fenkpalette::accentA : fenkpalette::dimText);
    repaint();
}

void FenkPresetMutateOverlay::loadCell (int index, bool saveAs)
{
    if (! isValidVariation (index))
        return;
    const auto chosen = variations[(size_t) index];   // the callbacks may regenerate
    // Ends the audition before the callback runs, so that applying does not start from an
    // auditioned state.
    stopAudition();
    auto& callback = saveAs ? onApplyAndSaveAs : onApply;
    if (callback != nullptr)
        callback (chosen);
    // Does nothing unless an audition was started during the callback; the overlay must not hide
    // while one runs.
    stopAudition();
    setVisible (false);
}

void FenkPresetMutateOverlay::mutateFromSelection()
{
    if (! isValidVariation (selectedCell))
        return;
    stopAudition();
    // The copy has to come before the next two steps: setSelectedCell clears the index used here,
    // and regenerate empties the list. The amount is kept, so repeated use drifts further from the
    // opened patch.
    base = variations[(size_t) selectedCell];
    setSelectedCell (-1);
    seed = juce::Random::getSystemRandom().nextInt64();
    regenerate();
}

//==============================================================================
void FenkPresetMutateOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Clicks outside every cell are swallowed.
    for (int i = 0; i < numCells; ++i)
        if (cells[(size_t) i].area.contains (e.getPosition()))
        {
            // A click on the selected cell clears the selection.
            setSelectedCell (selectedCell == i ? -1 : i);
            return;
        }
}

bool FenkPresetMutateOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only plain Escape closes. Other keys return false and so remain available to the parent
    // components.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown())
    {
        stopAudition();
        setVisible (false);
        return true;
    }
    return false;
}

void FenkPresetMutateOverlay::resized()
{
    // Centred; a browser lower than the panel (its minimum is 506 px) keeps
    // the panel's top on screen and cuts only the empty margin below the
    // RE-ROLL row, so no control is clipped.
    const int x = getWidth() / 2 - panelWidth / 2;
    const int y = juce::jmax (0, getHeight() / 2 - panelHeight / 2);
    // At a height of 600, y is 40 and the panel gets its full 520. At 506, y would be -7 and is
    // held at 0, and the panel shrinks to 506.
    panel = { x, y, panelWidth, juce::jmin (panelHeight, juce::jmax (contentBottom, getHeight() - y)) };
    title.setBounds (x + 16, y + 16, 200, 26);
    closeButton.setBounds (x + 620, y + 16, 64, 26);
    amountLabel.setBounds (x + 16, y + 50, 56, 24);
    amountSlider.setBounds (x + 72, y + 50, 612, 24);
    for (int i = 0; i < numCells; ++i)
    {
        auto& cell = cells[(size_t) i];
        // Four cells to a row: cell 5 is column 1, row 1, at x + 185, y + 279. The last column
        // ends at x + 684, in line with the close button and the slider.
        const int cx = x + 16 + (i % 4) * cellPitchX, cy = y + 84 + (i / 4) * cellPitchY;
        cell.area = { cx, cy, 161, 187 };
        cell.thumbnail = { cx + 4, cy + 4, 153, 153 };
        cell.play.setBounds (cx + 4, cy + 161, 48, 22);
        cell.load.setBounds (cx + 56, cy + 161, 48, 22);
        cell.keep.setBounds (cx + 108, cy + 161, 49, 22);
    }
    rerollButton.setBounds (x + 16, y + 476, 100, 28);
    mutateFromButton.setBounds (x + 124, y + 476, 160, 28);
}

void FenkPresetMutateOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xB8));
    // When the skinned frame returns false, a plain rounded rectangle is filled instead; the
    // outline below is drawn in both cases.
    if (! fenkcarapace::paintSkinnedFrame (g, this, panel, 4.0f, juce::Colour (0xFF1E1E1E), false, 1.0f))
    {
        g.setColour (juce::Colour (0xFF1E1E1E));
        g.fillRoundedRectangle (panel.toFloat(), 4.0f);
    }
    g.setColour (fenkScaleByPanelAlpha (this, fenkpalette::accentA));
    g.drawRoundedRectangle (panel.toFloat(), 4.0f, 1.0f);

    for (int i = 0; i < numCells; ++i)
    {
        const auto& cell = cells[(size_t) i];
        g.setColour (juce::Colours::black);
        g.fillRect (cell.thumbnail);
        // There can be fewer glyphs than cells, as after a regenerate without a processor, so the
        // index is checked first.
        if (i < (int) glyphs.size())
            fenkDrawGlyphThumbnail (g, cell.thumbnail.toFloat(), &glyphs[(size_t) i]);
        if (i == selectedCell)
        {
            g.setColour (fenkpalette::accentA);
            g.drawRect (cell.area, 2);
        }
        else
        {
            g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0x59));
            g.drawRect (cell.area, 1);
        }
    }
}
