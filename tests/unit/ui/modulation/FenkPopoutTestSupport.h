#pragma once

#include "modulation/FenkModEngine.h"
#include "ui/modulation/FenkPopoutBase.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include <array>

namespace fenkpopouttest
{
// A real processor with no active MOD slot, twelve distinct slot colours,
// and helpers that make slots of a kind and attach a popout content.
struct PopoutFixture
{
    PopoutFixture() : p (f.makeProcessor())
    {
        for (int s = 0; s < 12; ++s)
        {
            colours[(size_t) s] = juce::Colour::fromHSV ((float) s / 12.0f, 0.7f, 0.9f, 1.0f);
            p.setModSlotActive (s, false, nullptr);
        }
    }

    void makeSlot (int slot, int source, bool active = true)
    {
        p.setModSlotActive (slot, active, nullptr);
        p.setModSlotSource (slot, source);
    }

    void rename (int slot, const juce::String& name)
    {
        p.parameters.state.setProperty ("lfo" + juce::String (slot + 1) + "Name", name, nullptr);
    }

    void attach (FenkPopoutBase& popout, int w, int h)
    {
        popout.processor = &p;
        popout.slotColours = colours.data();
        popout.setBounds (0, 0, w, h);
    }

    fenkeditortest::EditorFixture f;
    FenkAudioProcessor& p;
    std::array<juce::Colour, 12> colours {};
};
} // namespace fenkpopouttest
