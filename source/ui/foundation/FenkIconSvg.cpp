#include "ui/foundation/FenkIconSvg.h"

#include <cmath>

namespace
{
const char* const white = "#ffffff";

juce::String svgDocument (const juce::String& viewBox, const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox + "\">" + body + "</svg>";
}

juce::String pathElement (const juce::String& fill, const juce::String& d, bool evenOdd = false)
{
    return "<path fill=\"" + fill + "\"" + (evenOdd ? " fill-rule=\"evenodd\"" : "") + " d=\"" + d + "\"/>";
}

juce::String squareIcon (const juce::String& body)
{
    return svgDocument ("0 0 1298.19 1298.19", body);
}

juce::String num (double v)
{
    return juce::String (v, 2);
}

// A closed polygon through the points (x0 y0 x1 y1 ...).
juce::String polygon (std::initializer_list<double> xy)
{
    juce::String d;
    int i = 0;
    for (auto it = xy.begin(); it != xy.end(); it += 2, ++i)
        d << (i == 0 ? "M" : "L") << num (*it) << " " << num (*(it + 1));
    return d + "Z";
}

juce::String rect (double x, double y, double w, double h)
{
    return polygon ({ x, y, x + w, y, x + w, y + h, x, y + h });
}
} // namespace

const juce::String& fenkUndoIconSvg()
{
    // A three-quarter ring from the bottom over the right and the top to the
    // left, ending in an arrowhead that points down.
    static const juce::String svg = squareIcon (pathElement (white,
                                                             "M681.56 1205.61A556.5 556.5 0 1 0 125.06 649.11"
                                                             "L12.72 639.91L217.55 931.41L436.19 639.91L310.06 649.11"
                                                             "A371.5 371.5 0 1 1 681.56 1020.61Z",
                                                             true));
    return svg;
}

const juce::String& fenkGearIconSvg()
{
    static const juce::String svg = [] {
        // Eight teeth around a ring, with a round hole.
        const double cx = 649.09, cy = 649.09, outer = 649.0, root = 520.0, hole = 396.31;
        juce::String d;
        for (int tooth = 0; tooth < 8; ++tooth)
        {
            const double centre = juce::MathConstants<double>::twoPi * tooth / 8.0;
            const double angles[] = { centre - 0.30, centre - 0.20, centre + 0.20, centre + 0.30 };
            const double radii[] = { root, outer, outer, root };
            for (int k = 0; k < 4; ++k)
            {
                d << (tooth == 0 && k == 0 ? "M" : "L") << juce::String (cx + std::sin (angles[k]) * radii[k], 2) << " "
                  << juce::String (cy - std::cos (angles[k]) * radii[k], 2);
            }
        }
        d << "Z M" << juce::String (cx + hole, 2) << " " << juce::String (cy, 2) << "A" << juce::String (hole, 2) << " "
          << juce::String (hole, 2) << " 0 1 0 " << juce::String (cx - hole, 2) << " " << juce::String (cy, 2) << "A"
          << juce::String (hole, 2) << " " << juce::String (hole, 2) << " 0 1 0 " << juce::String (cx + hole, 2) << " "
          << juce::String (cy, 2) << "Z";
        return squareIcon (pathElement (white, d, true));
    }();
    return svg;
}


const juce::String& fenkLockIconSvg (bool open)
{
    // A rounded body with a keyhole, and a shackle of two legs over a half
    // ring; the open lock lifts the shackle so that its left leg leaves the body.
    static const juce::String body = pathElement (white,
                                                  "M329 560H969A80 80 0 0 1 1049 640V1120A80 80 0 0 1 969 1200H329"
                                                  "A80 80 0 0 1 249 1120V640A80 80 0 0 1 329 560Z"
                                                  "M599 894.83A90 90 0 1 1 699 894.83L719 1040H579Z",
                                                  true);
    static const juce::String closed = squareIcon (
        pathElement (white, "M939 560V450A290 290 0 0 0 359 450V560H479V450A170 170 0 0 1 819 450V560Z") + body);
    static const juce::String opened = squareIcon (
        pathElement (white, "M939 560V250A290 290 0 0 0 359 250V380H479V250A170 170 0 0 1 819 250V560Z") + body);
    return open ? opened : closed;
}

const juce::String& fenkPopOutIconSvg()
{
    static const juce::String svg = [] {
        const juce::String ink ("#231f20");
        // The frame: 10 units wide, its top edge stopping at x 100 and its
        // right edge at y 110.
        const auto frame = polygon ({ 100, 37, 30, 37, 30, 173, 166, 173, 166, 110, 156, 110, 156, 163, 40, 163, 40,
                                      47, 100, 47 });
        // The arrow from the frame's centre to the tip at (176, 26): a shaft
        // 10 wide and a head 36 wide and 40 long.
        const double fromX = 98.0, fromY = 105.0, tipX = 176.0, tipY = 26.0;
        const double len = std::hypot (tipX - fromX, tipY - fromY);
        const double ux = (tipX - fromX) / len, uy = (tipY - fromY) / len; // along the arrow
        const double nx = -uy, ny = ux;                                   // across it
        const double headLength = 40.0, headHalf = 18.0, shaftHalf = 5.0;
        const double baseX = tipX - ux * headLength, baseY = tipY - uy * headLength;
        const auto arrow = polygon ({ fromX + nx * shaftHalf, fromY + ny * shaftHalf,
                                      baseX + nx * shaftHalf, baseY + ny * shaftHalf,
                                      baseX + nx * headHalf, baseY + ny * headHalf,
                                      tipX, tipY,
                                      baseX - nx * headHalf, baseY - ny * headHalf,
                                      baseX - nx * shaftHalf, baseY - ny * shaftHalf,
                                      fromX - nx * shaftHalf, fromY - ny * shaftHalf });
        return svgDocument ("0 0 200 200", pathElement (ink, frame) + pathElement (ink, arrow));
    }();
    return svg;
}

const juce::String& fenkMakerLogoSvg()
{
    // A broad T under a bar, with a wing on either side of its stem.
    static const juce::String svg = svgDocument (
        "0 0 871.56 449.23",
        pathElement (white, rect (60, 60, 751.56, 90) + rect (390.78, 150, 90, 239.23)
                                + polygon ({ 60, 190, 330, 190, 300, 250, 90, 250 })
                                + polygon ({ 811.56, 190, 541.56, 190, 571.56, 250, 781.56, 250 })));
    return svg;
}

const juce::String& fenkTitleSvg()
{
    static const juce::String svg = [] {
        // Block capitals F E N K, 46 high with 9 wide strokes, over a green bar.
        const double top = 6.0, h = 46.0, s = 9.0, w = 44.0, mid = top + (h - s) / 2.0;
        double x = 20.0;
        juce::String d;
        d << rect (x, top, s, h) << rect (x, top, w, s) << rect (x, mid, w - 8.0, s); // F
        x += w + 18.0;
        d << rect (x, top, s, h) << rect (x, top, w, s) << rect (x, mid, w - 8.0, s) << rect (x, top + h - s, w, s); // E
        x += w + 18.0;
        d << rect (x, top, s, h) << rect (x + w - s, top, s, h)
          << polygon ({ x, top, x + s + 3.0, top, x + w, top + h, x + w - s - 3.0, top + h }); // N
        x += w + 18.0;
        d << rect (x, top, s, h)
          << polygon ({ x + s, mid, x + w - 12.0, top, x + w, top, x + s + 6.0, mid + s }) // K, upper arm
          << polygon ({ x + s + 6.0, mid, x + w, top + h, x + w - 12.0, top + h, x + s, mid + s }); // lower arm
        const auto bar = rect (20.0, 58.0, x + w - 20.0, 5.0);
        return svgDocument ("0 0 280.05 68.07", pathElement (white, d) + pathElement ("#53ff40", bar));
    }();
    return svg;
}
