#pragma once

#include "library/FenkPresetMeta.h"
#include "processor/FenkAudioProcessor.h"
#include "support/FenkUiAudit.h"
#include "support/FenkWaitLimits.h"
#include "processor/FenkProcessWide.h"
#include "ui/editor/FenkAudioProcessorEditor.h"
#include "ui/editor/FenkEditorContent.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/library/LibraryTestUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

namespace fenkeditortest
{
// Private user folders, a fresh process polyphony, a real processor and
// (on request) its real editor, not on the desktop.
struct EditorFixture
{
    EditorFixture() { fenkprocess::resetProcessPolyphonyForTesting(); }
    ~EditorFixture()
    {
        editor.reset();
        processor.reset();
        fenkprocess::resetProcessPolyphonyForTesting();
    }

    FenkAudioProcessor& makeProcessor()
    {
        processor = std::make_unique<FenkAudioProcessor>();
        return *processor;
    }

    FenkAudioProcessorEditor& makeEditor()
    {
        if (processor == nullptr)
            makeProcessor();
        editor.reset (static_cast<FenkAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    FenkEditorContent& content() { return editor->getContent(); }

    fenktest::ScopedUserFolders folders;
    std::unique_ptr<FenkAudioProcessor> processor;
    std::unique_ptr<FenkAudioProcessorEditor> editor;
};

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {},
                                    int clicks = 1)
{
    // Distinct times: sliders ignore a second wheel event of the same time.
    static juce::int64 millis = 5000;
    millis += 7;
    const juce::Time when (millis);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, when, at, when, clicks, false);
}

inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

inline juce::String midiParamOf (const juce::Component& c) { return c.getProperties()["midiParam"].toString(); }

// Sets a parameter's normalised value as the host does.
inline void setNormalised (FenkAudioProcessor& p, const juce::String& id, float v)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (v);
}

inline void runMessageLoop (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Runs the message loop until `done` holds or `timeoutMs` passed; returns
// done(). For waits on the editor's timers: a busy machine (or a sanitizer
// build) can take many times a tick's period before the tick comes.
template <typename Done>
inline bool runMessageLoopUntil (Done done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + fenktest::waitLimitMs (timeoutMs);
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

// The mean colour (opaque) of an image's pixels inside `area`, for faces
// looked at as a whole.
inline juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    double r = 0.0, g = 0.0, b = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getFloatRed(), g += c.getFloatGreen(), b += c.getFloatBlue();
        }
    const double n = juce::jmax (1, area.getWidth() * area.getHeight());
    return juce::Colour::fromFloatRGBA ((float) (r / n), (float) (g / n), (float) (b / n), 1.0f);
}

// A row of painted tabs in a snapshot of `area` of `c`: the foot (bottom four
// rows) of the selected tab stands at least 1.5:1 from every other tab's.
// Empty tabs are not looked at.
template <size_t N>
inline void expectSelectedTabStandsApart (juce::Component& c, juce::Rectangle<int> area,
                                          const std::array<juce::Rectangle<int>, N>& tabs, int selected)
{
    const auto img = c.createComponentSnapshot (area, false);
    auto foot = [&] (size_t t) {
        const auto tab = tabs[t] - area.getTopLeft();
        return averageColour (img, tab.withTop (tab.getBottom() - 4));
    };
    for (size_t t = 0; t < N; ++t)
        if ((int) t != selected && ! tabs[t].isEmpty())
        {
            EXPECT_GE (fenkuiaudit::contrastRatio (foot ((size_t) selected), foot (t)), 1.5)
                << "selected " << selected << " against " << t;
        }
}

// Every parameter's normalised value, in host order.
inline std::vector<float> parameterValues (FenkAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}
// Sets an environment variable (null: removes it) for one scope.
struct ScopedEnv
{
    ScopedEnv (const char* n, const char* value) : name (n)
    {
        if (const char* old = std::getenv (n))
            saved = old, had = true;
        if (value != nullptr)
            ::setenv (n, value, 1);
        else
            ::unsetenv (n);
    }
    ~ScopedEnv()
    {
        if (had)
            ::setenv (name, saved.toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }
    const char* name;
    juce::String saved;
    bool had = false;
};

// Puts the editor on the desktop as a window the window manager leaves alone.
// A managed top-level editor would be maximised by the window manager, snap
// back to its own height (the editor keeps it to its content), be maximised
// again, and so on without end. In a host or the standalone the editor sits
// inside the host's window and never meets the window manager itself.
inline void addEditorToDesktop (juce::Component& editor)
{
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
}

// A press and release of the real mouse at `point` of `target` (its centre
// by default), through the window of `editor` (on the desktop), as a user
// clicks.
inline void clickThroughPeer (juce::Component& editor, juce::Component& target, juce::ModifierKeys button,
                              std::optional<juce::Point<int>> point = std::nullopt)
{
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto local = point.value_or (target.getLocalBounds().getCentre());
    const auto at = peer->globalToLocal (target.localPointToGlobal (local).toFloat());
    const auto t = juce::Time::currentTimeMillis();
    // The windowing layer sets the held buttons before it hands on the event
    // (hit tests read them).
    juce::ModifierKeys::currentModifiers = button;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, button, 0.0f, 0.0f, t);
    juce::ModifierKeys::currentModifiers = {};
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, t + 30);
}
// A small library in the editor's presets folder, for the windows that show
// one (the preset browser's list and MAP, its info panel's glyph): the
// current patch saved as presets of different types and packs, the longest
// built-in type among them. Removed again when the record goes.
struct ScopedSampleLibrary
{
    explicit ScopedSampleLibrary (FenkEditorContent& content)
    {
        const auto root = content.presetsDir();
        const struct
        {
            const char* pack;
            const char* name;
            const char* type;
        } presets[] = { { "Factory", "Anvil", "Percussive" }, { "Factory", "Glass Choir", "Pad" },
                        { "Factory", "Low Rumble", "Bass" },  { "Warm Keys Collection", "Felt", "Keys" },
                        { "User", "Lead Line", "Lead" },      { "User", "Dust", "Texture" } };
        for (const auto& p : presets)
        {
            FenkPresetMeta meta;
            meta.name = p.name;
            meta.type = p.type;
            meta.author = "Kim";
            const auto file = root.getChildFile (p.pack).getChildFile (juce::String (p.name) + ".xml");
            if (content.writePresetFile (meta, file, false))
                files.push_back (file);
        }
    }
    ~ScopedSampleLibrary()
    {
        for (const auto& file : files)
        {
            file.deleteFile();
            if (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                file.getParentDirectory().deleteFile();
        }
    }
    std::vector<juce::File> files;
};

// The looks a painted check runs through: both skins, each with and
// without HIGH CONTRAST.
struct EditorLook
{
    const char* name;
    int skin;
    bool highContrast;
};
inline constexpr EditorLook everyEditorLook[] = { { "DEFAULT", 0, false },
                                                  { "CARAPACE", 1, false },
                                                  { "HIGH CONTRAST", 0, true },
                                                  { "CARAPACE + HIGH CONTRAST", 1, true } };

// Puts the content (and the process palette) into the look.
inline void showLook (FenkEditorContent& c, const EditorLook& look)
{
    c.settingsFlags.highContrast = look.highContrast;
    fenkSetHighContrast (look.highContrast);
    c.setSkin (look.skin);
}

// Puts the process palette back to plain for the tests that follow,
// whatever failed.
struct PlainPaletteAfter
{
    ~PlainPaletteAfter() { fenkSetHighContrast (false); }
};
} // namespace fenkeditortest
