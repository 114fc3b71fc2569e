// The patch's wave data in the state tree: the literal wavetable
// ("FenkLiteralTable") and the drawn cycles ("FenkDrawnCycles"), their
// writers and loaders, the import of a wavetable file as the literal table
// and the setter of one drawn cycle. Message thread, except that the writers
// also run on the host's thread inside the state save.
#include "processor/FenkAudioProcessor.h"

#include "library/FenkPresetLibrary.h"
#include "state/FenkStateLayout.h"

#include <cmath>
#include <cstring>

namespace
{
const juce::Identifier versionKey ("version"), dataKey ("data");

// The writer and the loader both build their keys here, so they stay in step: slot 2 has its
// samples under "s2" and its model text under "m2".
juce::Identifier cycleKey (int slot) { return juce::Identifier ("s" + juce::String (slot)); }
juce::Identifier modelKey (int slot) { return juce::Identifier ("m" + juce::String (slot)); }

// Length of padded base64 text, where every started group of 3 bytes takes 4 characters: one float
// (4 bytes) gives (4 + 2) / 3 * 4 = 8.
size_t base64Length (size_t bytes) { return (bytes + 2) / 3 * 4; }
} // namespace

namespace fenkstate
{
// The order of the IDs ties each drawn slot to the parameter that can select it, so slot 2 belongs
// to "shape_b". The clamp covers a slot out of range, but the array must keep at least
// numDrawnSlots entries.
const char* drawnCycleShapeId (int slot) noexcept
{
    static constexpr const char* ids[] { "shape", "shape2", "shape_b", "shape2_b" };
    return ids[juce::jlimit (0, FenkWaveData::numDrawnSlots - 1, slot)];
}

// Spreads any number of source frames over the table by linear interpolation between neighbours;
// no frames give an empty vector, which callers must not install.
std::vector<float> resampleToLiteralTable (const std::vector<std::vector<float>>& frames)
{
    const int u = (int) frames.size();
    if (u < 1)
        return {};

    constexpr int n = FenkWaveData::frameSize;
    std::vector<float> table ((size_t) FenkWaveData::tableSamples, 0.0f);
    const auto sampleOf = [] (const std::vector<float>& frame, int k)
    {
        // A source frame shorter than frameSize is padded with zeros and a non-finite sample
        // counts as 0; samples past frameSize are not read.
        return k < (int) frame.size() && std::isfinite (frame[(size_t) k]) ? frame[(size_t) k] : 0.0f;
    };

    for (int i = 0; i < FenkWaveData::numFrames; ++i)
    {
        // With 4 source frames and i = 32, p = 3 * 32 / 63 = 1.52, so the output lies about 0.52
        // of the way from frame 1 to frame 2. A single source frame keeps p at 0 and is repeated.
        const float p = u < 2 ? 0.0f : (float) (u - 1) * (float) i / 63.0f;
        const int j = juce::jlimit (0, u - 1, (int) std::floor (p));
        // On the last source frame j2 stays equal to j, so the blend never reads past the end of
        // frames.
        const int j2 = juce::jmin (j + 1, u - 1);
        const float f = p - (float) j;
        auto* out = table.data() + (size_t) i * n;
        for (int k = 0; k < n; ++k)
        {
            const float a = sampleOf (frames[(size_t) j], k);
            const float b = sampleOf (frames[(size_t) j2], k);
            out[k] = a + (b - a) * f;
        }
    }
    return table;
}

// Stores the floats' bits in little-endian order, so the text does not depend on the machine and
// finite values come back bit for bit, without rounding through decimals.
juce::String floatsToBase64 (const float* samples, size_t numFloats)
{
    juce::MemoryBlock bytes (numFloats * sizeof (float));
    auto* out = static_cast<juce::uint32*> (bytes.getData());
    for (size_t i = 0; i < numFloats; ++i)
    {
        juce::uint32 bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        out[i] = juce::ByteOrder::swapIfBigEndian (bits);
    }
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

// Writes to out only after the whole text has decoded to the right size; when it returns false,
// out is unchanged.
bool floatsFromBase64 (const juce::String& text, float* out, size_t numFloats)
{
    // Only padded text of exactly the expected length can decode to the
    // expected size; anything else is refused before decoding a byte.
    if ((size_t) text.length() != base64Length (numFloats * sizeof (float)))
        return false;

    juce::MemoryOutputStream decoded (numFloats * sizeof (float) + 4);
    // The text length alone does not settle the size: 8 characters can hold 4, 5 or 6 bytes
    // depending on the padding, and only 4 make one float.
    if (! juce::Base64::convertFromBase64 (decoded, text) || decoded.getDataSize() != numFloats * sizeof (float))
        return false;

    const auto* bytes = static_cast<const char*> (decoded.getData());
    for (size_t i = 0; i < numFloats; ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (bytes + 4 * i);
        float v;
        std::memcpy (&v, &bits, sizeof v);
        // A NaN or infinity in the stored bits becomes 0 here, so the loaders pass on finite
        // samples only.
        out[i] = std::isfinite (v) ? v : 0.0f;
    }
    return true;
}
} // namespace fenkstate

//==============================================================================
// Literal wavetable

void FenkAudioProcessor::writeLiteralTableTree (juce::ValueTree& tree)
{
    // The old child goes first, even when no literal table is active, so a tree never keeps a
    // table that is no longer in use. The null undo manager keeps these edits out of the undo
    // history.
    if (! tree.isValid())
        return;
    if (auto old = tree.getChildWithName (fenkstate::literalTableType); old.isValid())
        tree.removeChild (old, nullptr);
    if (! wavetable.literalTableActive.load())
        return;

    // Read before the lock is taken, while installLiteralTable raises the version after its copy.
    // If an install falls in between, the new samples are cached under the old number and the next
    // write encodes them again; old samples cannot be cached under the new number.
    const auto version = wavetable.literalTableVersion.load();
    juce::ValueTree child (fenkstate::literalTableType);
    child.setProperty (versionKey, (int) version, nullptr);

    juce::String text;
    {
        const juce::ScopedLock sl (waveData.literalTableLock);
        // Encoding the whole table is costly, so the text is kept and reused until the version
        // moves on. The lock covers both the samples and the cached text, since a save on the
        // host's thread may run beside the message thread.
        if (waveData.literalTableTextVersion != version || waveData.literalTableText.isEmpty())
        {
            waveData.literalTableText = fenkstate::floatsToBase64 (waveData.literalTable.data(), waveData.literalTable.size());
            waveData.literalTableTextVersion = version;
        }
        text = waveData.literalTableText;
    }
    child.setProperty (dataKey, text, nullptr);
    tree.appendChild (child, nullptr);
}

void FenkAudioProcessor::saveLiteralTableToState()
{
    writeLiteralTableTree (parameters.state);
}

// Brings the processor in line with the tree: no child switches the literal table off, a readable
// one installs it. The stored version is not read back, as an install counts up the processor's
// own.
void FenkAudioProcessor::loadLiteralTableFromState()
{
    const auto child = parameters.state.getChildWithName (fenkstate::literalTableType);
    if (! child.isValid())
    {
        // The version moves only if a table was active, so restoring a state without one over
        // another such state does not signal a change.
        if (wavetable.literalTableActive.exchange (false))
            ++wavetable.literalTableVersion;
        return;
    }

    std::vector<float> decoded ((size_t) FenkWaveData::tableSamples);
    if (! fenkstate::floatsFromBase64 (child.getProperty (dataKey).toString(), decoded.data(), decoded.size()))
    {
        // The generator keeps its copy; it plays synthesised tables while inactive.
        wavetable.literalTableActive = false;
        return;
    }

    installLiteralTable (decoded);
}

// The table must not be longer than waveData.literalTable, as the copy checks no bounds; both
// callers pass tableSamples floats. The version is raised last, once the samples are in place,
// because writeLiteralTableTree uses it to judge its cached text.
void FenkAudioProcessor::installLiteralTable (const std::vector<float>& table)
{
    {
        const juce::ScopedLock sl (waveData.literalTableLock);
        std::copy (table.begin(), table.end(), waveData.literalTable.begin());
    }
    tableGenerator.setLiteralTable (table.data(), table.size());
    wavetable.literalTableActive = true;
    ++wavetable.literalTableVersion;
}

// Returns false before anything is changed when there is no loader hook or the file gives no
// frames, so a failed import leaves the current sound alone.
bool FenkAudioProcessor::loadLiteralWavetable (const juce::File& file)
{
    if (! stateHooks.loadWavetableFrames)
        return false;

    std::vector<std::vector<float>> frames;
    const int count = stateHooks.loadWavetableFrames (file, frames);
    if (count < 1 || frames.empty())
        return false;
    // Only the first count frames are meant to be used; if the hook left more in the vector, the
    // rest would be blended into the table. At least one frame remains, so the resampled table has
    // its full size.
    if ((int) frames.size() > count)
        frames.resize ((size_t) count);

    installLiteralTable (fenkstate::resampleToLiteralTable (frames));
    wavetable.importedCyclesValid = false;

    if (stateHooks.setSourceFileRef)
        stateHooks.setSourceFileRef (file.getFullPathName(), FenkPresetLibrary::hashSourceFile (file), "wavetable");

    // The imported frames play as they are: a neutral timbre on both engines.
    const auto setValue = [this] (const juce::String& id, float value)
    {
        // Values are given in the parameter's own range and normalised here; an ID that does not
        // exist is skipped.
        if (auto* p = parameters.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    };
    // The empty suffix addresses the first engine and "_b" the second, so "bright" and "bright_b"
    // both get 0.5.
    for (const juce::String suffix : { "", "_b" })
    {
        for (const auto& [id, value] : { std::pair<const char*, float> { "bright", 0.5f }, { "soft", 0.0f },
                                         { "full", 0.5f }, { "jag", 0.0f }, { "warp", 0.0f }, { "stretch", 0.0f },
                                         { "drive", 0.0f }, { "formant", 0.0f }, { "pw", 0.0f }, { "crush", 0.0f },
                                         { "cycle", 1.0f }, { "weight", 0.0f }, { "shape", 6.0f }, { "shape2", 0.0f },
                                         { "shapeinf", 0.0f } })
            setValue (id + suffix, value);
    }
    setValue ("hb_amt", 0.0f);
    setValue ("curve", 0.5f);
    setValue ("detail", 0.0f);
    setValue ("random", 0.0f);

    // Requested last, when the table and the parameters it is to play with are set.
    tableGenerator.requestRegeneration();
    return true;
}

//==============================================================================
// Drawn cycles

bool FenkAudioProcessor::anyShapeDrawsCycle() const
{
    // The raw value is a float, so it is rounded before the comparison with the draw shape; a
    // missing parameter counts as not drawing.
    for (int slot = 0; slot < FenkWaveData::numDrawnSlots; ++slot)
        if (const auto* raw = parameters.getRawParameterValue (fenkstate::drawnCycleShapeId (slot)))
            if (juce::roundToInt (raw->load()) == (int) fenktable::shapeDraw)
                return true;
    return false;
}

void FenkAudioProcessor::writeDrawnCyclesTree (juce::ValueTree& tree) const
{
    if (! tree.isValid())
        return;
    if (auto old = tree.getChildWithName (fenkstate::drawnCyclesType); old.isValid())
        tree.removeChild (old, nullptr);
    // Cycles are stored only while some shape draws one, but then for all slots, including those
    // whose shape is set to something else.
    if (! anyShapeDrawsCycle())
        return;

    juce::ValueTree child (fenkstate::drawnCyclesType);
    for (int slot = 0; slot < FenkWaveData::numDrawnSlots; ++slot)
        child.setProperty (cycleKey (slot),
                           fenkstate::floatsToBase64 (waveData.drawnCycles[(size_t) slot].data(), FenkWaveData::frameSize),
                           nullptr);
    // An empty model gets no property, and the loader reads a missing property as empty text, so
    // both cases come back the same.
    for (int slot = 0; slot < FenkWaveData::numDrawnSlots; ++slot)
        if (waveData.drawnCycleModels[(size_t) slot].isNotEmpty())
            child.setProperty (modelKey (slot), waveData.drawnCycleModels[(size_t) slot].get(), nullptr);
    tree.appendChild (child, nullptr);
}

void FenkAudioProcessor::saveDrawnCyclesToState()
{
    writeDrawnCyclesTree (parameters.state);
}

void FenkAudioProcessor::loadDrawnCyclesFromState()
{
    const auto child = parameters.state.getChildWithName (fenkstate::drawnCyclesType);
    if (! child.isValid())
    {
        // Without a child the slots are cleared, but only if a sample or a model is set; otherwise
        // the version stays put and the generator is not touched.
        bool empty = true;
        for (int slot = 0; slot < FenkWaveData::numDrawnSlots && empty; ++slot)
        {
            empty = waveData.drawnCycleModels[(size_t) slot].isEmpty();
            for (const float s : waveData.drawnCycles[(size_t) slot])
                empty = empty && s == 0.0f;   // NaN counts as not 0
        }
        if (empty)
            return;

        for (int slot = 0; slot < FenkWaveData::numDrawnSlots; ++slot)
        {
            waveData.drawnCycles[(size_t) slot].fill (0.0f);
            waveData.drawnCycleModels[(size_t) slot].clear();
            // The generator holds its cycles apart from waveData, so it has to be handed the zeros
            // as well.
            tableGenerator.setDrawnCycle (slot, waveData.drawnCycles[(size_t) slot].data(), FenkWaveData::frameSize);
        }
        ++wavetable.drawnCyclesVersion;
        return;
    }

    std::array<float, FenkWaveData::frameSize> decoded {};
    for (int slot = 0; slot < FenkWaveData::numDrawnSlots; ++slot)
    {
        if (fenkstate::floatsFromBase64 (child.getProperty (cycleKey (slot)).toString(), decoded.data(), decoded.size()))
        {
            waveData.drawnCycles[(size_t) slot] = decoded;
            tableGenerator.setDrawnCycle (slot, decoded.data(), FenkWaveData::frameSize);
        }
        waveData.drawnCycleModels[(size_t) slot] = child.getProperty (modelKey (slot)).toString();
    }
    ++wavetable.drawnCyclesVersion;
}

// Takes frameSize samples and replaces non-finite ones with 0; the slot is clamped, so one past
// the end writes the last slot. The cycle goes to the generator before regeneration is requested,
// so the rebuild can use it.
void FenkAudioProcessor::setDrawnCycle (int slot, const float* samples)
{
    if (samples == nullptr)
        return;
    const int s = juce::jlimit (0, FenkWaveData::numDrawnSlots - 1, slot);
    auto& cycle = waveData.drawnCycles[(size_t) s];
    for (int k = 0; k < FenkWaveData::frameSize; ++k)
        cycle[(size_t) k] = std::isfinite (samples[k]) ? samples[k] : 0.0f;
    tableGenerator.setDrawnCycle (s, cycle.data(), FenkWaveData::frameSize);
    ++wavetable.drawnCyclesVersion;
    tableGenerator.requestRegeneration();
}

// Keeps only the text that goes with the cycle; the samples are set through setDrawnCycle, so
// nothing is regenerated here.
void FenkAudioProcessor::setDrawnCycleModel (int slot, const juce::String& nodeText)
{
    waveData.drawnCycleModels[(size_t) juce::jlimit (0, FenkWaveData::numDrawnSlots - 1, slot)] = nodeText;
}
