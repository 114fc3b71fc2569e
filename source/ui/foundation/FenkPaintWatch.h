#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one way the product paints its texts, its clickable icons, its panel
// backdrops and its curves. Each call draws exactly what the juce::Graphics
// call it stands for draws; in addition, while a watcher is installed (a
// layout check in tests), it tells the watcher what was drawn and where, so
// that the check sees the painted text's box, font and colour, the icons a
// user clicks, the backdrops that hold controls and the paths that curves
// take. With no watcher installed the only extra work is one pointer test.
// Message thread only.
namespace fenkui
{
class PaintWatcher
{
public:
    virtual ~PaintWatcher() = default;

    // A text is about to be drawn into `box` (the graphics' user space) with
    // the graphics' current font and colour; endText follows once it is.
    virtual void beginText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                            juce::Justification justification) = 0;
    virtual void endText (juce::Graphics& g) = 0;
    // A picture a user clicks (a lock, an undo arrow: a control drawn with no
    // text) is about to be drawn inside `area` (user space); endIcon follows
    // once it is. `name` says which, for the check's report.
    virtual void beginIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area) = 0;
    virtual void endIcon (juce::Graphics& g) = 0;
    // A panel or tile that holds controls covers `area` (user space).
    virtual void backdrop (juce::Graphics& g, juce::Rectangle<float> area) = 0;
    // A curve is stroked along `path` (its points in user space after `t`).
    virtual void curve (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke,
                        const juce::AffineTransform& t) = 0;
};

// Installs the watcher every painting call reports to (nullptr: none).
void setPaintWatcher (PaintWatcher* watcher) noexcept;
PaintWatcher* paintWatcher() noexcept;

// Texts: the same arguments as the juce::Graphics calls of these names.
void drawText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
               juce::Justification justification, bool useEllipsesIfTooBig = true);
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
               juce::Justification justification, bool useEllipsesIfTooBig = true);
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsesIfTooBig = true);
void drawFittedText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                     juce::Justification justification, int maximumNumberOfLines,
                     float minimumHorizontalScale = 0.0f);
void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification, int maximumNumberOfLines,
                     float minimumHorizontalScale = 0.0f);
// A laid-out arrangement (its glyphs' bounds are its box) and a text layout
// drawn into `area`.
void drawGlyphs (juce::Graphics& g, const juce::GlyphArrangement& glyphs, const juce::String& text,
                 const juce::AffineTransform& t = {});
void drawLayout (juce::Graphics& g, const juce::TextLayout& layout, const juce::String& text,
                 juce::Rectangle<float> area);

// Icons: reports what is drawn while it lives as one clickable icon.
class ScopedClickableIcon
{
public:
    ScopedClickableIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area);
    ~ScopedClickableIcon();

private:
    juce::Graphics& graphics;
    PaintWatcher* watcher;
    JUCE_DECLARE_NON_COPYABLE (ScopedClickableIcon)
};

// Backdrops: fills `area` with the current colour as a panel that holds
// controls; markBackdrop only reports an area whose panel is drawn otherwise
// (from art).
void fillBackdrop (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize = 0.0f);
void fillBackdrop (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize = 0.0f);
void markBackdrop (juce::Graphics& g, juce::Rectangle<float> area);

// Curves: g.strokePath with the same arguments.
void strokeCurve (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke,
                  const juce::AffineTransform& t = {});
} // namespace fenkui
