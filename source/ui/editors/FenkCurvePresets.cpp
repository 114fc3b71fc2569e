/*
 * Supplies the draw editor's presets as finished models and handles the names of user preset
 * files. Curve shapes are lists of points that modelOf completes with one type and curvature per
 * segment, while EQ presets are rows of bands copied into a model. For user files, a typed name
 * goes through cleanPresetName and then presetTarget, and listPresetFiles reads a folder back in
 * display order. The only lasting data are constant tables, so calls do not depend on one another.
 */
#include "ui/editors/FenkCurvePresets.h"

#include "library/FenkChildFile.h"
#include "modulation/FenkSegmentShape.h"

#include <algorithm>

namespace fenkcurvepresets
{
namespace
{
using fenksegment::curve;
using fenksegment::exponential;
using fenksegment::hold;
using fenksegment::line;
using fenksegment::sCurve;

FenkMsegModel modelOf (std::vector<FenkMsegPoint> points, int type, float curvature = 0.0f)
{
    FenkMsegModel m;
    m.points = std::move (points);
    // n points enclose n - 1 segments. The empty case is tested first because size() is unsigned
    // and 0 - 1 would wrap to a huge count.
    const size_t segments = m.points.empty() ? 0 : m.points.size() - 1;
    m.curvatures.assign (segments, curvature);
    m.types.assign (segments, type);
    return m;
}

// n STEPS: (k/n, k/(n-1)) each starting a hold, then (1, 1).
FenkMsegModel steps (int n)
{
    // steps (3) gives (0, 0), (1/3, 0.5), (2/3, 1) and (1, 1). n must be at least 2, as the height
    // divides by n - 1.
    std::vector<FenkMsegPoint> pts;
    for (int k = 0; k < n; ++k)
        pts.push_back ({ (float) k / (float) n, (float) k / (float) (n - 1) });
    pts.push_back ({ 1.0f, 1.0f });
    return modelOf (std::move (pts), hold);
}

// n RAMP: (k/n, 0) and, but for the last, ((k+1)/n - 0.002, 1); then (1, 1).
FenkMsegModel ramps (int n)
{
    // ramps (2) gives (0, 0), (0.498, 1), (0.5, 0) and (1, 1). The 0.002 gap turns each drop into
    // a very steep line, so no two points share a position.
    std::vector<FenkMsegPoint> pts;
    for (int k = 0; k < n; ++k)
    {
        pts.push_back ({ (float) k / (float) n, 0.0f });
        // The last ramp gets no peak of its own, because the closing point at exactly 1 serves as
        // its top.
        if (k < n - 1)
            pts.push_back ({ (float) (k + 1) / (float) n - 0.002f, 1.0f });
    }
    pts.push_back ({ 1.0f, 1.0f });
    return modelOf (std::move (pts), line);
}
} // namespace

const std::vector<BuiltInRow>& builtInRows()
{
    // The rows stand in menu order, while index counts separately for stock and editor shapes: the
    // first stock row, EXPONENTIAL, has id 5000 and ADSR has id 1. A stock index must match a case
    // of stockCurveShape. GATE and 8 RANDOM STEPS carry 4 and 5, for which fixedBuiltInCurve
    // returns an empty model.
    static const std::vector<BuiltInRow> rows {
        { "ADSR", false, 0 },    { "RAMP UP", false, 1 }, { "EXPONENTIAL", true, 0 }, { "S SHAPE", true, 1 },
        { "SINE", false, 2 },    { "TRIANGLE", false, 3 }, { "ARCH", true, 2 },       { "GATE", false, 4 },
        { "3 STEPS", true, 3 },  { "4 STEPS", true, 4 },  { "2 RAMP", true, 5 },      { "3 RAMP", true, 6 },
        { "4 RAMP", true, 7 },   { "8 RANDOM STEPS", false, 5 },
    };
    return rows;
}

FenkMsegModel stockCurveShape (int index)
{
    switch (index)
    {
        case 0: return modelOf ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } }, exponential, 0.5f);
        case 1: return modelOf ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } }, sCurve);
        case 2: return modelOf ({ { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } }, curve, 0.414f);
        case 3: return steps (3);
        case 4: return steps (4);
        case 5: return ramps (2);
        case 6: return ramps (3);
        case 7: return ramps (4);
        default: return {};
    }
}

FenkMsegModel fixedBuiltInCurve (int index)
{
    switch (index)
    {
        case 0:
        {
            FenkMsegModel m;
            parseMsegText (defaultMsegText(), m);
            return m;
        }
        case 1: return modelOf ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } }, line);
        case 2:
            // The curve starts and ends at 0.5, so a repeat joins without a jump.
            return modelOf ({ { 0.0f, 0.5f }, { 0.25f, 1.0f }, { 0.5f, 0.5f }, { 0.75f, 0.0f }, { 1.0f, 0.5f } }, sCurve);
        case 3: return modelOf ({ { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } }, line);
        default: return {};
    }
}

juce::String presetDisplayName (const juce::File& file)
{
    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    // "Lead.v2.abc" becomes "Lead.v2", and ".abc" stays as it is because its dot is at position 0.
    return dot > 0 ? name.substring (0, dot) : name;
}

bool presetFileNameLess (const juce::File& a, const juce::File& b)
{
    // Must stay a strict "less", with equal names giving false, because std::stable_sort relies on
    // it.
    return presetDisplayName (a).toUpperCase().compare (presetDisplayName (b).toUpperCase()) < 0;
}

juce::Array<juce::File> listPresetFiles (const juce::File& folder, const juce::String& wildcard)
{
    juce::Array<juce::File> files;
    if (folder == juce::File() || ! folder.isDirectory())
        return files;
    folder.findChildFiles (files, juce::File::findFiles, false, wildcard);
    // Names that differ only in case or extension compare equal; the stable sort leaves them in
    // the order the search found them.
    std::stable_sort (files.begin(), files.end(), presetFileNameLess);
    return files;
}

juce::String cleanPresetName (const juce::String& typed)
{
    auto name = typed.trim();
    for (const auto bad : juce::String ("\\/:*?\"<>|"))
        name = name.replaceCharacter (bad, '_');
    return name;
}

juce::File presetTarget (const juce::File& folder, const juce::String& cleanedName, const juce::String& extension)
{
    // Without this test an empty name would produce a file called by its extension alone.
    if (cleanedName.isEmpty())
        return {};
    // The extension is joined on unchanged, so it has to bring its own dot.
    return fenkfiles::childNamed (folder, cleanedName + extension);
}

const char* eqPresetName (int index)
{
    // The order must match the rows in builtInEqPreset, since the same index picks the name and
    // the bands.
    static const char* const names[] = { "FLAT", "LOW CUT", "HIGH CUT", "PRESENCE", "SMILE", "TILT UP", "TILT DOWN", "TELEPHONE" };
    return index >= 0 && index < numEqPresets ? names[index] : "";
}

fenkpost::FenkEqModel builtInEqPreset (int index)
{
    using namespace fenkpost;
    struct B
    {
        int type;
        float hz, gain, q;
    };
    static const std::vector<B> rows[numEqPresets] = {
        { { eqPeak, 1000.0f, 0.0f, 1.0f } },
        { { eqHighPass, 80.0f, 0.0f, 0.7f } },
        { { eqLowPass, 8000.0f, 0.0f, 0.7f } },
        { { eqPeak, 3000.0f, 4.0f, 1.0f } },
        { { eqLowShelf, 150.0f, 3.0f, 0.7f }, { eqPeak, 800.0f, -2.0f, 1.0f }, { eqHighShelf, 6000.0f, 3.0f, 0.7f } },
        { { eqLowShelf, 300.0f, -3.0f, 0.7f }, { eqHighShelf, 3000.0f, 3.0f, 0.7f } },
        { { eqLowShelf, 300.0f, 3.0f, 0.7f }, { eqHighShelf, 3000.0f, -3.0f, 0.7f } },
        { { eqHighPass, 300.0f, 0.0f, 0.9f }, { eqPeak, 1500.0f, 3.0f, 1.2f }, { eqLowPass, 3400.0f, 0.0f, 0.9f } },
    };
    if (index < 0 || index >= numEqPresets)
        return FenkEqModel();
    FenkEqModel model { FenkEqModel::EmptyTag {} };
    model.mode = 0;
    // Bands are added in row order, so SMILE yields a low shelf at 150, a peak at 800 and a high
    // shelf at 6000.
    for (const auto& b : rows[index])
    {
        EqBand band;
        band.type = b.type;
        band.frequency = b.hz;
        band.gain = b.gain;
        band.q = b.q;
        band.on = 1;
        model.bands.push_back (band);
    }
    return model;
}
} // namespace fenkcurvepresets
