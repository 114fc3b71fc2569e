// The editor's main overlay over the real content: which controls it turns
// into targets and that a right click on one reaches the ASSIGN TO menu.
#include "state/FenkModTargetTable.h"
#include "ui/editor/FenkEditorContent.h"
#include "ui/editor/FenkModTargetGeometry.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"
#include "unit/ui/modulation/FenkModDisplayTestSupport.h"
#include "unit/ui/modulation/FenkModMenuTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const FenkModOverlay::ModTarget* entryFor (const FenkModOverlay& overlay, const juce::String& id)
{
    for (const auto& e : overlay.getTargets())
        if (e.target == modTargetIndexOf (id))
            return &e;
    return nullptr;
}
} // namespace

TEST (ModOverlayInEditor, BoundKnobsAndBarsOfTheContentAreTargets)
{
    fenkeditortest::EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& overlay = c.modOverlay;

    const auto* air = entryFor (overlay, "air");
    ASSERT_NE (air, nullptr);
    EXPECT_FALSE (air->isRect);
    auto& airKnob = c.engines[0].air.knob;
    EXPECT_EQ (air->bounds, overlay.getLocalArea (airKnob.getParentComponent(), fenkKnobRotaryArea (airKnob)));

    // The SHAPE INF bar is a horizontal rectangle target; the hidden small knob of
    // the same parameter is not registered.
    int shapeInfEntries = 0;
    for (const auto& e : overlay.getTargets())
        if (e.target == modTargetIndexOf ("shapeinf"))
        {
            ++shapeInfEntries;
            EXPECT_TRUE (e.isRect);
            EXPECT_FALSE (e.vertical);
        }
    EXPECT_EQ (shapeInfEntries, 1);
    EXPECT_NE (entryFor (overlay, "air_b"), nullptr);

    // A right click on the knob is the overlay's, and the menu lists the active slot under its name.
    auto& processor = *f.processor;
    processor.setModSlotActive (0, true, nullptr);
    processor.parameters.state.setProperty ("lfo1Name", "SWELL", nullptr);
    const auto centre = air->bounds.getCentre();
    {
        const auto previous = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        EXPECT_TRUE (overlay.hitTest (centre.x, centre.y));
        juce::ModifierKeys::currentModifiers = {};
        EXPECT_FALSE (overlay.hitTest (centre.x, centre.y)) << "a plain click reaches the knob";
        juce::ModifierKeys::currentModifiers = previous;
    }
    const auto list = fenkmenutest::entries (overlay.buildAssignToMenu (modTargetIndexOf ("air")));
    ASSERT_NE (fenkmenutest::findId (list, 1000), nullptr);
    EXPECT_EQ (fenkmenutest::findId (list, 1000)->text, "SWELL (LFO)");

    // The routings drawn over the ENGINES knobs (FENK_SHOT_DIR keeps a picture).
    processor.setModSlotActive (1, true, nullptr);
    processor.setModDepth (0, modTargetIndexOf ("bright"), 0.5f);
    processor.setModDepth (1, modTargetIndexOf ("bright"), -0.4f);
    processor.setModDepth (1, modTargetIndexOf ("soft"), -0.7f);
    processor.setRouteBypassed (1, modTargetIndexOf ("soft"), true, nullptr);
    processor.setModDepth (0, modTargetIndexOf ("shapeinf"), 0.6f);
    std::array<juce::Colour, 12> colours;
    colours.fill (juce::Colour (0xFFCF70FF));
    colours[1] = juce::Colour (0xFF40C8FF);
    overlay.setSlotColours (colours);
    overlay.setShowAll (true);
    const auto* bright = entryFor (overlay, "bright");
    ASSERT_NE (bright, nullptr);
    const auto area = bright->bounds.expanded (40).getUnion (entryFor (overlay, "shapeinf")->bounds);
    const auto image = c.createComponentSnapshot (area, true, 1.0f);
    fenkmodtest::saveShot (image, "modOverlayEngines");
    // Slot 1's ring around BRIGHT (r + 11 for the second routed slot) is drawn.
    const auto round = bright->bounds;
    const float r = 0.42f * (float) round.getWidth();
    const auto at = juce::Point<float> ((float) (round.getX() + round.getWidth() / 2) - (r + 11.0f) * std::sqrt (0.5f),
                                        (float) (round.getY() + round.getHeight() / 2) - (r + 11.0f) * std::sqrt (0.5f))
                  - area.getPosition().toFloat();
    // Slot 1's colour is blue; the panel under it is grey.
    int bluish = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const auto p = image.getPixelAt ((int) at.x + dx, (int) at.y + dy);
            bluish += p.getBlue() > p.getRed() + 30 ? 1 : 0;
        }
    EXPECT_GT (bluish, 0);
}
