// Texts kept legible: the contrast-keeping colour every painter takes, the
// look-and-feel's disabled controls under HIGH CONTRAST, and a text editor's
// hint after a live switch.
#include "support/FenkUiAudit.h"
#include "ui/foundation/FenkHintTextEditor.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"

#include <gtest/gtest.h>

namespace
{
// Puts the process palette back for the tests that follow, whatever failed.
struct HighContrastOn
{
    HighContrastOn() { fenkSetHighContrast (true); }
    ~HighContrastOn() { fenkSetHighContrast (false); }
};

// The ratio a text shows over an opaque face.
double seenRatio (juce::Colour text, juce::Colour face)
{
    return fenklegible::contrastRatio (face.overlaidWith (text), face);
}

struct TextOnFace
{
    const char* what;
    juce::Colour text, face;
};

// Texts the product painted below 4.5:1 under HIGH CONTRAST, most of them
// dimmed by their alpha (a disabled control's 0.4, a dimmed row number).
const TextOnFace dimTexts[] = {
    { "disabled button text", juce::Colour (0xFFF7F7F7).withAlpha (0.4f), juce::Colour (0xFF181818) },
    { "dimmed row number", juce::Colour (0xFFF6F6F6).withAlpha ((juce::uint8) 0x59), juce::Colour (0xFF141414) },
    { "inactive accent caption", juce::Colour (0xFFB456FF).withAlpha ((juce::uint8) 108), juce::Colour (0xFF23252A) },
    { "dim readout in its colour", juce::Colour (0xFF633134), juce::Colour (0xFF15151A) },
    { "faint hint", juce::Colour (0xFFB4B4B4).withAlpha (0.5f), juce::Colour (0xFF141414) },
    { "dark text on a lit face", juce::Colour (0xFF303030), juce::Colour (0xFF6A8A4A) },
};
} // namespace

TEST (FenkLegibility, ReadableOnReachesTheMinimumForDimmedTextsToo)
{
    for (const auto& c : dimTexts)
        for (const double minimum : { 3.0, 4.5 })
        {
            const auto out = fenklegible::readableOn (c.text, c.face, minimum);
            EXPECT_GE (seenRatio (out, c.face), minimum - 0.01) << c.what << " at " << minimum;
        }
    // A text that already stands out is left exactly as it is, alpha and all.
    const auto fine = juce::Colour (0xFFE0E0E0).withAlpha (0.9f);
    EXPECT_EQ (fenklegible::readableOn (fine, juce::Colour (0xFF141414), 4.5), fine);
    // Lifting keeps the hue where it can: a purple stays purple.
    const auto purple = fenklegible::readableOn (juce::Colour (0xFF7A2FB0), juce::Colour (0xFF141414), 4.5);
    EXPECT_NEAR (purple.getHue(), juce::Colour (0xFF7A2FB0).getHue(), 0.02f);
}

TEST (FenkLegibility, OnFaceRaisesTextsOnlyUnderHighContrast)
{
    for (const auto& c : dimTexts)
        EXPECT_EQ (fenklegible::onFace (c.text, c.face), c.text) << c.what;
    HighContrastOn on;
    for (const auto& c : dimTexts)
    {
        EXPECT_GE (seenRatio (fenklegible::onFace (c.text, c.face), c.face), 4.5) << c.what;
        // onPanel is measured against the lightest panel, so it holds on
        // every darker one.
        for (const auto face : { juce::Colour (0xFF050505), juce::Colour (0xFF1E1E1E), fenklegible::lightestPanel })
            EXPECT_GE (seenRatio (fenklegible::onPanel (c.text), face), 4.5) << c.what;
    }
}

// A disabled button and a disabled caption on a dark panel, beside enabled ones.
struct DimmedControls : juce::Component
{
    FenkLookAndFeel lnf;
    juce::TextButton smooth { "SMOOTH" }, load { "LOAD" }, nodes { "NODES" };
    juce::Label caption { {}, "STEPS" }, live { {}, "RATE" };

    DimmedControls()
    {
        setLookAndFeel (&lnf);
        for (auto* c : std::initializer_list<juce::Component*> { &smooth, &load, &nodes, &caption, &live })
            addAndMakeVisible (c);
        load.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF8CBF52));
        smooth.setEnabled (false);
        load.setEnabled (false);
        caption.setEnabled (false);
        caption.setColour (juce::Label::textColourId, fenkpalette::dimText);
        live.setColour (juce::Label::textColourId, fenkpalette::dimText);
        setSize (370, 40);
        smooth.setBounds (4, 8, 70, 24);
        load.setBounds (78, 8, 60, 24);
        caption.setBounds (142, 8, 70, 24);
        live.setBounds (216, 8, 70, 24);
        nodes.setBounds (290, 8, 70, 24);
    }
    ~DimmedControls() override { setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF181818)); }
};

TEST (FenkLegibility, DisabledControlsReadUnderHighContrastYetStayDimmer)
{
    HighContrastOn on;
    DimmedControls window;
    fenkuiaudit::Options o;
    o.window = "dimmed controls";
    const auto findings = fenkuiaudit::auditWindow (window, o);
    EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);

    // Disabled still looks disabled: its text is dimmer than the enabled one's.
    auto colourOf = [&window] (const juce::String& text) {
        for (const auto& run : fenkuiaudit::paintedRuns (window))
            if (run.text == text)
                return juce::Colour (0xFF181818).overlaidWith (run.colour);
        return juce::Colour();
    };
    EXPECT_LT (colourOf ("STEPS").getPerceivedBrightness(), colourOf ("RATE").getPerceivedBrightness());
    // A disabled button's too, plain or coloured, beside an enabled one (the
    // browser's LOAD with nothing selected, an editor's SMOOTH).
    for (const char* disabled : { "SMOOTH", "LOAD" })
        EXPECT_LT (colourOf (disabled).getPerceivedBrightness(), colourOf ("NODES").getPerceivedBrightness()) << disabled;
}

TEST (FenkLegibility, AHintFollowsALiveHighContrastSwitch)
{
    auto hintColour = [] (FenkHintTextEditor& editor) {
        for (const auto& run : fenkuiaudit::paintedRuns (editor))
            if (run.text == "SEARCH")
                return run.colour;
        return juce::Colour();
    };
    auto make = [] (std::unique_ptr<FenkHintTextEditor>& editor) {
        editor = std::make_unique<FenkHintTextEditor>();
        editor->setColour (juce::TextEditor::backgroundColourId, fenkpalette::field);
        editor->setHint ("SEARCH", 0.5f);
        editor->setSize (200, 24);
    };
    std::unique_ptr<FenkHintTextEditor> live, fresh;
    make (live);
    const auto before = hintColour (*live);
    HighContrastOn on;
    make (fresh);
    const auto switched = hintColour (*live);
    EXPECT_NE (switched, before);
    EXPECT_EQ (switched, hintColour (*fresh));
    EXPECT_GE (seenRatio (switched, fenkpalette::field), 4.5);
}
