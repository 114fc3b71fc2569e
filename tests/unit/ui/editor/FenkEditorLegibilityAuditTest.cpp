// The pattern window, the preset browser (its list, MAP view and MUTATE
// panel), the sample browser, the save dialog and the main editor, opened
// through the editor's own openers at 100 % and 200 % and walked by the
// legibility audit: texts fit, sibling controls do not overlap, text stands
// out from its face. With
// FENK_UI_SHOTS naming a folder, each audited window is also saved there as
// a PNG, for a person to look at.
#include "FenkEditorTestSupport.h"
#include "support/FenkUiAudit.h"
#include "library/FenkPresetMeta.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/browser/FenkPresetSaveDialog.h"
#include "ui/desktop/FenkDesktopWindowGeometry.h"
#include "ui/editor/FenkEditorSections.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
using fenkuitest::pumpFor;
using fenkuitest::pumpUntil;

using fenkuiaudit::saveShot;

// "User/<name>.xml" holding the current patch under that name and type.
void writePreset (FenkAudioProcessor& p, const juce::File& root, const juce::String& name, const juce::String& type)
{
    p.flushParamsToState();
    auto xml = p.parameters.copyState().createXml();
    FenkPresetMeta meta;
    meta.name = name;
    meta.pack = "User";
    meta.type = type;
    xml->addChildElement (FenkPresetMeta::toXml (meta).release());
    const auto file = root.getChildFile ("User/" + name + ".xml");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (xml->writeTo (file));
}

struct LegibilityAudit : ::testing::TestWithParam<double>
{
    void SetUp() override
    {
        auto& shellEditor = f.makeEditor();
        shellEditor.setVisible (true);
        fenkeditortest::addEditorToDesktop (shellEditor);
        shellEditor.setTopLeftPosition (20, 40);
        for (auto* key : { "patternWindow", "sampleBrowser", "presetBrowser", "presetSaveDialog" })
            p().userSettings.setValue (juce::String (key) + "Zoom", zoom());
    }
    void TearDown() override
    {
        c().closePresetSaveDialog();
        if (c().presetBrowser != nullptr && c().presetBrowser->isShowing())
            c().presetBrowser->close();
        c().hideOwnedWindows();
        f.editor->removeFromDesktop();
    }

    double zoom() const { return GetParam(); }
    juce::String scaleName() const { return juce::String (juce::roundToInt (zoom() * 100.0)) + "%"; }
    FenkAudioProcessor& p() { return *f.processor; }
    FenkEditorContent& c() { return f.content(); }

    void expectClean (juce::Component& window, const juce::String& name,
                      std::vector<std::pair<juce::String, juce::String>> intendedOverlaps = {})
    {
        pumpFor (50);
        saveShot (window, name + "-" + juce::String (juce::roundToInt (zoom() * 100.0)));
        fenkuiaudit::Options o;
        o.window = name + " " + scaleName();
        o.intendedOverlaps = std::move (intendedOverlaps);
        const auto findings = fenkuiaudit::auditWindow (window, o);
        EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
    }

    EditorFixture f;
};

INSTANTIATE_TEST_SUITE_P (Scales, LegibilityAudit, ::testing::Values (1.0, 2.0),
                          [] (const auto& scale) { return scale.param > 1.5 ? "At200" : "At100"; });
} // namespace

TEST_P (LegibilityAudit, PatternWindow)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    c().openPatternWindow();
    auto* w = c().patternWindow.get();
    ASSERT_NE (w, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return w->isShowing(); }));
    // As large as the display allows, never squeezed below its minimum.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (w->getZoom(), zoom());
    EXPECT_GE (w->content.getWidth(), 860);
    EXPECT_GE (w->content.getHeight(), 608);
    EXPECT_LE (w->getHeight(), area.getHeight());
    if (zoom() > 1.5)
    {
        EXPECT_DOUBLE_EQ (w->getZoom(), fenkdesktop::zoomFittingArea (zoom(), 860, 608, area));
    }
    expectClean (*w, "pattern window");
}

TEST_P (LegibilityAudit, PresetBrowser)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    const juce::StringArray types { "Bass", "Lead", "Pad", "Keys", "Template", "" };
    for (int i = 0; i < types.size(); ++i)
    {
        p().parameters.getParameter ("cutoff")->setValueNotifyingHost (0.1f + 0.13f * (float) i);
        writePreset (p(), c().presetsDir(), "Preset " + juce::String (i + 1), types[i]);
    }
    c().openPresetBrowser();
    auto* w = c().presetBrowser.get();
    ASSERT_NE (w, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return w->isShowing(); }));
    // At its smallest, where the lock row and the MUTATE panel are tightest.
    w->setSize (juce::roundToInt (FenkPresetBrowser::minimumWidth * zoom()),
                juce::roundToInt (FenkPresetBrowser::minimumHeight * zoom()));
    auto& b = w->content;
    b.presetTable.selectRow (0);
    expectClean (*w, "preset browser");

    b.setMapMode (true);
    expectClean (*w, "preset map");

    b.setMapMode (false);
    b.presetTable.selectRow (0);
    b.openMutateOverlay();
    ASSERT_TRUE (b.mutateOverlay.isVisible());
    expectClean (*w, "mutation overlay");
    b.closeMutateOverlay();
}

TEST_P (LegibilityAudit, SampleBrowser)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    c().openSampleBrowser (0);
    auto* w = c().sampleBrowser.get();
    ASSERT_NE (w, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return w->isShowing(); }));
    expectClean (*w, "sample browser");
}

TEST_P (LegibilityAudit, SaveDialog)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    c().showPresetSaveDialog (false);
    auto* w = c().saveDialog.get();
    ASSERT_NE (w, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return w->isShowing(); }));
    expectClean (*w, "save dialog");
}

TEST_P (LegibilityAudit, MainEditor)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // The sections whose backdrops follow their controls, open.
    for (int section : { fenkeditorsections::play, fenkeditorsections::effects, fenkeditorsections::post })
        c().setSectionCollapsed (section, false);
    f.editor->setSize (juce::roundToInt (900 * zoom()), f.editor->getHeight());
    pumpFor (50);
    expectClean (*f.editor, "main editor");
    // The whole content, scrolled parts included, for a person to look at.
    saveShot (c(), "main editor content-" + juce::String (juce::roundToInt (zoom() * 100.0)));
}
