/*
 * Wraps juce drawing calls and describes each to the one installed watcher, held in a file-level
 * pointer. The text functions all end in watchedText, which puts a begin and an end call around
 * the drawing. ScopedClickableIcon makes the same pair through its constructor and destructor.
 * Backdrops and curves are drawn first and then reported with a single call.
 */
#include "ui/foundation/FenkPaintWatch.h"

namespace fenkui
{
namespace
{
// Not owned: nothing here deletes it, so whoever installs a watcher must replace it or set nullptr
// before destroying it.
PaintWatcher* watcherNow = nullptr;

// Tells the watcher, if any, about one text around its drawing.
template <typename Draw>
void watchedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                  juce::Justification justification, Draw&& draw)
{
    // Read once into a local, so that beginText and endText reach the same watcher even if another
    // is installed while draw runs.
    auto* w = watcherNow;
    if (w == nullptr)
    {
        draw();
        return;
    }
    w->beginText (g, text, box, justification);
    draw();
    w->endText (g);
}
} // namespace

void setPaintWatcher (PaintWatcher* watcher) noexcept { watcherNow = watcher; }

PaintWatcher* paintWatcher() noexcept { return watcherNow; }

void drawText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
               juce::Justification justification, bool useEllipsesIfTooBig)
{
    drawText (g, text, juce::Rectangle<int> (x, y, width, height), justification, useEllipsesIfTooBig);
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
               juce::Justification justification, bool useEllipsesIfTooBig)
{
    // The box is converted to float for the watcher alone; the drawing keeps the int area and so
    // calls the matching juce overload.
    watchedText (g, text, area.toFloat(), justification,
                 [&] { g.drawText (text, area, justification, useEllipsesIfTooBig); });
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsesIfTooBig)
{
    watchedText (g, text, area, justification, [&] { g.drawText (text, area, justification, useEllipsesIfTooBig); });
}

void drawFittedText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                     juce::Justification justification, int maximumNumberOfLines, float minimumHorizontalScale)
{
    drawFittedText (g, text, juce::Rectangle<int> (x, y, width, height), justification, maximumNumberOfLines,
                    minimumHorizontalScale);
}

void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification, int maximumNumberOfLines, float minimumHorizontalScale)
{
    watchedText (g, text, area.toFloat(), justification, [&] {
        g.drawFittedText (text, area, justification, maximumNumberOfLines, minimumHorizontalScale);
    });
}

void drawGlyphs (juce::Graphics& g, const juce::GlyphArrangement& glyphs, const juce::String& text,
                 const juce::AffineTransform& t)
{
    // From glyph 0, -1 takes in all the rest, and true counts whitespace as well. Transforming the
    // box puts it in user space; under a rotation it becomes the upright rectangle around the
    // turned one.
    const auto box = glyphs.getBoundingBox (0, -1, true).transformedBy (t);
    // The arrangement holds glyphs rather than a string, so text serves the watcher only. The
    // justification is likewise only reported and does not move the glyphs.
    watchedText (g, text, box, juce::Justification::centredLeft, [&] { glyphs.draw (g, t); });
}

void drawLayout (juce::Graphics& g, const juce::TextLayout& layout, const juce::String& text,
                 juce::Rectangle<float> area)
{
    watchedText (g, text, area, juce::Justification::topLeft, [&] { layout.draw (g, area); });
}

// Keeps the watcher found at construction, so the end call goes to the one that got the begin
// call, even if the installed watcher changes in between. Both that watcher and the graphics
// context must outlive this object.
ScopedClickableIcon::ScopedClickableIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area)
    : graphics (g), watcher (watcherNow)
{
    if (watcher != nullptr)
        watcher->beginIcon (g, name, area);
}

ScopedClickableIcon::~ScopedClickableIcon()
{
    if (watcher != nullptr)
        watcher->endIcon (graphics);
}

void fillBackdrop (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    // A corner size of zero or less gives a plain rectangle.
    if (cornerSize > 0.0f)
        g.fillRoundedRectangle (area, cornerSize);
    else
        g.fillRect (area);
    markBackdrop (g, area);
}

void fillBackdrop (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize)
{
    // Only the rounded fill needs float coordinates; the plain one stays with the int rectangle.
    if (cornerSize > 0.0f)
        g.fillRoundedRectangle (area.toFloat(), cornerSize);
    else
        g.fillRect (area);
    markBackdrop (g, area.toFloat());
}

void markBackdrop (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A single report with no end call to match, so the pointer need not be kept beyond this
    // statement.
    if (auto* w = watcherNow)
        w->backdrop (g, area);
}

void strokeCurve (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke,
                  const juce::AffineTransform& t)
{
    g.strokePath (path, stroke, t);
    // The path is passed untransformed together with t: with a scale of 10, a point drawn at (10,
    // 0) is reported as (1, 0), and the watcher has to apply t itself.
    if (auto* w = watcherNow)
        w->curve (g, path, stroke, t);
}
} // namespace fenkui
