// HIGH CONTRAST is one process-wide palette: every open editor follows a
// switch made in another, a live switch leaves the controls coloured as an
// editor opened afresh colours them, and the REZN8R page button stays legible.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "fx/FenkFxParams.h"
#include "support/FenkUiAudit.h"
#include "ui/editor/FenkSettingsMenu.h"
#include "ui/foundation/FenkPalette.h"

#include <vector>

using namespace fenkeditortest;

namespace
{
// Puts the process palette back for the tests that follow, whatever failed.
struct PaletteReset
{
    ~PaletteReset() { fenkSetHighContrast (false); }
};

struct ColourDifference
{
    juce::String path;
    int colourId = 0;
    juce::Colour live, fresh;
};

// The colour IDs of a control's fills and texts: a button's face, lit face
// and texts, a knob's arc and value text, a caption's text.
constexpr int comparedColourIds[] = {
    juce::TextButton::buttonColourId,      juce::TextButton::buttonOnColourId, juce::Slider::rotarySliderFillColourId,
    juce::Slider::textBoxTextColourId,     juce::Slider::textBoxOutlineColourId, juce::TextButton::textColourOffId,
    juce::TextButton::textColourOnId,      juce::Label::textColourId,
};

// Walks two trees built alike side by side and lists every colour the
// components set themselves that differs between them.
void compareTrees (juce::Component& live, juce::Component& fresh, const juce::String& path,
                   std::vector<ColourDifference>& out)
{
    for (const int id : comparedColourIds)
    {
        if (! live.isColourSpecified (id) && ! fresh.isColourSpecified (id))
            continue;
        const auto a = live.findColour (id), b = fresh.findColour (id);
        if (a != b)
            out.push_back ({ path, id, a, b });
    }
    const int n = std::min (live.getNumChildComponents(), fresh.getNumChildComponents());
    for (int i = 0; i < n; ++i)
    {
        auto& child = *live.getChildComponent (i);
        compareTrees (child, *fresh.getChildComponent (i), path + "/" + fenkuiaudit::nameOf (child), out);
    }
}

juce::String describe (const std::vector<ColourDifference>& differences)
{
    juce::String s;
    for (const auto& d : differences)
        s << d.path << " id 0x" << juce::String::toHexString (d.colourId) << ": live #" << d.live.toDisplayString (true)
          << " fresh #" << d.fresh.toDisplayString (true) << "\n";
    return s;
}

void chooseHighContrast (FenkEditorContent& c) { c.handleSettingsMenuResult (fenksettingsmenu::highContrast, {}); }
} // namespace

TEST (EditorHighContrastFollow, ASecondEditorFollowsTheSwitchAndItsSettings)
{
    PaletteReset reset;
    EditorFixture f;
    f.makeEditor();
    auto& first = f.content();
    auto other = std::make_unique<FenkAudioProcessor>();
    std::unique_ptr<FenkAudioProcessorEditor> otherEditor (
        static_cast<FenkAudioProcessorEditor*> (other->createEditor()));
    auto& second = otherEditor->getContent();
    auto& caption = second.fmKnobs[0].caption;   // FM MODE, dim text
    ASSERT_EQ (caption.findColour (juce::Label::textColourId), fenkpalette::baseDimText);

    chooseHighContrast (first);
    ASSERT_TRUE (fenkpalette::highContrast);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return second.settingsFlags.highContrast; }));
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), fenkpalette::dimText);
    EXPECT_EQ (other->userSettings.getInt ("highContrast", 0), 1);

    chooseHighContrast (first);
    ASSERT_FALSE (fenkpalette::highContrast);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! second.settingsFlags.highContrast; }));
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), fenkpalette::baseDimText);
    EXPECT_EQ (other->userSettings.getInt ("highContrast", 1), 0);
    otherEditor.reset();
}

// An editor switched to HIGH CONTRAST while open, and one of another
// instance opened afresh with it on, at the same size.
struct LiveAndFresh
{
    PaletteReset reset;
    EditorFixture f;
    FenkAudioProcessorEditor& liveEditor = f.makeEditor();
    std::unique_ptr<FenkAudioProcessor> other = std::make_unique<FenkAudioProcessor>();
    std::unique_ptr<FenkAudioProcessorEditor> freshEditor;

    LiveAndFresh()
    {
        chooseHighContrast (f.content());
        other->userSettings.setValue ("highContrast", 1);
        freshEditor.reset (static_cast<FenkAudioProcessorEditor*> (other->createEditor()));
        freshEditor->setSize (liveEditor.getWidth(), liveEditor.getHeight());
    }
    ~LiveAndFresh() { freshEditor.reset(); }
};

TEST (EditorHighContrastFollow, ALiveSwitchColoursControlsAsAFreshEditorDoes)
{
    LiveAndFresh e;
    ASSERT_TRUE (fenkpalette::highContrast);
    ASSERT_TRUE (e.freshEditor->getContent().settingsFlags.highContrast);

    std::vector<ColourDifference> differences;
    compareTrees (e.liveEditor, *e.freshEditor, "editor", differences);
    EXPECT_TRUE (differences.empty()) << describe (differences);
}

TEST (EditorHighContrastFollow, TheRezPageButtonTextKeepsItsContrast)
{
    PaletteReset reset;
    EditorFixture f;
    f.makeEditor();
    auto& page = f.content().fxModules[fenkfx::typeRezn8r].pageButton;
    page.setBounds (0, 0, 120, 22);
    for (const bool contrast : { false, true })
    {
        if (f.content().settingsFlags.highContrast != contrast)
            chooseHighContrast (f.content());
        ASSERT_FALSE (fenkuiaudit::paintedRuns (page).empty());
        fenkuiaudit::Options o;
        o.window = contrast ? "RESONATE, high contrast" : "RESONATE";
        o.minimumContrast = 4.5;
        const auto findings = fenkuiaudit::auditWindow (page, o);
        EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
    }
}

// Painters that choose their own text colours take them at paint time: after
// a live switch every text is painted as an editor opened afresh paints it.
TEST (EditorHighContrastFollow, ALiveSwitchPaintsTheTextsAsAFreshEditorDoes)
{
    LiveAndFresh e;
    ASSERT_TRUE (fenkpalette::highContrast);
    const auto live = fenkuiaudit::paintedTexts (e.liveEditor);
    const auto fresh = fenkuiaudit::paintedTexts (*e.freshEditor);
    ASSERT_GT (live.size(), 50u);
    int compared = 0;
    juce::String differences;
    for (const auto& a : live)
        for (const auto& b : fresh)
            if (a.text == b.text && a.box == b.box)
            {
                ++compared;
                if (a.colour != b.colour)
                    differences << "'" << a.text << "' at " << a.box.toString() << ": live #"
                                << a.colour.toDisplayString (true) << " fresh #" << b.colour.toDisplayString (true)
                                << "\n";
                break;
            }
    EXPECT_GT (compared, (int) live.size() / 2);
    EXPECT_TRUE (differences.isEmpty()) << differences;
}
