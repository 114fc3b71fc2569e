/*
 * Paints a component tree into a recorder instead of onto pixels, then judges the recorded texts,
 * icons, controls and panels by geometry and colour. Audit::run paints the tree once and checks
 * it, then repaints selectable buttons with their toggle state flipped, and returns the findings
 * without duplicates or intended ones. Paint calls are numbered, and that number leads from a
 * recorded item back to its component, transform and visible part. Items also note how many fills
 * came before them, so the face beneath can be composited later. The painted... functions below
 * return the same recording without judging it.
 */
#include "support/FenkUiAudit.h"

#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPaintWatch.h"
#include "ui/foundation/FenkPalette.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <typeinfo>

namespace fenkuiaudit
{
namespace
{
// Something filled: a face that text may sit on.
struct Layer
{
    juce::Path area;   // device coordinates
    // The box of area cut to the clip in force at the time of the fill. A point counts as covered
    // when it lies in both: area gives the true shape, bounds the clip.
    juce::Rectangle<float> bounds;
    juce::FillType fill;
    // Leads from the fill's own space (gradient points, tile pixels) to device space; the colour
    // lookups go through its inverse.
    juce::AffineTransform fillToDevice;
    // The context's opacity times that of the layers around it. The fill's own alpha is not in
    // here; colourAt brings that in.
    float opacity = 1.0f;
    juce::Image image;   // drawImage: its pixels, fillToDevice maps image to device
};

// One drawn glyph with the state it was drawn in, copied at that moment because the painter
// changes font, fill and clip afterwards. runsOf later joins neighbours into texts.
struct Glyph
{
    int call = 0;   // which paint call drew it
    juce::Font font;
    float userScale = 1.0f;   // scale of the user space it was drawn in, in device px
    juce::Point<float> origin;
    juce::Rectangle<float> ink;   // empty for blanks
    juce::juce_wchar character = 0;
    juce::FillType fill;
    float opacity = 1.0f;
    juce::AffineTransform fillToDevice;
    juce::Rectangle<float> clip;
    // The number of fills recorded when the glyph was drawn. Passing it to faceAt as the count
    // gives the face under the glyph and leaves out what was painted later.
    size_t layersBefore = 0;
    bool routed = false;   // drawn inside a call of the text helper
};

// A text the product drew through its text helper: the box it was given.
struct TextCall
{
    int call = 0;
    juce::String text;
    juce::Rectangle<float> box;   // device coordinates
    float fontHeight = 0.0f;      // in the user space it was drawn in
    juce::FillType fill;
    juce::AffineTransform fillToDevice;
    float opacity = 1.0f;
    size_t layersBefore = 0;
};

// A clickable icon its painter reported: the fills drawn between its begin
// and its end are its ink.
struct IconCall
{
    int call = 0;
    juce::String name;
    juce::Rectangle<float> area;   // device coordinates
    // The half-open range of layers that make up the icon. layersAfter stays 0 until endIcon sets
    // it, and checkIcons passes over an icon whose range is empty.
    size_t layersBefore = 0, layersAfter = 0;
    bool open = true;
};

// A panel that holds controls, as its painter reported it.
struct Backdrop
{
    int call = 0;
    juce::Rectangle<float> area;   // device coordinates
};

// A stroked curve: its path in device coordinates.
struct Curve
{
    int call = 0;
    juce::Path path;
    float thickness = 1.0f;   // device px
    size_t layersBefore = 0;  // fills painted before it
};

// The length scale of a transform, as the square root of its area factor: doubling both axes has
// determinant 4 and gives 2, stretching one axis by 4 also gives 2. The absolute value keeps
// mirrored transforms usable.
float scaleOf (const juce::AffineTransform& t)
{
    return std::sqrt (std::abs (t.getDeterminant()));
}

// The colour a fill gives at a device point.
juce::Colour colourAt (const juce::FillType& fill, const juce::AffineTransform& fillToDevice, juce::Point<float> p)
{
    if (fill.isColour())
        return fill.colour;
    // Gradients and tiles are defined in the fill's own space, so the device point is taken back
    // there first.
    const auto local = p.transformedBy (fillToDevice.inverted());
    if (fill.isGradient())
    {
        const auto& gr = *fill.gradient;
        const auto span = gr.point2 - gr.point1;
        const float len2 = span.x * span.x + span.y * span.y;
        double position = 0.0;
        // With both gradient points in one place there is no direction to measure along; the
        // position stays 0, which gives the start colour and avoids a division by zero.
        if (len2 > 0.0f)
        {
            // A radial gradient measures the distance from its first point against the length
            // between both points. A linear one projects onto the line: from (0, 0) to (0, 20), a
            // point at y = 5 gives 5 * 20 / 400 = 0.25. Positions beyond the ends are clamped to 0
            // and 1 below.
            if (gr.isRadial)
                position = (double) local.getDistanceFrom (gr.point1) / std::sqrt ((double) len2);
            else
                position = (double) ((local - gr.point1).x * span.x + (local - gr.point1).y * span.y) / (double) len2;
        }
        return gr.getColourAtPosition (juce::jlimit (0.0, 1.0, position)).withMultipliedAlpha (fill.getOpacity());
    }
    if (fill.isTiledImage() && fill.image.isValid())
    {
        const int x = juce::roundToInt (local.x), y = juce::roundToInt (local.y);
        const int w = fill.image.getWidth(), h = fill.image.getHeight();
        // The remainder is taken twice because C++ keeps the sign of the left operand: for a tile
        // 8 wide, x = -1 gives -1, then 7, which is the last column of the tile to the left.
        return fill.image.getPixelAt (((x % w) + w) % w, ((y % h) + h) % h).withMultipliedAlpha (fill.getOpacity());
    }
    return juce::Colours::transparentBlack;
}

// Records fills and glyphs in device coordinates instead of drawing them,
// and, as the painters' watcher, the texts, backdrops and curves they report.
class Recorder : public juce::LowLevelGraphicsContext, public fenkui::PaintWatcher
{
public:
    std::vector<Layer> layers;
    std::vector<Glyph> glyphs;
    std::vector<TextCall> texts;
    std::vector<IconCall> icons;
    std::vector<Backdrop> backdrops;
    std::vector<Curve> curves;
    // The number of the paint call being recorded, set by begin and copied into the items recorded
    // during it.
    int call = 0;

    void beginText (juce::Graphics&, const juce::String& text, juce::Rectangle<float> box, juce::Justification) override
    {
        // Glyphs drawn while the depth is above 0 are marked as routed. The box and the fill are
        // brought to device space here, since the state may have changed by the time the text is
        // judged.
        ++textDepth;
        texts.push_back ({ call, text, box.transformedBy (s.t), s.font.getHeight(), s.fill,
                           s.fill.transform.followedBy (s.t), opacityNow(), layers.size() });
    }
    // Held at 0 or above: a depth of -1 would be lifted to just 0 by the next beginText, and the
    // glyphs of that text would then count as drawn without the helper.
    void endText (juce::Graphics&) override { textDepth = std::max (0, textDepth - 1); }
    void beginIcon (juce::Graphics&, const juce::String& name, juce::Rectangle<float> area) override
    {
        icons.push_back ({ call, name, area.transformedBy (s.t).getIntersection (s.clip), layers.size(), 0, true });
    }
    void endIcon (juce::Graphics&) override
    {
        // Searches from the back, so that with nested icons an end closes the innermost one still
        // open. An end with no open icon changes nothing.
        for (auto it = icons.rbegin(); it != icons.rend(); ++it)
            if (it->open)
            {
                it->open = false;
                it->layersAfter = layers.size();
                return;
            }
    }
    void backdrop (juce::Graphics&, juce::Rectangle<float> area) override
    {
        // The clip decides whether the panel is recorded, but the stored area is the whole one:
        // checkBackdrops must compare against the panel's real edge and not against the edge of a
        // clip.
        const auto device = area.transformedBy (s.t);
        if (device.intersects (s.clip))
            backdrops.push_back ({ call, device });
    }
    void curve (juce::Graphics&, const juce::Path& path, const juce::PathStrokeType& stroke,
                const juce::AffineTransform& t) override
    {
        Curve c;
        c.call = call;
        c.path = path;
        // The curve's own transform comes first and the context's second. The thickness below is
        // scaled by the context's transform alone.
        c.path.applyTransform (t.followedBy (s.t));
        c.thickness = stroke.getStrokeThickness() * scaleOf (s.t);
        c.layersBefore = layers.size();
        // Widened by the thickness, because a stroke reaches beyond the path it follows and may be
        // seen where the path itself is not.
        if (c.path.getBounds().expanded (c.thickness).intersects (s.clip))
            curves.push_back (std::move (c));
    }

    // Starts one paint call of a component: its user space, its own bounds
    // as clip, and the alpha it and its parents are drawn with (JUCE paints
    // a component whose alpha is below 1 into a transparency layer).
    void begin (int callId, const juce::AffineTransform& toDevice, juce::Rectangle<float> ownBounds, float alpha)
    {
        call = callId;
        textDepth = 0;
        // Drops whatever the previous paint call left behind, unbalanced saves included, so that
        // one painter's fill, font, clip or opacity cannot reach the next component.
        stack.clear();
        s = {};
        s.t = toDevice;
        s.clip = ownBounds;
        s.layer = alpha;
    }

    bool isVectorDevice() const override { return false; }
    // The new step goes before the existing transform, because painters give origins in their
    // current user space: under a scale of 2, an origin of (10, 0) moves the drawing by 20 device
    // pixels. addTransform keeps the same order.
    void setOrigin (juce::Point<int> o) override { s.t = juce::AffineTransform::translation (o.toFloat()).followedBy (s.t); }
    void addTransform (const juce::AffineTransform& t) override { s.t = t.followedBy (s.t); }
    float getPhysicalPixelScaleFactor() override { return scaleOf (s.t); }

    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        // The clip is held as one device rectangle. It can shrink within a state but not grow; a
        // wider clip comes back through restoreState alone.
        s.clip = s.clip.getIntersection (r.toFloat().transformedBy (s.t));
        return ! s.clip.isEmpty();
    }
    bool clipToRectangleList (const juce::RectangleList<int>& list) override
    {
        // A list is reduced to the box around its parts, so the recorded clip may be larger than
        // the painter asked for, but not smaller. Clips to paths and images are treated the same
        // way.
        return clipToRectangle (list.getBounds());
    }
    // A rectangle with a hole does not fit in the single clip rectangle, so exclusions are left
    // out and the clip stays as it was.
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        s.clip = s.clip.getIntersection (p.getBoundsTransformed (t.followedBy (s.t)));
    }
    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
    {
        s.clip = s.clip.getIntersection (image.getBounds().toFloat().transformedBy (t.followedBy (s.t)));
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override
    {
        return s.clip.intersects (r.toFloat().transformedBy (s.t));
    }
    juce::Rectangle<int> getClipBounds() const override
    {
        if (s.clip.isEmpty())
            return {};
        // Painters ask in their own coordinates, so the clip is taken back through the inverse and
        // rounded outwards: a device span of 5 to 25 at scale 2 is 2.5 to 12.5 in user space and
        // is reported as 2 to 13.
        return s.clip.transformedBy (s.t.inverted()).getSmallestIntegerContainer();
    }
    bool isClipEmpty() const override { return s.clip.isEmpty(); }

    void saveState() override { stack.push_back (s); }
    void restoreState() override
    {
        // A restore without a matching save leaves the state as it is.
        if (! stack.empty())
        {
            s = stack.back();
            stack.pop_back();
        }
    }
    void beginTransparencyLayer (float opacity) override
    {
        // A layer is recorded as a saved state with a lower opacity, so layers multiply: 0.5
        // inside 0.5 draws at 0.25. endTransparencyLayer must meet this same save, which is why
        // both share one stack with saveState.
        saveState();
        s.layer *= opacity;
    }
    void endTransparencyLayer() override { restoreState(); }

    void setFill (const juce::FillType& f) override { s.fill = f; }
    void setOpacity (float o) override { s.opacity = o; }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillRect (const juce::Rectangle<int>& r, bool) override { fillRect (r.toFloat()); }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        // Rectangles become paths so that a rotated or skewed one keeps its real shape in device
        // space. Both fillRect overloads and the list version end in fillPath.
        juce::Path p;
        p.addRectangle (r);
        fillPath (p, {});
    }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (auto r : list)
            fillRect (r);
    }
    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        Layer layer;
        layer.area = path;
        layer.area.applyTransform (t.followedBy (s.t));
        // Fills wholly outside the clip are dropped here, before they count as layers. Indices
        // into layers therefore stand for fills that could be seen.
        layer.bounds = layer.area.getBounds().getIntersection (s.clip);
        if (layer.bounds.isEmpty())
            return;
        layer.fill = s.fill;
        layer.fillToDevice = s.fill.transform.followedBy (s.t);
        layer.opacity = opacityNow();
        layers.push_back (std::move (layer));
    }
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        if (! image.isValid())
            return;
        Layer layer;
        // An image has its pixel grid as its own space, so its transform takes the place of a
        // fill's; faceAt uses the inverse to find the pixel under a point.
        layer.fillToDevice = t.followedBy (s.t);
        layer.area.addRectangle (image.getBounds().toFloat());
        layer.area.applyTransform (layer.fillToDevice);
        layer.bounds = layer.area.getBounds().getIntersection (s.clip);
        if (layer.bounds.isEmpty())
            return;
        layer.image = image;
        layer.opacity = opacityNow();
        layers.push_back (std::move (layer));
    }
    // Records nothing: a line drawn this way is neither a face for text nor a curve. Curves come
    // from the painters' reports.
    void drawLine (const juce::Line<float>&) override {}

    void setFont (const juce::Font& f) override { s.font = f; }
    const juce::Font& getFont() override { return s.font; }
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        Glyph g;
        g.call = call;
        g.font = s.font;
        g.userScale = scaleOf (s.t);
        const auto toDevice = t.followedBy (s.t);
        // The glyph's origin on the baseline, which runsOf uses to tell whether two glyphs share a
        // line.
        g.origin = juce::Point<float>().transformedBy (toDevice);
        auto typeface = s.font.getTypefacePtr();
        if (typeface != nullptr)
        {
            juce::Path outline;
            typeface->getOutlineForGlyph (glyphNumber, outline);
            // JUCE gives outlines for a font of height 1, so they are scaled up to the font's
            // size, with the horizontal scale on x alone: height 14 squeezed to 0.9 scales by 12.6
            // across and 14 down. A blank has no outline and keeps an empty ink box.
            if (! outline.isEmpty())
                g.ink = outline.getBoundsTransformed (
                    juce::AffineTransform::scale (s.font.getHeight() * s.font.getHorizontalScale(), s.font.getHeight())
                        .followedBy (toDevice));
            g.character = characterOf (*typeface, glyphNumber);
        }
        g.fill = s.fill;
        g.opacity = opacityNow();
        g.fillToDevice = s.fill.transform.followedBy (s.t);
        g.clip = s.clip;
        g.layersBefore = layers.size();
        g.routed = textDepth > 0;
        glyphs.push_back (std::move (g));
    }

private:
    // What saveState copies and restoreState brings back. The recorded items and textDepth lie
    // outside it, so a restore does not undo them.
    struct State
    {
        juce::AffineTransform t;
        juce::Rectangle<float> clip;
        juce::FillType fill;
        float opacity = 1.0f;   // Graphics::setOpacity
        float layer = 1.0f;     // transparency layers and component alphas, multiplied
        juce::Font font;
    };

    float opacityNow() const { return s.opacity * s.layer; }

    // The character a glyph stands for, from the characters a typeface maps.
    juce::juce_wchar characterOf (juce::Typeface& typeface, int glyph)
    {
        // Glyph numbers mean nothing outside their typeface, so there is one reverse table per
        // typeface, built when its first glyph turns up and kept for the rest of this recorder's
        // life.
        auto& table = characters[&typeface];
        if (table.empty())
        {
            auto add = [&] (juce::juce_wchar ch) {
                juce::Array<int> ids;
                juce::Array<float> offsets;
                typeface.getGlyphPositions (juce::String::charToString (ch), ids, offsets);
                // A character is entered when it maps to exactly one glyph that is not yet taken.
                // Where two characters share a glyph, the one added first wins, which within the
                // loop below is the lower code.
                if (ids.size() == 1 && ids[0] >= 0 && table.count (ids[0]) == 0)
                    table[ids[0]] = ch;
            };
            for (juce::juce_wchar ch = 32; ch < 0x250; ++ch)
                add (ch);
            // Signs beyond the range above that painted texts may hold. The ellipsis, 0x2026,
            // matters most: without it a shortened text would end in '?' and the ellipsis check
            // would not recognise it.
            for (juce::juce_wchar ch : { 0x2026, 0x2013, 0x2014, 0x2022, 0x2190, 0x2191, 0x2192, 0x2193, 0x25B2, 0x25BC })
                add (ch);
        }
        auto it = table.find (glyph);
        return it != table.end() ? it->second : (juce::juce_wchar) '?';
    }

    State s;
    std::vector<State> stack;
    int textDepth = 0;
    std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> characters;
};

// The face under a device point from the first `count` layers, composited;
// transparent when nothing was filled there.
juce::Colour faceAt (const std::vector<Layer>& layers, size_t count, juce::Point<float> p)
{
    // The result is either transparent, meaning nothing visible was filled here, or an opaque
    // colour. Callers rely on that to skip points they cannot judge.
    juce::Colour face = juce::Colours::transparentBlack;
    for (size_t i = 0; i < count && i < layers.size(); ++i)
    {
        const auto& l = layers[i];
        // The cheap box test comes first, and it also applies the clip, which area does not know
        // about.
        if (! l.bounds.contains (p) || ! l.area.contains (p))
            continue;
        juce::Colour c;
        if (l.image.isValid())
        {
            const auto q = p.transformedBy (l.fillToDevice.inverted());
            // Clamped because a point on the image's right or bottom edge would map to one pixel
            // past the last.
            const int x = juce::jlimit (0, l.image.getWidth() - 1, (int) q.x);
            const int y = juce::jlimit (0, l.image.getHeight() - 1, (int) q.y);
            c = l.image.getPixelAt (x, y);
        }
        else
        {
            c = colourAt (l.fill, l.fillToDevice, p);
        }
        c = c.withMultipliedAlpha (l.opacity);
        // A fully transparent fill must not count as a face, or the step below would turn
        // unpainted ground into black.
        if (c.getAlpha() == 0)
            continue;
        // The first visible fill is laid over black, later ones over what is there already.
        // Half-transparent white on its own therefore gives a mid grey, not white.
        face = face.isTransparent() ? juce::Colours::black.overlaidWith (c) : face.overlaidWith (c);
    }
    return face;
}

// Derived classes count as well, through the casts. Labels are included, so a plain caption is
// held to the same contrast floor as the text of a button.
bool isControl (const juce::Component& c)
{
    return dynamic_cast<const juce::Button*> (&c) != nullptr || dynamic_cast<const juce::Slider*> (&c) != nullptr
           || dynamic_cast<const juce::ComboBox*> (&c) != nullptr || dynamic_cast<const juce::Label*> (&c) != nullptr
           || dynamic_cast<const juce::TextEditor*> (&c) != nullptr;
}

// Text whose contrast counts: a control's, or a control's part (a combo
// box's label, a slider's text box).
bool textOfControl (const juce::Component& c)
{
    if (isControl (c))
        return true;
    // One level up is enough for the label of a combo box or the text box of a slider, which are
    // direct children of their control.
    auto* parent = c.getParentComponent();
    return parent != nullptr && isControl (*parent);
}

// A button that shows an on state: one that toggles on click, is in a radio
// group, or is on now.
bool canBeOn (const juce::Button& b)
{
    return b.getClickingTogglesState() || b.getRadioGroupId() != 0 || b.getToggleState();
}

bool hasHoverHelp (juce::Component& c)
{
    // Climbs from the component through the controls that hold it. The tooltip is read before the
    // stop test, so the first ancestor that is not a control can still supply the help; those
    // further out are not asked.
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (auto* tip = dynamic_cast<juce::TooltipClient*> (p))
            if (tip->getTooltip().isNotEmpty())
                return true;
        if (p != &c && ! isControl (*p))
            break;   // the control itself and the control it is part of
    }
    return false;
}

// A table's cells give their hover help per cell (TableListBoxModel::
// getCellTooltip): the cell under `where` (in `c`'s coordinates) of the
// table row that `c` is, or lies in.
bool tableCellHasHoverHelp (const juce::Component& c, juce::Point<float> where)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (auto* table = p->findParentComponentOfClass<juce::TableListBox>())
        {
            // The table knows its row components and not what lies inside them, so a negative row
            // means climbing on towards the row itself.
            const int row = table->getRowNumberOfComponent (p);
            if (row < 0 || table->getModel() == nullptr)
                continue;
            // Columns are looked up in the header's coordinates, so the x position still finds the
            // right column when the table is scrolled sideways. Column id 0 means that no column
            // lies there.
            const auto inHeader = table->getHeader().getLocalPoint (&c, where);
            const int column = table->getHeader().getColumnIdAtX (juce::roundToInt (inHeader.x));
            return column != 0 && table->getModel()->getCellTooltip (row, column).isNotEmpty();
        }
    return false;
}

// Six digits without alpha: the colours printed in findings are already composited.
juce::String hex (juce::Colour c) { return "#" + c.toDisplayString (false); }

juce::String px (float v) { return juce::String (v, 1); }

// One run of glyphs of one paint call: one font, one colour, one line.
struct Run
{
    size_t first = 0, last = 0;   // glyph indices, inclusive
    juce::String text;
    juce::Rectangle<float> ink;
};

std::vector<Run> runsOf (const std::vector<Glyph>& glyphs)
{
    // Works in drawing order and compares a glyph with the last one of the latest run, so texts
    // drawn in turns are split rather than mixed.
    std::vector<Run> runs;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const auto& g = glyphs[i];
        bool joins = false;
        if (! runs.empty())
        {
            const auto& p = glyphs[runs.back().last];
            // Height in device pixels, as the origins are. At 14 px the next glyph may start up to
            // 42 px further right and still belong to the run; a jump back to the left starts a
            // new one.
            const float h = g.font.getHeight() * g.userScale;
            // Under another clip (a table's next cell) is another text.
            joins = p.call == g.call && p.font == g.font && p.fill == g.fill && p.clip == g.clip
                    && std::abs (p.origin.y - g.origin.y) < 0.5f && g.origin.x >= p.origin.x
                    && g.origin.x - p.origin.x < 3.0f * h;
        }
        if (! joins)
            runs.push_back ({ i, i, {}, {} });
        // Its last index still names the previous glyph here. The gap below is measured from that
        // glyph, so last may be moved on only after it.
        auto& r = runs.back();
        // Blanks are not drawn: a gap of 0.3 of the font's height reads as one.
        if (joins)
        {
            const auto& p = glyphs[r.last];
            const float right = p.ink.isEmpty() ? p.origin.x : p.ink.getRight();
            const float left = g.ink.isEmpty() ? g.origin.x : g.ink.getX();
            // For a font 10 px high, a gap above 3 px between two inks becomes a space. A glyph
            // without ink is measured from its origin instead.
            if (left - right > 0.3f * g.font.getHeight() * g.userScale)
                r.text << " ";
        }
        r.last = i;
        r.text << juce::String::charToString (g.character);
        if (! g.ink.isEmpty())
            r.ink = r.ink.isEmpty() ? g.ink : r.ink.getUnion (g.ink);
    }
    // Runs made of blanks alone have no ink, and the checks that follow measure ink.
    runs.erase (std::remove_if (runs.begin(), runs.end(), [] (const Run& r) { return r.ink.isEmpty(); }), runs.end());
    for (auto& r : runs)
        r.text = r.text.trim();
    return runs;
}

// One audit of one window. The recorder, the call table and the findings build up while it works,
// so an object is meant for a single run or a single ...AsPainted call. It holds references, so
// the component and the options must outlive it.
class Audit
{
public:
    Audit (juce::Component& t, const Options& o) : top (t), options (o) {}

    std::vector<Finding> run()
    {
        // First look: everything as it is.
        paintTree (top, {}, top.getLocalBounds().toFloat(), recorder, true);
        // The first look checks size, cuts and hover help as well as contrast; the second look
        // asks for contrast alone, because flipping a toggle would otherwise report the same
        // geometry again.
        checkTexts (recorder, false);
        checkIcons (recorder);
        checkControls (top);

        // Second look: each enabled button with its toggle state flipped,
        // over what was painted under it.
        for (auto& [button, start] : buttonStarts)
        {
            if (! button->isEnabled() || ! canBeOn (*button))
                continue;
            // Switching on a button of a radio group switches its siblings off, even without
            // notification. The states of all sibling buttons, this one included, are therefore
            // saved before the flip and put back afterwards.
            std::vector<std::pair<juce::Button*, bool>> saved;
            if (auto* parent = button->getParentComponent())
                for (auto* sibling : parent->getChildren())
                    if (auto* b = dynamic_cast<juce::Button*> (sibling))
                        saved.emplace_back (b, b->getToggleState());
            button->setToggleState (! button->getToggleState(), juce::dontSendNotification);
            Recorder flipped;
            // Begins with the fills that lay under the button in the first look, so its text is
            // judged against the real ground and layer indices up to start.layers mean the same in
            // both recordings.
            flipped.layers.assign (recorder.layers.begin(), recorder.layers.begin() + (long) start.layers);
            // Not a first look: placed and buttonStarts must stay as they are, the latter because
            // this loop is walking it.
            paintTree (*button, start.toDevice, start.visible, flipped, false);
            checkTexts (flipped, true);
            checkIcons (flipped);
            checkSelection (*button, start, flipped);
            for (auto& [b, on] : saved)
                b->setToggleState (on, juce::dontSendNotification);
        }

        if (options.layoutChecks)
        {
            // These use the first recording, which the flipped looks leave alone because they
            // paint into recorders of their own.
            checkBackdrops();
            checkTextsClear (runsOf (recorder.glyphs));
        }

        std::vector<Finding> unique;
        std::set<juce::String> seen;
        // The printed line is the key, so a fault seen in both looks with the same wording is kept
        // once. The order of discovery is preserved.
        for (auto& f : findings)
            if (! isIntended (f) && seen.insert (f.toString()).second)
                unique.push_back (f);
        return unique;
    }

    bool isIntended (const Finding& f) const
    {
        // The check's name must match exactly, while the window and the text match as parts. The
        // text is searched in the whole printed line, so an entry may also name a component or a
        // measured value.
        for (const auto& i : options.intended)
            if (f.window.contains (i.window) && f.check == i.check && f.toString().contains (i.what))
                return true;
        return false;
    }

private:
    // Where and when a component was painted in the first look. Its layers run from layers up to
    // but not including endLayers, children included; its calls run from firstCall to lastCall,
    // both included.
    struct Start
    {
        juce::AffineTransform toDevice;
        juce::Rectangle<float> visible;
        size_t layers = 0;      // layers painted before it
        size_t endLayers = 0;   // ... and once it and its children were painted
        int firstCall = 0, lastCall = 0;
    };
    struct CallInfo
    {
        juce::Component* component = nullptr;
        juce::AffineTransform toDevice;
        juce::Rectangle<float> visible;   // the part its ancestors show, device
    };

    // Matches by nameOf. Both paintTree and checkControls turn back at such a component, so its
    // children are left out too.
    bool skipped (const juce::Component& c) const { return options.skip.contains (nameOf (c)); }

    juce::String pathOf (const juce::Component& c) const
    {
        // Names from just below the top down to the component, joined by slashes. For the top
        // itself the list is empty and its own name is used.
        juce::StringArray names;
        for (auto* p = &c; p != nullptr && p != &top; p = p->getParentComponent())
            names.insert (0, nameOf (*p));
        return names.isEmpty() ? nameOf (c) : names.joinIntoString ("/");
    }

    void add (const juce::Component& c, Fault fault, const char* check, const juce::String& detail)
    {
        findings.push_back ({ options.window, pathOf (c), fault, check, detail });
    }

    // The alpha a component is seen with: its own and its parents', up to the top.
    float alphaOf (const juce::Component& c) const
    {
        // Opacities multiply on the way up: 0.5 inside a parent of 0.8 is seen at 0.4. The top's
        // own alpha is included.
        float alpha = 1.0f;
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        {
            alpha *= p->getAlpha();
            if (p == &top)
                break;
        }
        return alpha;
    }

    void paintOne (juce::Component& c, const juce::AffineTransform& toDevice, Recorder& rec, bool over)
    {
        // Call numbers run on across both looks and are not used twice, so the one table of calls
        // serves the main recorder and the flipped ones alike. visibleNow must have been set by
        // paintTree before this point.
        rec.begin (++lastCall, toDevice, c.getLocalBounds().toFloat().transformedBy (toDevice), alphaOf (c));
        calls[rec.call] = { &c, toDevice, visibleNow };
        juce::Graphics g (rec);
        // The watcher is shared by the painters, so the one found here is put back after the call.
        // Without the swap, texts, icons, backdrops and curves would not reach this recorder.
        auto* before = fenkui::paintWatcher();
        fenkui::setPaintWatcher (&rec);
        if (over)
            c.paintOverChildren (g);
        else
            c.paint (g);
        fenkui::setPaintWatcher (before);
    }

    void paintTree (juce::Component& c, const juce::AffineTransform& toDevice, juce::Rectangle<float> visible,
                    Recorder& rec, bool firstLook)
    {
        // The top is painted even when it is not visible, so a window that was not shown can be
        // audited. For the others a hidden, empty or skipped component ends the descent, children
        // included.
        if ((&c != &top && ! c.isVisible()) || c.getWidth() <= 0 || c.getHeight() <= 0 || skipped (c))
            return;
        visible = visible.getIntersection (c.getLocalBounds().toFloat().transformedBy (toDevice));
        if (visible.isEmpty())
            return;
        // The call number is the one paintOne is about to hand out. The two zeros are filled in
        // further down, once the children are done.
        if (firstLook)
            placed[&c] = { toDevice, visible, rec.layers.size(), 0, lastCall + 1, 0 };
        visibleNow = visible;
        paintOne (c, toDevice, rec, false);
        for (auto* child : c.getChildren())
        {
            // A point of the child is moved by its position, then by its own transform, then by
            // the parent's way to the device. Another order would misplace children that are
            // scaled or rotated.
            auto childToDevice = juce::AffineTransform::translation (child->getPosition().toFloat())
                                     .followedBy (child->getTransform())
                                     .followedBy (toDevice);
            paintTree (*child, childToDevice, visible, rec, firstLook);
        }
        // The children have set this to their own visible parts, so it is put back before the
        // component paints over them.
        visibleNow = visible;
        paintOne (c, toDevice, rec, true);
        if (firstLook)
        {
            auto& p = placed[&c];
            p.endLayers = rec.layers.size();
            p.lastCall = lastCall;
            if (auto* b = dynamic_cast<juce::Button*> (&c))
                buttonStarts[b] = p;
        }
    }

    // A selectable button must look different on and off: somewhere over
    // its bounds the two faces differ, or its text colour does.
    void checkSelection (juce::Button& button, const Start& start, const Recorder& flipped)
    {
        // A button that is merely on at the moment, with no toggling and no group, gets its
        // contrast checks in the second look but need not show a difference here.
        if (button.getRadioGroupId() == 0 && ! button.getClickingTogglesState())
            return;
        const auto area = start.visible;
        if (area.getWidth() < 4.0f || area.getHeight() < 4.0f)
            return;
        // Keeps the fills that meet the button, in paint order. Faces are sampled at 50 points in
        // both states, so leaving out the rest of the window saves most of the work.
        auto meeting = [&] (const std::vector<Layer>& all, size_t end) {
            std::vector<Layer> out;
            for (size_t i = 0; i < end && i < all.size(); ++i)
                if (all[i].bounds.intersects (area))
                    out.push_back (all[i]);
            return out;
        };
        const auto before = meeting (recorder.layers, start.endLayers);
        const auto after = meeting (flipped.layers, flipped.layers.size());
        const float unit = scaleOf (start.toDevice);
        double faces = 1.0;
        // A grid of 25 points at two depths, so that a thin frame near the edge and the face
        // further in are both met. For a button 100 wide at scale 1, the outer grid samples x = 1,
        // 25.5, 50, 74.5 and 99.
        for (float fx : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
            for (float fy : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
                for (float inset : { 1.0f, 2.5f })
                {
                    const auto inner = area.reduced (inset * unit);
                    const juce::Point<float> p (inner.getX() + fx * inner.getWidth(), inner.getY() + fy * inner.getHeight());
                    const auto a = faceAt (before, before.size(), p), b = faceAt (after, after.size(), p);
                    if (! a.isTransparent() && ! b.isTransparent())
                        faces = std::max (faces, contrastRatio (a, b));
                }
        // The colour in which the first glyph with ink appears, composited over its face.
        // Transparent stands for no text.
        auto inkOf = [] (const std::vector<Glyph>& glyphs, const std::vector<Layer>& layers, int from, int to) {
            for (const auto& g : glyphs)
                if (g.call >= from && g.call <= to && ! g.ink.isEmpty())
                {
                    const auto face = faceAt (layers, layers.size(), g.ink.getCentre());
                    return (face.isTransparent() ? juce::Colours::black : face)
                        .overlaidWith (colourAt (g.fill, g.fillToDevice, g.ink.getCentre()).withMultipliedAlpha (g.opacity));
                }
            return juce::Colours::transparentBlack;
        };
        // A mark: a fill one state paints and the other does not (a tick, a
        // frame, a dot), standing out from what lies under it.
        auto marks = [&] (const std::vector<Layer>& from, size_t begin, size_t end, const std::vector<Layer>& other,
                          size_t otherBegin, size_t otherEnd) {
            double best = 1.0;
            for (size_t i = begin; i < end && i < from.size(); ++i)
            {
                const auto& l = from[i];
                bool matched = false;
                // Fills pair up when box, fill and opacity agree. What is left over was painted in
                // one state and not in the other.
                for (size_t j = otherBegin; j < otherEnd && j < other.size() && ! matched; ++j)
                    matched = other[j].bounds == l.bounds && other[j].fill == l.fill && other[j].opacity == l.opacity;
                if (matched || l.image.isValid())
                    continue;
                const auto centre = l.bounds.getCentre();
                // Compares the ground before the button painted anything with the picture right
                // after this fill, at the middle of the fill.
                const auto under = faceAt (from, begin, centre);
                const auto over = faceAt (from, i + 1, centre);
                if (! under.isTransparent() && ! over.isTransparent())
                    best = std::max (best, contrastRatio (under, over));
            }
            return best;
        };
        // Asked in both directions, since a mark may belong to the state first painted or to the
        // flipped one.
        faces = std::max ({ faces, marks (recorder.layers, start.layers, start.endLayers, flipped.layers, start.layers,
                                          flipped.layers.size()),
                            marks (flipped.layers, start.layers, flipped.layers.size(), recorder.layers, start.layers,
                                   start.endLayers) });
        const auto inkBefore = inkOf (recorder.glyphs, before, start.firstCall, start.lastCall);
        // The flipped recorder holds glyphs of this button and its children alone, so the call
        // range is left open.
        const auto inkAfter = inkOf (flipped.glyphs, after, 0, std::numeric_limits<int>::max());
        const double texts = inkBefore.isTransparent() || inkAfter.isTransparent() ? 1.0 : contrastRatio (inkBefore, inkAfter);
        // One clear difference is enough, either in the faces and marks or in the text colour. A
        // text missing in either state counts as 1.0, no difference.
        if (std::max (faces, texts) < options.minimumSelectionContrast)
            add (button, Fault::selection, "selection",
                 juce::String ("on and off look alike: faces differ by ") + juce::String (faces, 2) + ":1, texts by "
                     + juce::String (texts, 2) + ":1");
    }

    bool within (const juce::Component& c, const juce::Component& ancestor) const
    {
        // A component lies within itself, so the walk starts there.
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
            if (p == &ancestor)
                return true;
        return false;
    }

    // Every control that meets a backdrop lies inside one backdrop.
    void checkBackdrops()
    {
        if (recorder.backdrops.empty())
            return;
        for (auto& [c, p] : placed)
        {
            if (c == &top || ! (isControl (*c) || dynamic_cast<FenkPaintedLayout*> (c) != nullptr))
                continue;
            // A combo box's label or a slider's text box is judged through the control that holds
            // it.
            if (auto* parent = c->getParentComponent(); parent != nullptr && isControl (*parent))
                continue;
            // A control partly scrolled away is judged by the part that shows; with less than one
            // unit left in either direction it is passed over.
            const auto box = c->getLocalBounds().toFloat().transformedBy (p.toDevice).getIntersection (p.visible);
            const float unit = scaleOf (p.toDevice);
            if (box.getWidth() < unit || box.getHeight() < unit)
                continue;
            for (const auto& b : recorder.backdrops)
            {
                // A panel painted by the control itself, or by something inside it, is part of
                // that control and not ground it stands on.
                if (within (*calls[b.call].component, *c))
                    continue;
                const auto hit = b.area.getIntersection (box);
                // Each backdrop is tested alone. With one spanning x = 0 to 100 at scale 1, a
                // control from 90 to 120 crosses its edge and is reported; one from 60 to 100.4 is
                // within the half-unit tolerance; one that starts at 99.5 overlaps too little to
                // count.
                if (hit.getWidth() > unit && hit.getHeight() > unit && ! b.area.expanded (0.5f * unit).contains (box))
                {
                    // Divides out the window's zoom, so the printed boxes are in window units at
                    // 100 %.
                    const auto toTop = juce::AffineTransform::scale (1.0f / (float) options.zoom);
                    add (*c, Fault::seam, "seam", "its bounds " + box.transformedBy (toTop).toString()
                                                      + " cross the edge of the backdrop "
                                                      + b.area.transformedBy (toTop).toString());
                }
            }
        }
    }

    // Whether a fill painted between a curve and a text (layers from..to)
    // covers the text's whole reach with a face the curve does not show
    // through: a label on a backed box, painted after the curve it sits on.
    bool backedAfter (size_t from, size_t to, juce::Rectangle<float> reach) const
    {
        for (size_t k = from; k < std::min (to, recorder.layers.size()); ++k)
        {
            const auto& layer = recorder.layers[k];
            // The colour's alpha and the layer's opacity count together: 0.9 times 0.9 is 0.81 and
            // passes, 0.85 times 0.9 is about 0.77 and does not.
            if (! layer.fill.isColour() || layer.fill.colour.getFloatAlpha() * layer.opacity < 0.8f)
                continue;
            // The four corners and the centre stand for the whole reach. A rounded box that leaves
            // a corner of it free does not count as backing.
            const juce::Point<float> corners[] = { reach.getTopLeft(), reach.getTopRight(), reach.getBottomLeft(),
                                                   reach.getBottomRight(), reach.getCentre() };
            if (std::all_of (std::begin (corners), std::end (corners),
                             [&layer] (juce::Point<float> p) { return layer.area.contains (p); }))
                return true;
        }
        return false;
    }

    // No text is crossed by a curve, nor drawn over another component's text
    // (a text on a backed box painted over the curve is clear of it).
    void checkTextsClear (const std::vector<Run>& runs)
    {
        for (size_t i = 0; i < runs.size(); ++i)
        {
            // The first glyph speaks for the run, because runsOf joins glyphs of one call, font,
            // fill and clip.
            const auto& g = recorder.glyphs[runs[i].first];
            const auto& info = calls[g.call];
            if (! runs[i].ink.intersects (info.visible))
                continue;
            const float unit = scaleOf (info.toDevice);
            // Drawn in by half a unit so that a mere touch is not a crossing, then widened by half
            // the stroke, which stands in for the curve's thickness. At scale 1 a stroke of 2 px
            // moves the border to 0.5 px outside the ink.
            const auto ink = runs[i].ink.reduced (0.5f * unit);
            for (const auto& curve : recorder.curves)
            {
                const auto reach = ink.expanded (0.5f * curve.thickness);
                if (! curve.path.getBounds().intersects (reach))
                    continue;
                bool crosses = false;
                // The curve is broken into straight pieces, and the search ends at the first one
                // that meets the text.
                for (juce::PathFlatteningIterator it (curve.path, {}, 0.25f); ! crosses && it.next();)
                    crosses = reach.intersects (juce::Line<float> (it.x1, it.y1, it.x2, it.y2));
                if (crosses && ! backedAfter (curve.layersBefore, g.layersBefore, reach))
                    add (*info.component, Fault::collision, "curve",
                         "'" + runs[i].text + "' is crossed by a curve of " + pathOf (*calls[curve.call].component));
            }
            // Starting after i looks at a pair once, so an overlap is reported for the text drawn
            // first. Texts of the same component are left to checkRunsApart.
            for (size_t j = i + 1; j < runs.size(); ++j)
            {
                const auto& other = calls[recorder.glyphs[runs[j].first].call];
                if (other.component == info.component || ! runs[j].ink.intersects (other.visible))
                    continue;
                const auto hit = runs[i].ink.getIntersection (runs[j].ink);
                if (hit.getWidth() > 0.5f * unit && hit.getHeight() > 0.5f * unit)
                    add (*info.component, Fault::collision, "text-overlap",
                         "'" + runs[i].text + "' and '" + runs[j].text + "' of " + pathOf (*other.component)
                             + " are drawn over each other");
            }
        }
    }

public:
    std::vector<PaintedRun> runsAsPainted()
    {
        // The empty transform makes device space the top's own coordinates, so the boxes returned
        // are in that space. Unlike checkTexts, this does not leave out runs hidden by an
        // ancestor.
        paintTree (top, {}, top.getLocalBounds().toFloat(), recorder, false);
        std::vector<PaintedRun> result;
        for (const auto& run : runsOf (recorder.glyphs))
        {
            const auto& g = recorder.glyphs[run.first];
            // The colour keeps its alpha and is not laid over a face. The height is the font's
            // own, without the scale it was drawn at.
            result.push_back ({ run.text, run.ink, g.font.getHeight(),
                                colourAt (g.fill, g.fillToDevice, run.ink.getCentre()).withMultipliedAlpha (g.opacity),
                                calls[g.call].component });
        }
        return result;
    }

    std::vector<PaintedText> textsAsPainted()
    {
        paintTree (top, {}, top.getLocalBounds().toFloat(), recorder, false);
        std::vector<PaintedText> result;
        for (const auto& t : recorder.texts)
        {
            const auto centre = t.box.getCentre();
            // Transparent when nothing was filled under the box's centre before the text, so a
            // caller has to allow for that.
            const auto face = faceAt (recorder.layers, t.layersBefore, centre);
            result.push_back ({ t.text, t.box, t.fontHeight,
                                colourAt (t.fill, t.fillToDevice, centre).withMultipliedAlpha (t.opacity), face,
                                calls[t.call].component });
        }
        return result;
    }

    std::vector<juce::Rectangle<float>> backdropsAsPainted()
    {
        paintTree (top, {}, top.getLocalBounds().toFloat(), recorder, false);
        std::vector<juce::Rectangle<float>> result;
        for (const auto& b : recorder.backdrops)
            result.push_back (b.area);
        return result;
    }

private:

    // Two runs of one component whose ink meets.
    void checkRunsApart (const Recorder& rec, const std::vector<Run>& runs)
    {
        for (size_t i = 0; i < runs.size(); ++i)
            for (size_t j = i + 1; j < runs.size(); ++j)
            {
                const auto& a = rec.glyphs[runs[i].first];
                const auto& b = rec.glyphs[runs[j].first];
                auto* ca = calls[a.call].component;
                if (ca != calls[b.call].component)
                    continue;
                const auto hit = runs[i].ink.getIntersection (runs[j].ink);
                const float unit = scaleOf (calls[a.call].toDevice);
                // The inks must share more than half a unit in both directions, so letters that
                // just touch along an edge are not reported.
                if (hit.getWidth() > 0.5f * unit && hit.getHeight() > 0.5f * unit && runs[i].ink.intersects (calls[a.call].visible))
                    add (*ca, Fault::text, "text-overlap", "'" + runs[i].text + "' and '" + runs[j].text + "' are drawn over each other");
            }
    }

    // The ink height of a run's capitals (letters without descenders), or
    // of its figures where it has no capitals, in window units at 100 %; 0
    // when the run has neither.
    float capHeightOf (const Recorder& rec, const Run& run) const
    {
        float capitals = 0.0f, figures = 0.0f;
        for (size_t i = run.first; i <= run.last; ++i)
        {
            const auto& g = rec.glyphs[i];
            const auto ch = g.character;
            if (g.ink.isEmpty())
                continue;
            // J and Q are left out because they may reach below the baseline and would make the
            // capitals look taller than they are.
            if (ch >= 'A' && ch <= 'Z' && ch != 'J' && ch != 'Q')
                capitals = std::max (capitals, g.ink.getHeight());
            else if (ch >= '0' && ch <= '9')
                figures = std::max (figures, g.ink.getHeight());
        }
        // Capitals win over figures. At a zoom of 2, capitals of 14 device pixels count as 7. The
        // caller takes 0 as nothing to judge.
        return (capitals > 0.0f ? capitals : figures) / (float) options.zoom;
    }

    void checkTexts (const Recorder& rec, bool contrastOnly)
    {
        const auto runs = runsOf (rec.glyphs);
        if (! contrastOnly)
            checkRunsApart (rec, runs);
        // A floor set in the options wins; otherwise it is 4.5 in high contrast. At 0 there is no
        // floor for text outside controls, and such text is skipped below.
        const double anyTextContrast = options.minimumTextContrast > 0.0 ? options.minimumTextContrast
                                       : fenkpalette::highContrast ? 4.5
                                                                   : 0.0;
        for (const auto& run : runs)
        {
            const auto& g = rec.glyphs[run.first];
            const auto& info = calls[g.call];
            auto& c = *info.component;
            if (! run.ink.intersects (info.visible))
                continue;   // scrolled or clipped out of sight by an ancestor
            const auto quoted = "'" + run.text + "'";
            const auto toLocal = info.toDevice.inverted();
            const auto local = run.ink.transformedBy (toLocal);
            // The height the text was asked at, in window units at 100 %: a
            // zoom inside the window (a graph's FIT) counts, the window's own
            // zoom does not.
            const float windowHeight = g.font.getHeight() * g.userScale / (float) options.zoom;

            if (! contrastOnly)
            {
                if (g.font.getHorizontalScale() < 0.99f)
                    add (c, Fault::text, "squashed",
                         quoted + " squashed to " + juce::String (juce::roundToInt (g.font.getHorizontalScale() * 100.0f))
                             + " % of its width");
                // The capitals are looked at when the font size itself passes, so a text that is
                // too small gives one finding, not two.
                if (windowHeight < options.minimumTextHeight - 0.05f)
                    add (c, Fault::text, "size", quoted + " drawn at " + px (windowHeight) + " px, below "
                                                     + px (options.minimumTextHeight) + " px");
                else if (const float cap = capHeightOf (rec, run); cap > 0.0f && cap < options.minimumCapHeight - 0.05f)
                    add (c, Fault::text, "cap", quoted + " has capitals " + px (cap) + " px high, below "
                                                    + px (options.minimumCapHeight) + " px");
                // First the component's own bounds, then the clip: a text may fit its component
                // and still be cut by a narrower clip set while painting. Half a pixel is allowed
                // in both cases.
                const auto own = c.getLocalBounds().toFloat().expanded (0.5f);
                if (! own.contains (local))
                    add (c, Fault::text, "cut", quoted + " runs out of its component (text " + local.toString()
                                                    + ", component " + c.getLocalBounds().toString() + ")");
                else if (! g.clip.expanded (0.5f * scaleOf (info.toDevice)).contains (run.ink))
                    add (c, Fault::text, "cut", quoted + " is cut by a clip (text " + local.toString() + ", clip "
                                                    + g.clip.transformedBy (toLocal).toString() + ")");
                // runsOf may have put spaces between dots that stand far apart, so they are
                // removed before the ending is compared.
                const auto packed = run.text.removeCharacters (" ");
                if ((packed.endsWith ("...") || packed.endsWithChar (0x2026)) && ! hasHoverHelp (c)
                    && ! tableCellHasHoverHelp (c, local.getCentre()))
                    add (c, Fault::text, "ellipsis", quoted + " is shortened without the full text in its hover help");
                if (auto* layout = dynamic_cast<const FenkPaintedLayout*> (&c))
                    checkPaintedLayout (c, *layout, quoted, local);
                // Text editors draw their own text and cannot be expected to go through the
                // helper.
                if (! g.routed && ! insideTextEditor (c))
                    add (c, Fault::text, "unrouted", quoted + " is drawn without the text helper");
            }

            // Disabled controls are not held to the controls' floor. In high contrast, or with a
            // floor set in the options, their text is still held to that one.
            const bool controlText = (textOfControl (c) || inClickableArea (c, local)) && c.isEnabled();
            if (! controlText && anyTextContrast <= 0.0)
                continue;
            const auto face = faceAt (rec.layers, g.layersBefore, run.ink.getCentre());
            // Nothing was painted under the text, so there is no face to compare it with.
            if (face.isTransparent())
                continue;
            // The text colour may be translucent; what counts is the colour seen once it lies on
            // its face.
            const auto ink = face.overlaidWith (
                colourAt (g.fill, g.fillToDevice, run.ink.getCentre()).withMultipliedAlpha (g.opacity));
            const double ratio = contrastRatio (ink, face);
            juce::String state;
            if (auto* b = dynamic_cast<juce::Button*> (&c))
                state = b->getToggleState() ? " (on)" : " (off)";
            const auto seen = quoted + state + " " + hex (ink) + " on " + hex (face) + ": " + juce::String (ratio, 2) + ":1";
            // The controls' floor is asked first, so a run gives at most one contrast finding.
            if (controlText && ratio < options.minimumContrast)
                add (c, Fault::contrast, "contrast", seen);
            else if (ratio < anyTextContrast)
                add (c, Fault::contrast, "hc-contrast", seen + ", below " + juce::String (anyTextContrast, 1) + ":1");
        }
    }

    // A clickable icon against the face painted under it: the point of its
    // area where its fills stand out most from that face, held to the
    // controls' floor (and under HIGH CONTRAST to the floor of every text).
    void checkIcons (const Recorder& rec)
    {
        const double anyTextContrast = options.minimumTextContrast > 0.0 ? options.minimumTextContrast
                                       : fenkpalette::highContrast ? 4.5
                                                                   : 0.0;
        const double floor = std::max (options.minimumContrast, anyTextContrast);
        constexpr int steps = 16;
        for (const auto& icon : rec.icons)
        {
            const auto& info = calls[icon.call];
            auto& c = *info.component;
            const auto area = icon.area.getIntersection (info.visible);
            // Also passes over an icon without visible fills, or one whose end was not reported.
            if (! c.isEnabled() || area.isEmpty() || icon.layersAfter <= icon.layersBefore)
                continue;
            double best = 0.0;
            juce::Colour ink, face;
            for (int i = 0; i < steps; ++i)
                for (int j = 0; j < steps; ++j)
                {
                    // Samples the centres of a 16 by 16 grid: in an area 32 px wide the points lie
                    // 2 px apart, from 1 to 31.
                    const juce::Point<float> p (area.getX() + ((float) i + 0.5f) * area.getWidth() / (float) steps,
                                                area.getY() + ((float) j + 0.5f) * area.getHeight() / (float) steps);
                    const auto under = faceAt (rec.layers, icon.layersBefore, p);
                    const auto over = faceAt (rec.layers, icon.layersAfter, p);
                    // Where both faces agree the icon has no ink, and such points must not be
                    // taken for poor contrast.
                    if (under.isTransparent() || over == under)
                        continue;
                    if (const double ratio = contrastRatio (over, under); ratio > best)
                    {
                        best = ratio;
                        ink = over;
                        face = under;
                    }
                }
            // A best of 0 means no sampled point showed any ink that could be compared, so there
            // is nothing to report.
            if (best <= 0.0 || best >= floor)
                continue;
            const auto seen = "icon '" + icon.name + "' " + hex (ink) + " on " + hex (face) + ": "
                              + juce::String (best, 2) + ":1";
            if (best < options.minimumContrast)
                add (c, Fault::contrast, "contrast", seen);
            else
                add (c, Fault::contrast, "hc-contrast", seen + ", below " + juce::String (anyTextContrast, 1) + ":1");
        }
    }

    // A painted text a user clicks: inside one of the clickable areas of a
    // component that lays out its own texts.
    bool inClickableArea (const juce::Component& c, juce::Rectangle<float> text)
    {
        auto* layout = dynamic_cast<const FenkPaintedLayout*> (&c);
        if (layout == nullptr)
            return false;
        // The layout is asked once per component and the answer kept for the whole audit, the
        // flipped looks included. The areas are compared with text in the component's own
        // coordinates, which is what checkTexts passes in.
        auto it = clickableAreas.find (&c);
        if (it == clickableAreas.end())
            it = clickableAreas.emplace (&c, layout->paintedAreas().clickable).first;
        const auto centre = text.getCentre();
        return std::any_of (it->second.begin(), it->second.end(), [centre] (const auto& r) { return r.contains (centre); });
    }

    static bool insideTextEditor (const juce::Component& c)
    {
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
            if (dynamic_cast<const juce::TextEditor*> (p) != nullptr)
                return true;
        return false;
    }

    void checkPaintedLayout (const juce::Component& c, const FenkPaintedLayout& layout, const juce::String& quoted,
                             juce::Rectangle<float> text)
    {
        const auto areas = layout.paintedAreas();
        // A box is held against a text when the text's centre lies in it; a text centred in no box
        // is not judged by boxes. Half a pixel over the edge is allowed.
        for (auto box : areas.textBoxes)
            if (box.contains (text.getCentre()) && ! box.expanded (0.5f).contains (text))
                add (c, Fault::text, "painted-layout", quoted + " leaves its box (text " + text.toString() + ", box " + box.toString() + ")");
        for (auto mark : areas.marks)
        {
            const auto hit = mark.getIntersection (text);
            if (hit.getWidth() > 0.5f && hit.getHeight() > 0.5f)
                add (c, Fault::text, "painted-layout", quoted + " covers a mark at " + mark.toString());
        }
    }

    bool intended (const juce::Component& a, const juce::Component& b) const
    {
        const auto na = nameOf (a), nb = nameOf (b);
        // The pair counts in either order, since which control comes first depends on the order of
        // the children.
        for (auto& [x, y] : options.intendedOverlaps)
            if ((na == x && nb == y) || (na == y && nb == x))
                return true;
        return false;
    }

    void checkCombo (juce::ComboBox& box)
    {
        juce::Label* label = nullptr;
        for (auto* child : box.getChildren())
            if ((label = dynamic_cast<juce::Label*> (child)) != nullptr)
                break;
        if (label == nullptr || ! label->isVisible())
            return;
        // The items are measured in the font the look and feel gives the box, against the label's
        // width without its border, so an item is checked even while it is not the one showing.
        const auto font = box.getLookAndFeel().getComboBoxFont (box);
        const auto width = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i));
        // A box may show text that is none of its items while nothing is selected; that text has
        // to fit as well.
        if (box.getSelectedId() == 0 && box.getText().isNotEmpty())
            texts.add (box.getText());
        for (auto& t : texts)
        {
            const float need = font.getStringWidthFloat (t.trim());
            if (need > width + 0.5f)
                add (box, Fault::text, "combo-width", "item '" + t + "' needs " + px (need) + " px, its box shows " + px (width));
        }
    }

    void checkControls (juce::Component& parent)
    {
        if ((&parent != &top && ! parent.isVisible()) || skipped (parent))
            return;
        std::vector<juce::Component*> controls;
        // Hidden, skipped and empty children take up no room a user could see, so they cannot
        // overlap anything.
        for (auto* child : parent.getChildren())
            if (child->isVisible() && ! skipped (*child) && child->getWidth() > 0 && child->getHeight() > 0
                && (isControl (*child) || dynamic_cast<FenkPaintedLayout*> (child) != nullptr))
                controls.push_back (child);

        // A combo box's label and a slider's text box belong to their control.
        if (! isControl (parent))
        {
            for (size_t i = 0; i < controls.size(); ++i)
            {
                // Siblings are compared in their parent's coordinates, so controls of different
                // parents are not set against each other here.
                const auto a = controls[i]->getBoundsInParent();
                if (! parent.getLocalBounds().contains (a))
                    add (*controls[i], Fault::overlap, "outside", "runs out of its parent (" + a.toString() + " in "
                                                           + parent.getLocalBounds().toString() + ")");
                for (size_t j = i + 1; j < controls.size(); ++j)
                {
                    const auto hit = a.getIntersection (controls[j]->getBoundsInParent());
                    if (! hit.isEmpty() && ! intended (*controls[i], *controls[j]))
                        add (*controls[i], Fault::overlap, "overlap", "overlaps " + nameOf (*controls[j]) + " by " + hit.toString());
                }
            }
        }
        if (auto* box = dynamic_cast<juce::ComboBox*> (&parent))
            if (box->isEnabled())
                checkCombo (*box);
        // Goes down into controls too, where the test above keeps their parts from being compared
        // with one another.
        for (auto* child : parent.getChildren())
            checkControls (*child);
    }

    juce::Component& top;
    const Options& options;
    Recorder recorder;
    // From call number to what was painted then: the way back from a recorded item to its
    // component.
    std::map<int, CallInfo> calls;
    int lastCall = 0;
    std::map<juce::Button*, Start> buttonStarts;
    std::map<juce::Component*, Start> placed;   // first look: where each component was painted
    std::map<const juce::Component*, std::vector<juce::Rectangle<float>>> clickableAreas;
    // Hands the visible part from paintTree to paintOne, which stores it with the call.
    juce::Rectangle<float> visibleNow;
    std::vector<Finding> findings;
};
} // namespace

juce::String Finding::toString() const
{
    // This line is also the key for dropping duplicates and the text that intended entries are
    // searched in, so a change of its wording can change which findings are kept.
    return window + " | " + check + " | " + component + ": " + detail;
}

std::vector<Finding> auditWindow (juce::Component& top, const Options& options)
{
    // Toggle states flipped on the way are put back from the saved siblings before this returns.
    // The component and the options are used during the call alone.
    return Audit (top, options).run();
}

std::vector<PaintedRun> paintedRuns (juce::Component& top)
{
    const Options options;
    return Audit (top, options).runsAsPainted();
}

std::vector<PaintedText> paintedTexts (juce::Component& top)
{
    const Options options;
    return Audit (top, options).textsAsPainted();
}

std::vector<juce::Rectangle<float>> paintedBackdrops (juce::Component& top)
{
    const Options options;
    return Audit (top, options).backdropsAsPainted();
}

juce::String countTable (const std::vector<Finding>& findings)
{
    // The map sorts by window and then by check, so the table comes out in the same order whatever
    // order the findings had.
    std::map<std::pair<juce::String, juce::String>, int> counts;
    for (const auto& f : findings)
        ++counts[{ f.window, f.check }];
    juce::StringArray lines;
    for (const auto& [key, n] : counts)
        lines.add (key.first + " | " + key.second + " | " + juce::String (n));
    return lines.joinIntoString ("\n");
}

juce::String describe (const std::vector<Finding>& findings)
{
    if (findings.empty())
        return "no findings";
    juce::StringArray lines;
    for (auto& f : findings)
        lines.add (f.toString());
    return juce::String (findings.size()) + " findings:\n" + lines.joinIntoString ("\n");
}

juce::String nameOf (const juce::Component& c)
{
    // The first of these that is not empty wins: name, component ID, the button's or label's text
    // in quotes, and last the class name. Paths, the skip list and the intended overlaps go by
    // this result, so naming a component changes what those lists match.
    if (c.getName().isNotEmpty())
        return c.getName();
    if (c.getComponentID().isNotEmpty())
        return c.getComponentID();
    if (auto* b = dynamic_cast<const juce::Button*> (&c); b != nullptr && b->getButtonText().isNotEmpty())
        return "'" + b->getButtonText() + "'";
    if (auto* l = dynamic_cast<const juce::Label*> (&c); l != nullptr && l->getText().isNotEmpty())
        return "'" + l->getText() + "'";
    int status = 0;
    // The demangled name is allocated with malloc, so it is released with free. If demangling
    // fails, the raw type name is used instead.
    std::unique_ptr<char, void (*) (void*)> demangled (abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status),
                                                       std::free);
    return status == 0 && demangled != nullptr ? juce::String (demangled.get()) : juce::String (typeid (c).name());
}

double contrastRatio (juce::Colour a, juce::Colour b) { return fenklegible::contrastRatio (a, b); }

void saveShot (juce::Component& window, const juce::String& name, float scale)
{
    // Does nothing unless the variable names a folder, so calls may stay in tests that run without
    // pictures.
    const char* folder = std::getenv ("FENK_UI_SHOTS");
    if (folder == nullptr || *folder == 0)
        return;
    const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, scale);
    juce::File file (juce::File (folder).getChildFile (name + ".png"));
    // JUCE's FileOutputStream writes on at the end of an existing file, so an older picture is
    // removed first; otherwise the new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace fenkuiaudit
