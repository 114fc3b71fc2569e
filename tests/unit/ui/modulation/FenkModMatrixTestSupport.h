/*
 * Drives a FenkModMatrix in unit tests without a window: synthetic mouse events go straight to its
 * mouse handlers, and the menus it asks for are stored for the test to answer. The fixture puts
 * the matrix on a real processor; activate() and route() edit that processor, and sync() has the
 * matrix refresh its graph. The point helpers search the matrix's current nodes and wires in graph
 * coordinates and return view coordinates, which press(), dragTo() and release() take as they are.
 */
#pragma once

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkModMatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace fenkmatrixtest
{
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

// The press position equals the current one, so the event itself reports no drag distance, even
// from dragTo(). The static clock runs on through the whole process, 11 ms per call: 9011, 9022
// and so on.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {}, int clicks = 1)
{
    static juce::int64 millis = 9000;
    millis += 11;
    const juce::Time when (millis);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, when, at, when, clicks, false);
}

// The menus a matrix showed, caught instead of popping up; a test replies
// with an item ID through the same reply the popup would call.
struct MenuCatcher
{
    struct Shown
    {
        juce::PopupMenu menu;
        juce::PopupMenu::Options options;
        std::function<void (int)> reply;
    };
    std::vector<Shown> shown;

    // The callback holds this catcher's address, so the catcher must stay in place for as long as
    // the matrix may show a menu.
    void attach (FenkModMatrix& m)
    {
        m.showMenu = [this] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                             std::function<void (int)> reply) { shown.push_back ({ menu, options, std::move (reply) }); };
    }
    bool any() const { return ! shown.empty(); }
    // Needs at least one caught menu; back() on an empty vector is undefined, so check any()
    // first.
    const juce::PopupMenu& last() const { return shown.back().menu; }
    void pick (int id)
    {
        ASSERT_FALSE (shown.empty());
        // Called through a copy because the reply may show another menu, and the push_back could
        // then move the stored function while it runs.
        auto reply = shown.back().reply;
        reply (id);
    }
};

inline int target (const char* id)
{
    // A failed lookup is reported but still returned, so a wrong ID travels on as a negative
    // index.
    const int t = modTargetIndexOf (id);
    EXPECT_GE (t, 0) << id;
    return t;
}

inline void setParam (FenkAudioProcessor& p, const juce::String& id, float plain)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    // The caller gives the value in the parameter's own units; the host call takes 0 to 1.
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// A processor with a matrix on it, sized like the default window and with
// no view setting stored. Slot 0 is the only active slot of a new processor.
struct MatrixFixture : ::testing::Test
{
    FenkAudioProcessor processor;
    std::array<juce::Colour, 12> colours {};
    // Declared after the processor and the colours, so it is destroyed before the data
    // setContext() points it to.
    FenkModMatrix matrix;

    void SetUp() override
    {
        // The colours differ in the last byte alone: slot 0 gets 0xFF102030 and slot 3 gets
        // 0xFF102033.
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = juce::Colour (0xFF102030u + (juce::uint32) i);
        // Removed before setContext(), so the matrix cannot meet a stored view setting when it
        // gets the processor.
        for (const auto& s : FenkModMatrix::viewSettings)
            processor.userSettings.removeValue (s.key);
        matrix.setContext (&processor, colours.data());
        matrix.setSize (1100, 700);
        // A new slot's DEPTH is 0; the tests drive slots at full depth.
        setParam (processor, "lfo1_depth", 1.0f);
    }

    void activate (int slot, int source)
    {
        processor.setModSlotActive (slot, true, nullptr);
        processor.setModSlotSource (slot, source);
        // Parameter IDs count from one: slot 3 has "lfo4_depth".
        setParam (processor, "lfo" + juce::String (slot + 1) + "_depth", 1.0f);
    }
    void route (int slot, const char* id, float depth) { processor.setModDepth (slot, target (id), depth); }
    void sync() { matrix.refreshGraph(); }

    // Pointer input as a user gives it, at graph points.
    juce::Point<float> view (juce::Point<float> g) const { return matrix.graphToView (g); }
    void press (juce::Point<float> p, juce::ModifierKeys mods = leftButton) { matrix.mouseDown (mouseAt (matrix, p, mods)); }
    void dragTo (juce::Point<float> p, juce::ModifierKeys mods = leftButton) { matrix.mouseDrag (mouseAt (matrix, p, mods)); }
    void release (juce::Point<float> p, juce::ModifierKeys mods = leftButton) { matrix.mouseUp (mouseAt (matrix, p, mods)); }
    void click (juce::Point<float> p, juce::ModifierKeys mods = leftButton)
    {
        press (p, mods);
        release (p, mods);
    }
    void hover (juce::Point<float> p) { matrix.mouseMove (mouseAt (matrix, p)); }
    // Window points of graph items.
    juce::Point<float> nodeBody (int slot) const
    {
        // The offset is added in graph units before the conversion, so it follows the view's zoom.
        return view (matrix.sourceNodes[(size_t) slot].position + juce::Point<float> (75.0f, 50.0f));
    }
    juce::Point<float> outputPort (int slot) const { return view (matrix.sourcePort (slot, -1, 'R')); }
    juce::Point<float> rowPoint (int targetIndex) const
    {
        for (const auto& n : matrix.targetNodes)
            for (const auto& r : n.rows)
                if (r.target == targetIndex)
                    return view (matrix.rowSocket (n, r));
        ADD_FAILURE() << "no row for target " << targetIndex;
        return {};
    }
    // A point along a wire's curve (fraction of its length).
    juce::Point<float> wirePoint (int wire, float fraction) const
    {
        // The wire number must be a valid index. The curve is measured in graph space and just the
        // resulting point is converted; fraction 0 is the start and 1 the end.
        const auto ends = matrix.wireEndpoints (matrix.wires[(size_t) wire], wire);
        if (! ends)
        {
            ADD_FAILURE() << "wire " << wire << " is not drawn";
            return {};
        }
        const auto path = FenkModMatrix::buildWirePath (ends->start, ends->end, ends->endEdge, ends->side);
        return view (path.getPointAlongPath (path.getLength() * fraction));
    }
    bool chipHit (juce::Point<float> g) const
    {
        int n = -1;
        MmNodeChip chip;
        return matrix.chipAt (g, n, chip);
    }
    // A window point of the graph area where nothing is hit (not the minimap corner).
    juce::Point<float> emptyPoint() const
    {
        // Scans row by row from the top left in 15 px steps and returns the first miss. The
        // margins and the 300 px kept free on the right need a graph area wider than 340 px.
        const auto area = matrix.graphArea.reduced (20.0f);
        for (float y = area.getY(); y < area.getBottom(); y += 15.0f)
            for (float x = area.getX(); x < area.getRight() - 300.0f; x += 15.0f)
            {
                const juce::Point<float> v (x, y);
                const auto g = matrix.viewToGraph (v);
                bool hit = matrix.sourceNodeAt (g) >= 0 || matrix.targetRowAt (g).first >= 0 || matrix.wireAt (g) >= 0
                        || matrix.hitWireBadge (g) >= 0 || matrix.hitSourcePort (g).first >= 0
                        || chipHit (g) || matrix.badgeAt (g) >= 0;
                for (const auto& n : matrix.targetNodes)
                    hit = hit || juce::Rectangle<float> (n.position.x, n.position.y, n.width, n.height).expanded (4.0f).contains (g);
                if (! hit)
                    return v;
            }
        ADD_FAILURE() << "no empty graph point";
        return {};
    }
    juce::Point<float> depthArc (int wire) const
    {
        const auto ends = matrix.wireEndpoints (matrix.wires[(size_t) wire], wire);
        // An undrawn wire gives (0, 0) without a test failure, unlike wirePoint().
        return ends ? view (FenkModMatrix::wireBadgePoint (*ends)) : juce::Point<float>();
    }

    int wiresTo (int targetIndex) const
    {
        int n = 0;
        for (const auto& w : matrix.wires)
            n += w.targetIndex == targetIndex ? 1 : 0;
        return n;
    }
    const MmTargetNode* node (const juce::String& group) const
    {
        for (const auto& n : matrix.targetNodes)
            if (n.group == group)
                return &n;
        return nullptr;
    }
    // The tree is invalid while the state has no such child; otherwise it shares the processor's
    // data, and edits to it change the state.
    juce::ValueTree layoutTree() { return processor.parameters.state.getChildWithName ("modMatrixLayout"); }
};
} // namespace fenkmatrixtest
