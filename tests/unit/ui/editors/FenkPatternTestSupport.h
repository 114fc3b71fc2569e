#pragma once

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"
#include "ui/editors/FenkPatternWindow.h"
#include "unit/library/LibraryTestUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace fenkpattest
{
// A real processor in private user folders and a pattern window attached to
// it (not on the desktop), at the default window size.
struct PatternFixture
{
    PatternFixture()
    {
        fenkprocess::resetProcessPolyphonyForTesting();
        processor = std::make_unique<FenkAudioProcessor>();
        window = std::make_unique<FenkPatternWindow>();
        window->attach (processor.get(), colours);
        window->setSize (1040, 1206);
        // Ticks are driven by the tests.
        window->stopTimer();
        processor->undoManager.clearUndoHistory();
    }
    ~PatternFixture()
    {
        window.reset();
        processor.reset();
        fenkprocess::resetProcessPolyphonyForTesting();
    }

    FenkAudioProcessor& p() { return *processor; }
    FenkPatternWindow& w() { return *window; }
    juce::UndoManager& undo() { return processor->undoManager; }
    juce::StringArray entries() { return processor->undoManager.getUndoDescriptions(); }
    void tick() { window->timerCallback(); }

    // Slot 1 (index 0) captured and playing, `edited` selected for editing.
    void playSlotOneAndEdit (int edited)
    {
        processor->capturePlaySlot (0, nullptr);
        processor->launchPlaySlot (0, nullptr);
        processor->selectPlaySlot (edited);
        processor->undoManager.clearUndoHistory();
        tick();
    }

    fenktest::ScopedUserFolders folders;
    juce::Colour colours[12] {};
    std::unique_ptr<FenkAudioProcessor> processor;
    std::unique_ptr<FenkPatternWindow> window;
};

// A click as the user makes it (Button::triggerClick posts it), delivered now.
inline void click (juce::Button& b)
{
    b.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = {}, int clicks = 1)
{
    static juce::int64 millis = 9000;
    millis += 11;
    const juce::Time when (millis);
    const auto pos = at.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, when, pos, when, clicks, false);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// A press, drags through `points` and a release, all with the same buttons.
inline void dragThrough (juce::Component& c, std::initializer_list<juce::Point<int>> points,
                         juce::ModifierKeys mods = leftButton)
{
    auto it = points.begin();
    c.mouseDown (mouseAt (c, *it, mods));
    for (++it; it != points.end(); ++it)
        c.mouseDrag (mouseAt (c, *it, mods));
    c.mouseUp (mouseAt (c, *(points.end() - 1), {}));
}

inline void setPlain (FenkAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace fenkpattest
