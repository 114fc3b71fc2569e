// The draw editor in the fonts at hand: its axis labels leave the curve's end
// nodes free, REMAP's TIME row keeps to one row in the default window, and
// RESPONSE labels its values with the knob's own texts.
#include "ui/editors/FenkDrawEditor.h"

#include "support/FenkUiAudit.h"
#include "ui/foundation/FenkLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
struct Editor
{
    FenkLookAndFeel look;
    FenkDrawEditor ed;
    Editor()
    {
        ed.setLookAndFeel (&look);
        ed.setSize (760, 476);
    }
    ~Editor() { ed.setLookAndFeel (nullptr); }
    std::vector<fenkuiaudit::Finding> audit (const juce::String& name)
    {
        fenkuiaudit::Options o;
        o.window = name;
        return fenkuiaudit::auditWindow (ed, o);
    }
};

bool coversANode (const std::vector<fenkuiaudit::Finding>& findings)
{
    for (auto& f : findings)
        if (f.detail.contains ("covers a mark"))
            return true;
    return false;
}

TEST (DrawEditorLegibility, AxisLabelsLeaveTheEndNodesFree)
{
    struct Case
    {
        const char* name;
        std::function<void (FenkDrawEditor&)> open;
    };
    const Case cases[] = {
        { "REMAP bipolar", [] (FenkDrawEditor& e) { e.openRemap ({}, true, "REMAP", juce::Colours::red, {}); } },
        { "REMAP unipolar", [] (FenkDrawEditor& e) { e.openRemap ({}, false, "REMAP", juce::Colours::red, {}); } },
        { "RESPONSE", [] (FenkDrawEditor& e) {
              e.getValueText = [] (float v) { return juce::String (juce::roundToInt (20.0f * std::pow (1000.0f, v))) + " Hz"; };
              e.openResponse ({}, "RESPONSE CURVE: CUTOFF", juce::Colours::red, false, true);
          } },
        { "MSEG bipolar", [] (FenkDrawEditor& e) { e.openMseg ({}, true, "MSEG: MOD 1", juce::Colours::red, {}); } },
        { "MSEG", [] (FenkDrawEditor& e) { e.openMseg ({}, false, "MSEG: MOD 1", juce::Colours::red, {}); } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Editor e;
        k.open (e.ed);
        e.ed.resized();
        const auto marks = e.ed.paintedAreas().marks;
        ASSERT_GE (marks.size(), 2u);   // the two end nodes at least
        const auto findings = e.audit (k.name);
        EXPECT_FALSE (coversANode (findings)) << fenkuiaudit::describe (findings);
    }
}

TEST (DrawEditorLegibility, TheRemapTimeRowFitsOneRowOfTheDefaultWindow)
{
    Editor e;
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    e.ed.openRemap ({}, false, "REMAP", juce::Colours::red, cfg);
    e.ed.setTimeView (true);
    e.ed.resized();
    ASSERT_TRUE (e.ed.retrigButton.isVisible());
    EXPECT_EQ (e.ed.retrigButton.getY(), e.ed.valueButton.getY());
    EXPECT_LE (e.ed.retrigButton.getRight(), 760 - 14);
    const auto findings = e.audit ("REMAP TIME");
    EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);

    // A narrow window still wraps (by more than a tenth too long).
    e.ed.setSize (640, 476);
    EXPECT_GT (e.ed.retrigButton.getY(), e.ed.valueButton.getY());
}
} // namespace
