#pragma once

#include "processor/FenkAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Mouse events and pixel reads for the modulation display tests.
namespace fenkmodtest
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// An event on c at `at`, pressed at `down`, with a clock that moves on 50 ms
// per event so that JUCE never merges two presses by accident.
inline juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = leftButton,
                               int clicks = 1, juce::Point<float> down = { -1, -1 })
{
    static juce::int64 millis = 1000;
    millis += 50;
    const juce::Time when (millis);
    if (down.x < 0)
        down = at;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, when, down, when, clicks, at != down);
}

inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Pixels whose RGB is within tol of `colour` with some alpha.
inline int countNear (const juce::Image& image, juce::Colour colour, int tol = 40, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    int n = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = data.getPixelColour (x, y);
            if (p.getAlpha() > 20 && std::abs (p.getRed() - colour.getRed()) <= tol
                && std::abs (p.getGreen() - colour.getGreen()) <= tol && std::abs (p.getBlue() - colour.getBlue()) <= tol)
                ++n;
        }
    return n;
}

inline int countOpaque (const juce::Image& image)
{
    int n = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += data.getPixelColour (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

// Prepares the processor at 48 kHz and plays `blocks` blocks of `size`
// samples, `first` at the start of the first one.
inline void playBlocks (FenkAudioProcessor& processor, int blocks, int size, const juce::MidiMessage& first)
{
    processor.prepareToPlay (48000.0, size);
    juce::AudioBuffer<float> buffer (2, size);
    for (int i = 0; i < blocks; ++i)
    {
        juce::MidiBuffer midi;
        if (i == 0)
            midi.addEvent (first, 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}

// With FENK_SHOT_DIR set, the image is saved there as name.png to look at.
inline void saveShot (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("FENK_SHOT_DIR", {});
    if (dir.isEmpty())
        return;
    // On a dark ground, three times the size.
    juce::Image shown (juce::Image::RGB, image.getWidth() * 3, image.getHeight() * 3, true);
    {
        juce::Graphics g (shown);
        g.fillAll (juce::Colour (0xFF101214));
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (image, shown.getBounds().toFloat());
    }
    juce::File file = juce::File (dir).getChildFile (name + ".png");
    file.deleteFile();
    if (auto out = std::unique_ptr<juce::FileOutputStream> (file.createOutputStream()))
        juce::PNGImageFormat().writeImageToStream (shown, *out);
}
// A display of one MOD slot on a real processor, in the slot colour the
// pixel checks look for.
template <typename Display, int Slot>
struct SlotDisplayFixture : ::testing::Test
{
    static constexpr int slot = Slot;
    static inline const juce::Colour slotColour { 0xFF40C0FF };
    FenkAudioProcessor processor;
    Display display;

    void attach (int width, int height)
    {
        display.setProcessor (&processor);
        display.setSlot (slot);
        display.setColour (slotColour);
        display.setSize (width, height);
    }
    talven::SlotSettings& settings() { return processor.modEngine.slots[(size_t) slot]; }
    // Plays blocks with the mod wheel at `wheel` (0..127) so that the block's
    // INPUT B of the slot, set to read the MOD WHEEL context through FUNC
    // `func`, follows it.
    void renderWithModWheel (int wheel, int func)
    {
        processor.setModSlotActive (slot, true, nullptr);
        processor.setInputBType (slot, 2);
        processor.setInputBContext (slot, 3);   // MOD WHEEL, unipolar
        processor.setSlotFunc (slot, func);
        playBlocks (processor, 40, 512, juce::MidiMessage::controllerEvent (1, 1, wheel));
    }
};
} // namespace fenkmodtest
