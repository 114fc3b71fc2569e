#pragma once

// A legibility and tidiness check of one window, as a user sees it.
//
//     fenkuiaudit::Options o;
//     o.window = "modMatrix 200%";
//     o.intendedOverlaps = { { "zoomIn", "minimap" } };
//     const auto findings = fenkuiaudit::auditWindow (window, o);
//     EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
//
// auditWindow paints every visible component of `top` (each its own paint,
// then its children, then its paintOverChildren, as JUCE does) into a
// recording graphics context instead of pixels, so that every glyph is seen
// with the font, colour, transform and clip it is drawn with, and what was
// filled under it. No window or peer is needed; the components keep their
// state (a button's toggle state is flipped for the second look and put back
// without notification).
//
// What it reports, by window and component path ("parent/child/..."):
//  - text: a run of glyphs squashed below its font's width, asked at a height
//    below `minimumTextHeight` (in the user space it is drawn in, so zooms do
//    not count), cut by its component's bounds or by a clip its paint set, two
//    runs of one component drawn over each other, shortened with
//    an ellipsis on a component without hover help (tooltip), a combo box item
//    wider than the box's text area, and for components that implement
//    FenkPaintedLayout: a run that starts in one of its text boxes and leaves
//    it, or a run that covers one of its marks;
//  - overlap: two visible sibling controls (buttons, sliders, combo boxes,
//    labels, text editors) whose bounds overlap, unless the pair is listed in
//    `intendedOverlaps`; a control that runs out of its parent's bounds;
//  - contrast: text of an enabled control (buttons, combo boxes, labels,
//    sliders, text editors, and their parts), or a painted text inside one of
//    the clickable areas a FenkPaintedLayout gives, whose colour over the
//    face painted under it is below `minimumContrast` (colours are taken as
//    seen, with the alpha of the component and its parents); a button that can
//    show an on state (it toggles on click, is in a radio group or is on) is
//    looked at with its toggle state as it is and flipped; an icon a user
//    clicks (reported by fenkui::ScopedClickableIcon) of an enabled component
//    whose ink, where it stands out most, is below `minimumContrast` over the
//    face painted under it (under HIGH CONTRAST below 4.5 too).
#include "ui/foundation/FenkPaintedLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace fenkuiaudit
{
enum class Fault
{
    text,
    overlap,
    contrast,
    selection,   // a selectable button that looks the same on and off
    seam,        // a control crossing the edge of a backdrop
    collision    // a text under a curve or over another component's text
};

struct Finding
{
    juce::String window;      // Options::window
    juce::String component;   // path of names from the top's child down
    Fault fault = Fault::text;
    // The rule broken, one word: size, cap, squashed, cut, ellipsis,
    // painted-layout, text-overlap, unrouted, combo-width, overlap, outside,
    // contrast, hc-contrast, selection, seam, curve.
    juce::String check;
    juce::String detail;      // what was seen, with the text concerned

    juce::String toString() const;   // "window | check | path: detail"
};

// A finding that is meant: where it is seen (a part of the window's name,
// empty for every window), the rule (Finding::check), a part of the finding's
// text that picks it out, and why it stays.
struct Intended
{
    const char* window;
    const char* check;
    const char* what;
    const char* reason;
};

// The findings every window audit leaves out, each with its reason.
const std::vector<Intended>& intendedFindings();

struct Options
{
    juce::String window;   // printed in front of every finding ("modMatrix 100%")
    // Pairs of component names (a name is any element of a component's path)
    // that overlay each other on purpose; either order.
    std::vector<std::pair<juce::String, juce::String>> intendedOverlaps;
    // Components (by name) whose whole subtree is left out.
    juce::StringArray skip;
    // The window's own zoom: sizes are judged in window units at 100 %, so a
    // zoom inside the window (a graph fitted into its view) counts and the
    // window's zoom does not.
    double zoom = 1.0;
    float minimumTextHeight = 8.0f;   // font height
    // Capitals (or figures, where a text has no capitals) at least as tall
    // as the UI face's at the 8 px floor, 5.0 px (Jost stands its capitals
    // 0.63 to 0.65 of the font's height). Texts in a face with lower capitals
    // or figures (the display face's figures, small capitals), or fitted
    // into a box by a smaller font, are held to the same ink height.
    float minimumCapHeight = 5.0f;
    double minimumContrast = 3.0;     // controls' texts, in either state
    // Every text, controls' or not; 0 means 4.5 under HIGH CONTRAST and no
    // check otherwise.
    double minimumTextContrast = 0.0;
    // A selectable button on against off: its faces or its texts.
    double minimumSelectionContrast = 1.5;
    // Also check where controls sit on the backdrops their painters report
    // (fenkui::markBackdrop) and that no text meets a stroked curve
    // (fenkui::strokeCurve) or another component's text.
    bool layoutChecks = false;
    // Findings left out (intendedFindings() unless a test sets its own).
    std::vector<Intended> intended = intendedFindings();
};

// Walks `top` (on the desktop or not; its own visibility is not asked) and
// returns what it found.
std::vector<Finding> auditWindow (juce::Component& top, const Options& options);

// One run of glyphs as painted (one paint call, font, colour and line): its
// text (blanks read from the gaps), its ink box in `top`'s coordinates, the
// font height it was asked at, its colour and the component that drew it.
struct PaintedRun
{
    juce::String text;
    juce::Rectangle<float> ink;
    float fontHeight = 0.0f;
    juce::Colour colour;
    const juce::Component* component = nullptr;
};

// Every run `top` and its visible children paint, in painting order.
std::vector<PaintedRun> paintedRuns (juce::Component& top);

// A text drawn through fenkui's text helper, as the painter gave it: its
// box in `top`'s coordinates, the font height in the user space it was drawn
// in, its colour and the face already painted under the box's centre.
struct PaintedText
{
    juce::String text;
    juce::Rectangle<float> box;
    float fontHeight = 0.0f;
    juce::Colour colour, backdrop;
    const juce::Component* component = nullptr;
};

std::vector<PaintedText> paintedTexts (juce::Component& top);

// The backdrops `top` and its children report, in `top`'s coordinates.
std::vector<juce::Rectangle<float>> paintedBackdrops (juce::Component& top);

// "window | check | count", one line per window and check.
juce::String countTable (const std::vector<Finding>& findings);

// One finding per line; "no findings" when empty.
juce::String describe (const std::vector<Finding>& findings);

// The name a finding uses for one component: its name, else its component
// ID, else its text (buttons, labels) in quotes, else its class.
juce::String nameOf (const juce::Component& c);

// WCAG contrast ratio of two opaque colours (1 .. 21).
double contrastRatio (juce::Colour a, juce::Colour b);

// With FENK_UI_SHOTS naming a folder, saves a snapshot of `window` there as
// <name>.png, drawn at `scale`, for a person to look at; otherwise nothing.
void saveShot (juce::Component& window, const juce::String& name, float scale = 1.0f);
} // namespace fenkuiaudit
