// The SEQUENCE window's TOOLS: selection, shifting, reversing, inverting,
// randomizing, copy, paste and clear. Each acts on the selection or the whole
// LENGTH and is one undo step.

#include "ui/editors/FenkSequenceEditor.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkAsyncMenu.h"

#include <cmath>

//==============================================================================
// Tools.

juce::PopupMenu FenkSequenceEditor::buildToolsMenu() const
{
    // Random direction greys out the tools that change stored values. applyTool makes the same
    // check, because shortcuts and a changed model can get there without this menu.
    const bool random = model.direction == ModStepSequence::randomValues;
    juce::PopupMenu menu;
    auto add = [&menu] (int id, const char* text, const char* shortcut, bool enabled)
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.isEnabled = enabled;
        // This only shows the key's name in the menu; it does not make the key work.
        item.shortcutKeyDescription = shortcut;
        menu.addItem (item);
    };
    add (toolSelectAll, "SELECT ALL", "Ctrl+A", true);
    add (toolClearSelection, "CLEAR SELECTION", "Esc", hasSelection());
    menu.addSeparator();
    add (toolShiftLeft, "SHIFT LEFT", "Left", ! random);
    add (toolShiftRight, "SHIFT RIGHT", "Right", ! random);
    add (toolReverse, "REVERSE", "", ! random);
    add (toolInvert, "INVERT", "", ! random);
    menu.addSeparator();
    add (toolRandomizeValues, "RANDOMIZE VALUES", "", ! random);
    add (toolRandomizeProbability, "RANDOMIZE PROBABILITY", "", true);
    menu.addSeparator();
    add (toolCopy, "COPY", "Ctrl+C", true);
    add (toolPaste, "PASTE", "Ctrl+V", clipboardValid && ! random);
    menu.addSeparator();
    add (toolClear, "CLEAR", "Del", ! random);
    return menu;
}

void FenkSequenceEditor::showToolsMenu()
{
    auto menu = buildToolsMenu();
    // The choice arrives after this method has returned, when the editor may already be deleted.
    // The safe pointer then reads as null, and an id of 0 means the menu was dismissed.
    juce::Component::SafePointer<FenkSequenceEditor> safe (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&toolsButton),
                       [safe] (int id)
                       {
                           if (safe != nullptr && id > 0)
                               safe->applyTool (id);
                       });
}

namespace
{
// xorshift64*, stepped twice before use; u in 0..1.
struct SequenceRandom
{
    // A state of zero would stay zero through every shift and xor, so a zero seed is replaced.
    explicit SequenceRandom (juce::uint64 seed) noexcept : state (seed == 0 ? 0x9E3779B97F4A7C15ull : seed)
    {
        step();
        step();
    }
    void step() noexcept
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
    }
    double next() noexcept
    {
        step();
        // Keeps the top 53 bits and divides by 2 to the power of 53, so the result can be 0 but
        // never reaches 1.
        return (double) ((state * 0x2545F4914F6CDD1Dull) >> 11) * (1.0 / 9007199254740992.0);
    }
    juce::uint64 state;
};

juce::uint64 systemSeed()
{
    return (juce::uint64) juce::Random::getSystemRandom().nextInt64();
}
} // namespace

// Returns true only when the tool did something. The two selection tools finish early and make no
// undo step; the editing tools fill after and share the commit at the end.
bool FenkSequenceEditor::applyTool (int id)
{
    if (processor == nullptr || slot < 0)
        return false;
    if (id == toolSelectAll)
    {
        setSelection (0, juce::jlimit (1, 64, (int) model.steps) - 1);
        return true;
    }
    if (id == toolClearSelection)
    {
        if (! hasSelection())
            return false;
        selectionStart = selectionEnd = -1;
        repaint();
        return true;
    }

    // Fetched again so that the tool works on the processor's current steps, not on the editor's
    // last copy.
    model = processor->getModStepSequence (slot);
    if (model.direction == ModStepSequence::randomValues && id != toolRandomizeProbability && id != toolCopy)
        return false;

    constexpr int n64 = ModStepSequence::maxSteps;
    // One array holds both halves: values first, probabilities from n64 on. before stays
    // untouched, so shift and reverse can read cells that after has already overwritten.
    const auto before = copyStepArrays();
    auto after = before;
    auto value = [&after] (int i) -> float& { return after[(size_t) i]; };
    auto prob = [&after] (int i) -> float& { return after[(size_t) (i + n64)]; };

    const int length = juce::jlimit (1, 64, (int) model.steps);
    int lo = 0, hi = length - 1;
    // A selection may reach past the playing length, up to cell 63. Without one the tools act on
    // cells 0 to length - 1.
    if (hasSelection())
    {
        lo = juce::jmax (juce::jmin (selectionStart, selectionEnd), 0);
        hi = juce::jmin (juce::jmax (selectionStart, selectionEnd), 63);
    }
    const int count = hi - lo + 1;
    const auto rows = snapRows (false);

    switch (id)
    {
        case toolShiftLeft:
        case toolShiftRight:
        {
            if (count < 2)
                break;
            // Shifting right by one is shifting left by count - 1. With four cells the offset is
            // 3, so the first takes the last one's content and the second takes the first's;
            // nothing leaves the range.
            const int offset = id == toolShiftLeft ? 1 : count - 1;
            for (int i = 0; i < count; ++i)
            {
                const int from = lo + (i + offset) % count;
                value (lo + i) = before[(size_t) from];
                prob (lo + i) = before[(size_t) (from + n64)];
            }
            break;
        }
        case toolReverse:
            for (int i = 0; i < count; ++i)
            {
                value (lo + i) = before[(size_t) (hi - i)];
                prob (lo + i) = before[(size_t) (hi - i + n64)];
            }
            break;
        case toolInvert:
        {
            // Values are mirrored around 0, or around the middle of the target's rows. With rows
            // from -1 to 0.5 the centre is -0.25, and 0.5 becomes -1. Probabilities stay as they
            // are.
            float centre = 0.0f;
            if (targetRowsShown())
            {
                const auto& gridRows = targetGrids[(size_t) selectedTarget].rows;
                centre = juce::jlimit (-1.0f, 1.0f, (gridRows.back().value + gridRows.front().value) * 0.5f);
            }
            for (int i = lo; i <= hi; ++i)
            {
                float v = juce::jlimit (-1.0f, 1.0f, 2.0f * centre - value (i));
                // The mirrored value may fall between two rows, so it is moved to the nearest when
                // snapping is on.
                if (! rows.empty())
                    v = nearestRowValue (rows, v);
                value (i) = v;
            }
            break;
        }
        case toolRandomizeValues:
        {
            SequenceRandom random (systemSeed());
            for (int i = lo; i <= hi; ++i)
            {
                // Without rows the value is spread over -1 to 1. Otherwise a row is drawn by
                // index: with 5 rows, 0.93 gives floor (4.65) = 4, the last one.
                if (rows.empty())
                    value (i) = juce::jlimit (-1.0f, 1.0f, (float) (2.0 * random.next() - 1.0));
                else if (rows.size() == 1)
                    value (i) = rows.front();
                else
                    value (i) = rows[(size_t) juce::jmin ((int) rows.size() - 1,
                                                          (int) std::floor (random.next() * (double) rows.size()))];
            }
            break;
        }
        case toolRandomizeProbability:
        {
            SequenceRandom random (systemSeed());
            // Gives multiples of 0.05 from 0.05 to 1, never 0, so no step is silenced for good: a
            // draw of 0.5 gives 11 / 20 = 0.55.
            for (int i = lo; i <= hi; ++i)
                prob (i) = (float) (1 + juce::jmin (19, (int) std::floor (20.0 * random.next()))) / 20.0f;
            break;
        }
        case toolCopy:
        {
            // Copying leaves the sequence alone, so it returns before the comparison and commit
            // below.
            clipboard = Clipboard();
            for (int i = lo; i <= hi && clipboard.count < n64; ++i)
            {
                clipboard.values[(size_t) clipboard.count] = before[(size_t) i];
                clipboard.probabilities[(size_t) clipboard.count] = before[(size_t) (i + n64)];
                ++clipboard.count;
            }
            clipboardValid = true;
            repaint();
            return true;
        }
        case toolPaste:
        {
            if (! clipboardValid)
                break;
            const int start = hasSelection() ? juce::jmin (selectionStart, selectionEnd) : 0;
            // Paste ends at the playing length, not at the end of the selection: 8 copied cells
            // pasted from index 12 into 16 steps fill only 12 to 15. A start past the length
            // changes nothing.
            const int end = juce::jmin (start + clipboard.count, length);
            for (int k = juce::jmax (start, 0); k < end; ++k)
            {
                value (k) = clipboard.values[(size_t) (k - start)];
                prob (k) = clipboard.probabilities[(size_t) (k - start)];
            }
            break;
        }
        case toolClear:
            for (int i = lo; i <= hi; ++i)
            {
                value (i) = 0.0f;
                prob (i) = 1.0f;
            }
            break;
        default: return false;
    }

    // A tool that changed nothing, such as reversing equal cells, leaves no empty undo step
    // behind.
    if (! stepArraysDiffer (before, after))
        return false;
    commitSequence (before, after);
    return true;
}

// Writes both halves inside one transaction, so a single undo takes back values and probabilities
// together. The caller must already have checked processor and slot.
void FenkSequenceEditor::commitSequence (const StepArrays& before, const StepArrays& after)
{
    constexpr int n64 = ModStepSequence::maxSteps;
    openTransaction ("Sequence");
    bool valuesDiffer = false, probabilitiesDiffer = false;
    for (int i = 0; i < n64; ++i)
    {
        // Only a half that differs is sent below. Written as a negated equality, the test also
        // counts a NaN as a difference.
        valuesDiffer = valuesDiffer || ! (before[(size_t) i] == after[(size_t) i]);
        probabilitiesDiffer = probabilitiesDiffer || ! (before[(size_t) (i + n64)] == after[(size_t) (i + n64)]);
    }
    if (valuesDiffer)
        processor->setStepValues (slot, 0, after.data(), n64);
    if (probabilitiesDiffer)
        processor->setStepProbabilities (slot, after.data() + n64);
    refresh (true);
}
