/*
 * Converts the editor's curve to and from one line of text and packs it into the record for a
 * remap. Writing goes through currentCurve, which gathers nodes, segment lists and loop markers
 * into one model. Loading picks the tool by the first letter and replaces nodes, curvatures and
 * segment types together, because entry i of both lists describes the segment from node i to node
 * i + 1. buildRemapEdit puts the canvas curve into the value or the time slot, depending on the
 * open view.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "modulation/FenkTextNumbers.h"
#include "ui/editors/FenkDrawEditorCurves.h"

// The curve as one line of text, the two default shapes, and the record a
// REMAP editor sends.

FenkMsegModel FenkDrawEditor::currentCurve() const
{
    FenkMsegModel m;
    for (const auto& n : nodes)
        m.points.push_back ({ n.x, n.y });
    const size_t segments = nodes.empty() ? 0 : nodes.size() - 1;
    m.curvatures = curvatures;
    // The editor's lists may differ in length from the nodes, so the copies are cut or padded:
    // five nodes give four entries, and a missing one reads 0.
    m.curvatures.resize (segments, 0.0f);
    m.types = segmentTypes;
    m.types.resize (segments, 0);
    m.loopStart = msegLoopStart;
    m.loopEnd = msegLoopEnd;
    return m;
}

juce::String FenkDrawEditor::curveText() const
{
    if (getMode() == Mode::drawWave && tool == toolPen)
        return "P";
    if (getMode() == Mode::drawWave && tool == toolHarmonics)
    {
        juce::String text ("H");
        for (float h : harmonics)
            text << " " << formatCurveNumber (h);
        return text;
    }
    return writeMsegTextWithoutLoop (currentCurve());
}

juce::String FenkDrawEditor::msegCurveText() const
{
    return writeMsegText (currentCurve());
}

bool FenkDrawEditor::loadCurveText (const juce::String& rawText)
{
    const auto text = rawText.trim();
    if (text.startsWithChar ('P'))
    {
        tool = toolPen;
        return true;
    }
    if (text.startsWithChar ('H'))
    {
        tool = toolHarmonics;
        juce::StringArray pieces;
        pieces.addTokens (text.substring (1), " ", {});
        pieces.removeEmptyStrings (true);
        // Levels the text doesn't give become 0, so a short list never mixes with the harmonics
        // held before.
        harmonics.assign ((size_t) numHarmonics, 0.0f);
        for (int i = 0; i < numHarmonics && i < pieces.size(); ++i)
            harmonics[(size_t) i] = juce::jlimit (0.0f, 1.0f, (float) fenktext::readLeadingDecimal (pieces[i]).value_or (0.0));
        synthesizeHarmonics();
        return true;
    }
    if (! text.startsWithChar ('N'))
        return false;

    tool = toolNodes;
    FenkMsegModel model;
    // A failed read returns before the nodes and segment lists are touched.
    if (! fenkdrawcurve::readNodeText (text, model))
        return false;
    nodes.clear();
    for (const auto& p : model.points)
        nodes.push_back ({ p.x, p.y, false });
    curvatures = model.curvatures;
    segmentTypes = model.types;
    return true;
}

void FenkDrawEditor::resetToFlatZero()
{
    nodes = { { 0.0f, 0.0f, false }, { 1.0f, 0.0f, false } };
    curvatures = { 0.0f };
    segmentTypes = { fenksegment::curve };
    std::fill (samples.begin(), samples.end(), 0.0f);
}

void FenkDrawEditor::resetToIdentity()
{
    nodes = { { 0.0f, 0.0f, false }, { 1.0f, 1.0f, false } };
    curvatures = { 0.0f };
    segmentTypes = { fenksegment::line };
    renderCurveSamples();
}

void FenkDrawEditor::loadDefaultMsegCurve()
{
    FenkMsegModel model;
    if (parseMsegText (defaultMsegText(), model))
        takeMsegModel (model);
}

void FenkDrawEditor::takeMsegModel (const FenkMsegModel& model)
{
    nodes.clear();
    for (const auto& p : model.points)
        nodes.push_back ({ p.x, p.y, false });
    curvatures = model.curvatures;
    segmentTypes = model.types;
    msegLoopStart = model.loopStart;
    msegLoopEnd = model.loopEnd;
    renderCurveSamples();
}

fenkremaptime::Edit FenkDrawEditor::buildRemapEdit()
{
    renderCurveSamples();
    fenkremaptime::Edit edit;
    edit.cfg = timeCfg;
    edit.cfg.timeOn = timeView || timeCfg.both;
    edit.cfg.both = timeCfg.both;

    juce::String value;
    if (timeView)
    {
        // In the time view the canvas holds the time curve, so the value curve comes from the text
        // kept for it. In the value view cfg keeps the time curve text copied from timeCfg.
        value = keptValueText;
        edit.cfg.curveText = curveText();
    }
    else
    {
        value = curveText();
    }

    // A curve within 0.0025 of the diagonal everywhere is the identity: the
    // routing gets no VALUE curve at all.
    if (value.isNotEmpty())
    {
        constexpr int points = 256;
        float rendered[points];
        // One point off the diagonal is enough, for instance 0.6 at i = 128, where the diagonal is
        // about 0.502. A text that can't be rendered leaves valueText as the new Edit has it.
        if (renderMsegText (value, rendered, points))
            for (int i = 0; i < points; ++i)
                if (std::abs (rendered[i] - (float) i / (float) (points - 1)) > 0.0025f)
                {
                    edit.valueText = value;
                    break;
                }
    }
    edit.cfg = fenkremaptime::normaliseCfg (edit.cfg);
    return edit;
}
