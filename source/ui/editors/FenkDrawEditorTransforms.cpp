/*
 * Rewrites the curve in place, in the form the active tool edits. harmonicsToPen runs first in all
 * four transforms, so the rest has to deal with samples or nodes only. The pen branches change the
 * samples and just mark them dirty, while the node and band branches change nodes and then render
 * the samples from them. Curvatures, segment types and band settings are separate lists matched by
 * index, so a change of node order must be applied to them as well.
 */
#include "ui/editors/FenkDrawEditor.h"

#include <cmath>

// The whole-curve transforms of the edit row: INVERT, REVERSE, MIRROR and
// NORM. Each works on what the tool edits: the samples with PEN, the nodes
// with NODES, the bands in EQ. HARMONICS is first turned into a drawn wave.
// The buttons push one undo snapshot before they call.

namespace
{
// LOWSHELF <-> HIGHSHELF and LP <-> HP; PEAK and NOTCH stay.
int swappedBandType (int type) noexcept
{
    // Flipping the frequency axis puts the low side where the high side was, so one-sided filters
    // trade places.
    switch (type)
    {
        case fenkpost::eqLowShelf: return fenkpost::eqHighShelf;
        case fenkpost::eqHighShelf: return fenkpost::eqLowShelf;
        case fenkpost::eqLowPass: return fenkpost::eqHighPass;
        case fenkpost::eqHighPass: return fenkpost::eqLowPass;
        default: return type;
    }
}
} // namespace

void FenkDrawEditor::harmonicsToPen()
{
    if (tool != toolHarmonics)
        return;
    // The samples are filled before the tool changes; from then on they, not the harmonic levels,
    // hold the wave.
    synthesizeHarmonics();
    tool = toolPen;
    refreshToolRow();
}

void FenkDrawEditor::renderAndShow()
{
    dirty = true;
    if (! strokeActive)
        renderCurveSamples();
    repaint();
}

void FenkDrawEditor::invertCurve()
{
    harmonicsToPen();
    if (tool == toolPen)
    {
        for (auto& s : samples)
            s = -s;
        dirty = true;
        repaint();
        return;
    }
    const auto mode = getMode();
    // EQ and wave heights flip around 0, the others around 0.5, where 0.2 becomes 0.8.
    const float centre = mode == Mode::eq || mode == Mode::drawWave ? 0.0f : 0.5f;
    for (auto& n : nodes)
        n.y = 2.0f * centre - n.y;
    // The bend has to turn over together with the heights.
    for (auto& c : curvatures)
        c = -c;
    renderAndShow();
}

void FenkDrawEditor::reverseCurve()
{
    harmonicsToPen();
    if (tool == toolPen)
    {
        std::reverse (samples.begin(), samples.end());
        dirty = true;
        repaint();
        return;
    }
    if (getMode() == Mode::eq)
    {
        // Filled up to the node count before reversing; a shorter list would pair its settings
        // with the wrong bands.
        eqBandTypes.resize (nodes.size(), fenkpost::eqPeak);
        eqBandQs.resize (nodes.size(), 1.0f);
        for (auto& n : nodes)
            n.x = 1.0f - n.x;
        for (auto& t : eqBandTypes)
            t = swappedBandType (t);
        // After the flip, bands that ran low to high run high to low, so the lists are turned
        // round to restore the order.
        std::reverse (nodes.begin(), nodes.end());
        std::reverse (eqBandTypes.begin(), eqBandTypes.end());
        std::reverse (eqBandQs.begin(), eqBandQs.end());
        renderCurveSamples();
        repaint();
        return;
    }
    if (nodes.empty())
        return;
    matchSegmentTypes();
    std::reverse (nodes.begin(), nodes.end());
    for (auto& n : nodes)
        n.x = 1.0f - n.x;
    // With 4 nodes, the segment between nodes 0 and 1 becomes the one between nodes 2 and 3, so
    // the segment lists turn round just like the nodes.
    std::reverse (curvatures.begin(), curvatures.end());
    std::reverse (segmentTypes.begin(), segmentTypes.end());
    // The ends are pinned exactly to 0 and 1.
    nodes.front().x = 0.0f;
    nodes.back().x = 1.0f;
    renderCurveSamples();
    repaint();
}

void FenkDrawEditor::mirrorCurve()
{
    harmonicsToPen();
    if (tool == toolPen)
    {
        const size_t n = samples.size();
        // The second half reads the first half backwards. With 5 samples, index 3 takes 1 and 4
        // takes 0, while the middle one keeps its value.
        for (size_t i = n / 2; i < n; ++i)
            samples[i] = samples[n - 1 - i];
        dirty = true;
        repaint();
        return;
    }

    if (getMode() == Mode::eq)
    {
        struct Band
        {
            Node node;
            int type;
            float q;
        };
        std::vector<Band> low;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].x <= 0.5001f)
                low.push_back ({ nodes[i], i < eqBandTypes.size() ? eqBandTypes[i] : fenkpost::eqPeak,
                                 i < eqBandQs.size() ? eqBandQs[i] : 1.0f });
        // With no band in the lower half there is nothing to mirror, and the bands stay as they
        // are.
        if (low.empty())
            return;
        auto atMiddle = [] (const Band& b) { return std::abs (b.node.x - 0.5f) <= 1.0e-4f; };
        // Nearest the middle first: the lowest bands go when the mirror would pass 16.
        int count = 0;
        size_t first = low.size();
        // A band in the middle counts once, others twice for their mirror image. With a limit of
        // 16 and ten bands below the middle, eight are kept. Counting starts at the back of the
        // list, so "nearest" relies on bands listed in ascending x.
        while (first > 0 && count + (atMiddle (low[first - 1]) ? 1 : 2) <= maxEqBands)
        {
            count += atMiddle (low[first - 1]) ? 1 : 2;
            --first;
        }
        low.erase (low.begin(), low.begin() + (long) first);
        std::vector<Band> result = low;
        // Walking backwards lets the mirrored bands continue upwards from the middle. A band on
        // the middle is its own mirror image and is not added twice.
        for (auto it = low.rbegin(); it != low.rend(); ++it)
            if (! atMiddle (*it))
                result.push_back ({ { 1.0f - it->node.x, it->node.y, false }, swappedBandType (it->type), it->q });
        nodes.clear();
        eqBandTypes.clear();
        eqBandQs.clear();
        for (const auto& b : result)
        {
            nodes.push_back ({ b.node.x, b.node.y, false });
            eqBandTypes.push_back (b.type);
            eqBandQs.push_back (b.q);
        }
        renderCurveSamples();
        repaint();
        return;
    }

    // The samples must be current, since the height at the middle may be read from them below.
    renderCurveSamples();
    matchSegmentTypes();
    std::vector<Node> half;
    std::vector<float> halfCurvatures;
    std::vector<int> halfTypes;
    for (size_t i = 0; i < nodes.size() && nodes[i].x <= 0.5001f; ++i)
    {
        half.push_back ({ nodes[i].x, nodes[i].y, false });
        // Segment i - 1 ends at node i, so it is taken over only once both of its nodes are in the
        // half.
        if (i > 0)
        {
            halfCurvatures.push_back (i - 1 < curvatures.size() ? curvatures[i - 1] : 0.0f);
            halfTypes.push_back (i - 1 < segmentTypes.size() ? segmentTypes[i - 1] : 0);
        }
    }
    // The mirror needs a node on its axis. Nodes at 0, 0.3 and 1 give a half of 0, 0.3 and 0.5,
    // with a new last segment of curvature 0, and then the result 0, 0.3, 0.5, 0.7, 1.
    if (half.empty() || std::abs (half.back().x - 0.5f) > 0.001f)
    {
        const int n = (int) samples.size();
        const float centre = n > 0 ? samples[(size_t) juce::jlimit (0, n - 1, n / 2)] : 0.0f;
        if (! half.empty())
        {
            halfCurvatures.push_back (0.0f);
            halfTypes.push_back (0);
        }
        half.push_back ({ 0.5f, centre, false });
    }
    std::vector<Node> mirrored = half;
    // Starts one before the last node, so the middle node is not doubled.
    for (int i = (int) half.size() - 2; i >= 0; --i)
        mirrored.push_back ({ 1.0f - half[(size_t) i].x, half[(size_t) i].y, false });
    std::vector<float> newCurvatures = halfCurvatures;
    // Two segments in the half give four in all, matching the five mirrored nodes.
    newCurvatures.insert (newCurvatures.end(), halfCurvatures.rbegin(), halfCurvatures.rend());
    std::vector<int> newTypes = halfTypes;
    newTypes.insert (newTypes.end(), halfTypes.rbegin(), halfTypes.rend());
    nodes = std::move (mirrored);
    curvatures = std::move (newCurvatures);
    segmentTypes = std::move (newTypes);
    nodes.front().x = 0.0f;
    nodes.back().x = 1.0f;
    renderCurveSamples();
    repaint();
}

void FenkDrawEditor::normalizeCurve()
{
    harmonicsToPen();
    // The mean and the largest deviation are measured on the samples, so these must first reflect
    // the nodes.
    dirty = true;
    if (! strokeActive)
        renderCurveSamples();
    const size_t n = samples.size();
    double sum = 0.0;
    for (float s : samples)
        sum += s;
    const float mean = (float) (sum / (double) (n >= 2 ? n : 1));
    // The floor keeps the scale finite for a flat curve.
    float deviation = 1.0e-6f;
    for (float s : samples)
        deviation = std::max (deviation, std::abs (s - mean));
    const float scale = 0.9f / deviation;
    if (tool == toolPen)
    {
        // A wave from 0.2 to 1.0 with mean 0.6 deviates by 0.4, so the scale is 2.25 and its top
        // lands at 0.9.
        for (auto& s : samples)
            s = (s - mean) * scale;
        dirty = true;
    }
    else
    {
        // A node can lie between two columns and beyond the measured peak, hence the clamp.
        // Curvatures take the scale but not the mean, as they are no heights.
        for (auto& node : nodes)
            node.y = juce::jlimit (-1.0f, 1.0f, (node.y - mean) * scale);
        for (auto& c : curvatures)
            c *= scale;
        renderCurveSamples();
    }
    repaint();
}
