// A disabled knob reads as disabled at a glance in every look: its body and
// pointer fade with its value arc. HIGH CONTRAST (and the art knobs of
// DEFAULT) used to draw them as bright as an active knob's, so only the
// missing arc told the two apart.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "ui/editor/FenkEditorSections.h"

#include <cmath>

using namespace fenkeditortest;

namespace
{
namespace sections = fenkeditorsections;

// How far a knob's picture stands out from the bare panel under it: the sum
// of the brightness differences over the disc inside the value arc (body and
// pointer, no arc and no value text).
double standOut (const juce::Image& knob, const juce::Image& panel)
{
    const float cx = (float) knob.getWidth() / 2.0f, cy = (float) knob.getHeight() / 2.0f;
    const float r = 0.3f * (float) std::min (knob.getWidth(), knob.getHeight());
    double sum = 0.0;
    for (int y = 0; y < knob.getHeight(); ++y)
        for (int x = 0; x < knob.getWidth(); ++x)
            if (std::hypot ((float) x + 0.5f - cx, (float) y + 0.5f - cy) <= r)
                sum += std::abs (knob.getPixelAt (x, y).getBrightness() - panel.getPixelAt (x, y).getBrightness());
    return sum;
}
} // namespace

TEST (EditorDisabledKnob, BodyAndPointerFadeInEveryLook)
{
    PlainPaletteAfter reset;
    EditorFixture f;
    auto& p = f.makeProcessor();
    p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (sections::play)), false,
                                    nullptr);
    f.makeEditor();
    auto& c = f.content();
    auto& knob = c.playKnobs[FenkEditorContent::playKnobVelocity].knob;
    ASSERT_TRUE (knob.isVisible());
    const auto rotary = c.getLocalArea (&knob, knob.getLookAndFeel().getSliderLayout (knob).sliderBounds);
    ASSERT_FALSE (rotary.isEmpty());
    auto shot = [&] { return c.createComponentSnapshot (rotary, false, 1.0f); };

    for (const auto& look : everyEditorLook)
    {
        showLook (c, look);
        knob.setVisible (false);
        const auto panel = shot();
        knob.setVisible (true);
        knob.setEnabled (true);
        const double enabled = standOut (shot(), panel);
        knob.setEnabled (false);
        const double disabled = standOut (shot(), panel);
        knob.setEnabled (true);
        ASSERT_GT (enabled, 0.0) << look.name;
        EXPECT_LT (disabled, 0.6 * enabled) << look.name << ": disabled " << disabled << " / enabled " << enabled;
        EXPECT_GT (disabled, 0.15 * enabled) << look.name << ": a disabled knob still shows";
    }
    c.settingsFlags.highContrast = false;
    c.setSkin (0);
}
