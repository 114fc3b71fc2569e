// Draws the program's embedded art: every file of the art list (FenkArt.txt)
// into the output folder, PNG images with JUCE's software renderer and SVG
// icons from the program's own icon texts. The drawing reads no clock and no
// random source, so every build writes the same bytes.
//
//     fenk_artgen <art list> <output folder>
//
// Each image drawn at four times its size also gets its smaller copies
// (FenkArtCopies.h), made from the file as the program decodes it.
//
// Exit status 1 with a message on stderr when the list cannot be read, names
// a file this program has no drawing for, or a file cannot be written.

#include <juce_graphics/juce_graphics.h>

#include "ui/editor/FenkArtCopies.h"
#include "ui/foundation/FenkIconSvg.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <map>

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;

// Every image is drawn at four times the size the editor shows it at; the
// art's line widths below are in image pixels.
constexpr float edgeAlphaLight = 0.16f;
constexpr float edgeAlphaDark = 0.38f;

const Colour ink (0xFF08090C);
const Colour panelTop (0xFF24262B);
const Colour panelBottom (0xFF15161A);
const Colour green (0xFFB4FF61);
const Colour violet (0xFFCF70FF);

void verticalGradient (Graphics& g, Rectangle<float> r, Colour top, Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRect (r);
}

// Light top edge and dark bottom edge of a raised area (swapped when sunken).
void bevel (Graphics& g, Rectangle<float> r, float thickness, bool sunken)
{
    const auto light = juce::Colours::white.withAlpha (edgeAlphaLight);
    const auto dark = juce::Colours::black.withAlpha (edgeAlphaDark);
    g.setColour (sunken ? dark : light);
    g.fillRect (r.withHeight (thickness));
    g.setColour (sunken ? light : dark);
    g.fillRect (r.withTop (r.getBottom() - thickness));
}

// A rounded, slightly sunken inner panel.
void innerPanel (Graphics& g, Rectangle<float> r, float corner)
{
    g.setColour (ink.withAlpha (0.45f));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (r.reduced (1.0f), corner, 2.0f);
}

// The full-width section backgrounds: a dark vertical gradient with edge
// lines, and inner panels spread evenly across the width.
void paintSection (Graphics& g, int w, int h, int panels, Colour glow)
{
    const Rectangle<float> all (0.0f, 0.0f, (float) w, (float) h);
    verticalGradient (g, all, panelTop, panelBottom);
    bevel (g, all, 4.0f, false);
    if (panels > 0)
    {
        const float margin = 48.0f, gap = 32.0f;
        const float pw = ((float) w - 2.0f * margin - gap * (float) (panels - 1)) / (float) panels;
        for (int i = 0; i < panels; ++i)
        {
            const Rectangle<float> r (margin + (float) i * (pw + gap), 40.0f, pw, (float) h - 80.0f);
            if (r.getHeight() > 16.0f)
                innerPanel (g, r, 16.0f);
        }
    }
    if (! glow.isTransparent())
    {
        g.setColour (glow);
        g.fillRect (all.withHeight (6.0f).withY (8.0f).reduced (48.0f, 0.0f));
    }
}

// A strip that separates sections: light above, dark below.
void paintBevelStrip (Graphics& g, int w, int h)
{
    const Rectangle<float> all (0.0f, 0.0f, (float) w, (float) h);
    verticalGradient (g, all, Colour (0xFF34363C), Colour (0xFF0E0F12));
    bevel (g, all, std::max (2.0f, (float) h / 16.0f), false);
}

// The background of one control or window (stretched over it): a rounded
// dark frame on a transparent ground with edge lines.
void paintControl (Graphics& g, int w, int h, bool sunken)
{
    const Rectangle<float> all (0.0f, 0.0f, (float) w, (float) h);
    const float corner = std::min (12.0f, 0.25f * (float) std::min (w, h));
    g.setGradientFill (juce::ColourGradient (sunken ? Colour (0xFF101114) : Colour (0xFF2C2E34), 0.0f, 0.0f,
                                             sunken ? Colour (0xFF1C1D21) : Colour (0xFF17181C), 0.0f, (float) h,
                                             false));
    g.fillRoundedRectangle (all.reduced (2.0f), corner);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (all.reduced (2.0f), corner, 3.0f);
    bevel (g, all.reduced (corner, 4.0f), 2.0f, sunken);
}

// A display field: a sunken panel with a faint grid.
void paintDisplay (Graphics& g, int w, int h, int columns, int rows)
{
    paintControl (g, w, h, true);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    for (int i = 1; i < columns; ++i)
        g.fillRect ((float) w * (float) i / (float) columns - 1.0f, 8.0f, 2.0f, (float) h - 16.0f);
    for (int i = 1; i < rows; ++i)
        g.fillRect (8.0f, (float) h * (float) i / (float) rows - 1.0f, (float) w - 16.0f, 2.0f);
}

void paintKnobWell (Graphics& g, int side)
{
    const float s = (float) side, c = s / 2.0f, r = s * 0.46f;
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), c + 6.0f, c + 6.0f,
                                             juce::Colours::transparentBlack, c + 6.0f, c + 6.0f + r + 12.0f, true));
    g.fillEllipse (0.0f, 0.0f, s, s);
    g.setGradientFill (juce::ColourGradient (Colour (0xFF34373E), c - r, c - r, Colour (0xFF0B0C0F), c + r, c + r,
                                             false));
    g.fillEllipse (c - r, c - r, 2.0f * r, 2.0f * r);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.3f), c - r, c - r,
                                             juce::Colours::black.withAlpha (0.5f), c + r, c + r, false));
    g.drawEllipse (c - r + 2.0f, c - r + 2.0f, 2.0f * r - 4.0f, 2.0f * r - 4.0f, 4.0f);
    const float cap = r * 0.55f;
    g.setGradientFill (juce::ColourGradient (Colour (0xFF2A2C32), c - cap, c - cap, Colour (0xFF08090B), c + cap,
                                             c + cap, false));
    g.fillEllipse (c - cap, c - cap, 2.0f * cap, 2.0f * cap);
}

// The pointer frames: a vertical strip of squares, frame 0 (the minimum) on
// top; the pointer turns through JUCE's default rotary range, 0.8 pi either
// side of straight up.
void paintKnobStrip (Graphics& g, int w, int h)
{
    const int frames = h / w;
    const float side = (float) w, c = side / 2.0f;
    for (int i = 0; i < frames; ++i)
    {
        const float pos = frames > 1 ? (float) i / (float) (frames - 1) : 0.0f;
        const float angle = juce::MathConstants<float>::pi * (-0.8f + 1.6f * pos);
        const float top = (float) i * side;
        const float inner = side * 0.16f, outer = side * 0.40f;
        const juce::Line<float> pointer (c + std::sin (angle) * inner, top + c - std::cos (angle) * inner,
                                         c + std::sin (angle) * outer, top + c - std::cos (angle) * outer);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine (pointer.withShortenedStart (-2.0f).withShortenedEnd (-2.0f), 14.0f);
        g.setColour (juce::Colours::white.withAlpha (0.92f));
        g.drawLine (pointer, 8.0f);
    }
}

// A slider thumb: a dark rounded body with an index line across its long side.
void paintThumb (Graphics& g, int w, int h)
{
    const Rectangle<float> all (0.0f, 0.0f, (float) w, (float) h);
    const auto body = all.reduced (3.0f);
    const float corner = 0.3f * std::min (body.getWidth(), body.getHeight());
    g.setGradientFill (juce::ColourGradient (Colour (0xFF3A3D44), 0.0f, 0.0f, Colour (0xFF0E0F12), 0.0f, (float) h,
                                             false));
    g.fillRoundedRectangle (body, corner);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (body, corner, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    if (h > w)
        g.fillRect (all.withSizeKeepingCentre (4.0f, (float) h * 0.6f));
    else
        g.fillRect (all.withSizeKeepingCentre ((float) w * 0.6f, 4.0f));
}

void paintSlotGroove (Graphics& g, int w, int h)
{
    const Rectangle<float> all (0.0f, 0.0f, (float) w, (float) h);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (all, 0.5f * (float) h);
    bevel (g, all.reduced (0.5f * (float) h, 0.0f), 2.0f, true);
}

void paintDotWell (Graphics& g, int side)
{
    const float s = (float) side;
    g.setGradientFill (juce::ColourGradient (Colour (0xFF050608), s / 2.0f, s / 2.0f, Colour (0xFF2A2C31), s / 2.0f,
                                             0.0f, true));
    g.fillEllipse (2.0f, 2.0f, s - 4.0f, s - 4.0f);
}

// A key with a small accent mark (the BPM field and the TAP button).
void paintKey (Graphics& g, int w, int h, Colour mark)
{
    paintControl (g, w, h, false);
    g.setColour (mark.withAlpha (0.8f));
    g.fillEllipse ((float) w - 12.0f, 6.0f, 6.0f, 6.0f);
}

using Painter = std::function<void (Graphics&, int, int)>;

// The drawing for each PNG of the list.
const std::map<juce::String, Painter>& pngPainters()
{
    static const std::map<juce::String, Painter> painters = [] {
        std::map<juce::String, Painter> p;
        const auto section = [] (int panels, Colour glow) {
            return [panels, glow] (Graphics& g, int w, int h) { paintSection (g, w, h, panels, glow); };
        };
        const auto control = [] (bool sunken) {
            return [sunken] (Graphics& g, int w, int h) { paintControl (g, w, h, sunken); };
        };
        const auto display = [] (int columns, int rows) {
            return [columns, rows] (Graphics& g, int w, int h) { paintDisplay (g, w, h, columns, rows); };
        };
        p["FenkBpm.png"] = [] (Graphics& g, int w, int h) { paintKey (g, w, h, green); };
        p["FenkTap.png"] = [] (Graphics& g, int w, int h) { paintKey (g, w, h, violet); };
        p["Fenk_00_TOPBAR.png"] = section (0, Colour());
        p["Fenk_01_DISPLAY.png"] = section (1, Colour());
        p["Fenk_02_ENGINESLOT.png"] = paintSlotGroove;
        p["Fenk_02_ENGINES_2.png"] = section (2, green.withAlpha (0.35f));
        p["Fenk_02_ENGINES_UNLIT_2.png"] = section (2, Colour());
        p["Fenk_03_CONTROLS.png"] = section (4, Colour());
        p["Fenk_04_AMP.png"] = section (1, Colour());
        p["Fenk_05_FILTER.png"] = section (2, Colour());
        p["Fenk_06_MODULATION.png"] = section (3, Colour());
        p["Fenk_06_MODULATION_XY.png"] = section (2, violet.withAlpha (0.3f));
        p["Fenk_07_FXBAR.png"] = section (7, Colour());
        p["Fenk_08_FXDETAIL.png"] = section (1, Colour());
        p["Fenk_09_GLASS.png"] = [] (Graphics& g, int w, int h) {
            // Laid over the waterfall, so see-through: a soft sheen fading
            // out down the upper part, and the sunken rim.
            const auto sheen = juce::Colours::white;
            g.setGradientFill (juce::ColourGradient (sheen.withAlpha (0.07f), 0.0f, 0.0f, sheen.withAlpha (0.0f), 0.0f,
                                                     (float) h * 0.45f, false));
            g.fillRect (0.0f, 0.0f, (float) w, (float) h * 0.45f);
            bevel (g, { 0.0f, 0.0f, (float) w, (float) h }, 4.0f, true);
        };
        p["Fenk_10_BEVEL.png"] = paintBevelStrip;
        p["Fenk_11_MODBEVEL.png"] = paintBevelStrip;
        p["Fenk_12_CTRLBEVEL.png"] = paintBevelStrip;
        p["Fenk_13_PLAY-2.png"] = section (3, Colour());
        p["Fenk_DOTWELL.png"] = [] (Graphics& g, int w, int) { paintDotWell (g, w); };
        p["Fenk_HEADER.png"] = section (0, Colour());
        p["Fenk_KNOB_STRIP.png"] = paintKnobStrip;
        p["Fenk_KNOB_WELL.png"] = [] (Graphics& g, int w, int) { paintKnobWell (g, w); };
        p["Fenk_SLIDERKNOB.png"] = paintThumb;
        p["Fenk_SLIDERKNOB_V.png"] = paintThumb;
        p["Fenk_VALUEWINDOW.png"] = control (true);
        p["Fenk_WIN_FILTDISP.png"] = display (8, 4);
        p["Fenk_WIN_MODDISP.png"] = display (8, 4);
        p["Fenk_WIN_MODMETER.png"] = display (1, 8);
        p["Fenk_WIN_STEPSEQ.png"] = display (16, 1);
        p["Fenk_WIN_XY.png"] = display (4, 4);
        for (const char* name : { "Fenk_WIN_BUTTON.png", "Fenk_WIN_DIR.png", "Fenk_WIN_ENGKEY.png",
                                  "Fenk_WIN_FILTCOMBO.png", "Fenk_WIN_FXCOMBO.png", "Fenk_WIN_FXTOGGLE.png",
                                  "Fenk_WIN_FXTYPE.png", "Fenk_WIN_MODCOMBO.png", "Fenk_WIN_MODSAVEDEL.png",
                                  "Fenk_WIN_POLARITY.png", "Fenk_WIN_RANDOMIZE.png", "Fenk_WIN_SHOWALL.png",
                                  "Fenk_WIN_SQUARE.png", "Fenk_WIN_STEPS.png", "Fenk_WIN_WIDE.png" })
            p[name] = control (false);
        p["Fenk_WIN_PRESET.png"] = control (true);
        p["Fenk_WIN_SEED.png"] = control (true);
        return p;
    }();
    return painters;
}

// The full-width section backgrounds cover their whole area and carry no
// alpha channel (smaller files); controls and knob art keep theirs, and so
// does the display glass, which lies over the waterfall.
bool isOpaque (const juce::String& name, int width)
{
    return width >= 3000 && name != "Fenk_09_GLASS.png";
}

const std::map<juce::String, const juce::String*>& svgTexts()
{
    static const std::map<juce::String, const juce::String*> texts = {
        { "talven_logo.svg", &fenkMakerLogoSvg() },  { "Undo.svg", &fenkUndoIconSvg() },
        { "SettingsGear.svg", &fenkGearIconSvg() },  { "Lock.svg", &fenkLockIconSvg (false) },
        { "Lock-Open.svg", &fenkLockIconSvg (true) }, { "PopOut.svg", &fenkPopOutIconSvg() },
        { "FenkTitle.svg", &fenkTitleSvg() },
    };
    return texts;
}

bool fail (const juce::String& message)
{
    std::cerr << "fenk_artgen: " << message << std::endl;
    return false;
}

bool writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        return fail ("cannot write " + file.getFullPathName());
    return true;
}

bool writePng (const juce::Image& image, const juce::String& name, const juce::File& out, juce::MemoryBlock* written = nullptr)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream))
        return fail ("cannot encode " + name);
    if (written != nullptr)
        *written = stream.getMemoryBlock();
    return writeFile (out.getChildFile (name), stream.getMemoryBlock());
}

// How a drawn image is embedded: at four times its size with its smaller
// copies ("" in the list), as a knob strip with copies made frame by frame
// ("strip"), or at its own size alone ("own").
enum class Kind
{
    scaled,
    strip,
    own
};

bool writeCopies (const juce::String& name, const juce::MemoryBlock& file, Kind kind, const juce::File& out)
{
    // The copies are made from the pixels the program will decode, not from
    // the drawing (the PNG file keeps colours unpremultiplied).
    const auto decoded = juce::ImageFileFormat::loadFrom (file.getData(), file.getSize());
    if (! decoded.isValid())
        return fail ("cannot decode " + name);
    for (const int level : { 2, 1 })
        if (! writePng (fenkMakeArtCopy (decoded, level, kind == Kind::strip), fenkArtCopyName (name, level), out))
            return false;
    return true;
}

bool drawPng (const juce::String& name, int w, int h, Kind kind, const juce::File& out)
{
    const auto painter = pngPainters().find (name);
    if (painter == pngPainters().end())
        return fail ("no drawing for " + name);
    if (w <= 0 || h <= 0 || w > 8192 || h > 32768)
        return fail ("bad size for " + name);
    juce::Image image (isOpaque (name, w) ? juce::Image::RGB : juce::Image::ARGB, w, h, true,
                       juce::SoftwareImageType());
    {
        Graphics g (image);
        painter->second (g, w, h);
    }
    juce::MemoryBlock written;
    if (! writePng (image, name, out, &written))
        return false;
    return kind == Kind::own || writeCopies (name, written, kind, out);
}

bool writeSvg (const juce::String& name, const juce::File& out)
{
    const auto text = svgTexts().find (name);
    if (text == svgTexts().end())
        return fail ("no drawing for " + name);
    const auto& svg = *text->second;
    return writeFile (out.getChildFile (name), juce::MemoryBlock (svg.toRawUTF8(), svg.getNumBytesAsUTF8()));
}

bool run (const juce::File& list, const juce::File& out)
{
    juce::StringArray lines;
    list.readLines (lines);
    if (lines.isEmpty())
        return fail ("cannot read " + list.getFullPathName());
    if (! out.createDirectory())
        return fail ("cannot create " + out.getFullPathName());
    for (auto line : lines)
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        auto fields = juce::StringArray::fromTokens (line, " \t", "");
        fields.removeEmptyStrings();
        if (fields.size() == 2 && fields[0] == "svg")
        {
            if (! writeSvg (fields[1], out))
                return false;
        }
        else if ((fields.size() == 4 || fields.size() == 5) && fields[0] == "png")
        {
            const auto kindName = fields[4];
            if (kindName.isNotEmpty() && kindName != "strip" && kindName != "own")
                return fail ("bad line: " + line);
            const Kind kind = kindName == "strip" ? Kind::strip : kindName == "own" ? Kind::own : Kind::scaled;
            if (! drawPng (fields[1], fields[2].getIntValue(), fields[3].getIntValue(), kind, out))
                return false;
        }
        else
        {
            return fail ("bad line: " + line);
        }
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: fenk_artgen <art list> <output folder>" << std::endl;
        return 2;
    }
    const juce::File cwd = juce::File::getCurrentWorkingDirectory();
    return run (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2])) ? 0 : 1;
}
