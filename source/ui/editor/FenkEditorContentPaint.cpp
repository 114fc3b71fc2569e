// FenkEditorContent: everything of the content that is not a child. Section
// bodies in the two looks (DEFAULT: bitmap art per section; CARAPACE: the
// animated field with vector grooves), the wavetable display and its glass,
// the headers, and over the children the zebra shading, the warnings, the REZN8R
// page dot, the drop markers and the scroll bar. Message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
namespace sections = fenkeditorsections;

// Stand-in body of a section whose art is not loaded.
const juce::Colour placeholderFill (0xFF191919);
const juce::Colour placeholderLine (0xFF2A2A2A);

// A groove: a shade strip with a highlight line along its bottom (horizontal)
// or right (vertical) edge.
void paintGroove (juce::Graphics& g, juce::Rectangle<int> r, bool horizontal)
{
    // The cast picks the overload of withAlpha that takes 0 to 255; the other one takes a float
    // from 0 to 1.
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x7E));
    g.fillRect (r);
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x18));
    // The highlight lies one pixel outside r, because getBottom() and getRight() are exclusive. A
    // horizontal groove at y 10 with height 1 has its shade on row 10 and its light on row 11, so
    // a caller must leave that pixel free.
    if (horizontal)
        g.fillRect (r.getX(), r.getBottom(), r.getWidth(), 1);
    else
        g.fillRect (r.getRight(), r.getY(), 1, r.getHeight());
}

} // namespace

//==============================================================================
// Drawing steps

juce::Rectangle<int> FenkEditorContent::sectionBodyRect (int section) const
{
    // The empty rectangle is the sign for "do not draw": callers test it with isEmpty() or through
    // the shows lambda.
    if (section < 0 || section >= sections::count || sectionView.sectionCollapsed[(size_t) section])
        return {};
    const auto& header = laidOut.sectionHeaderRects[(size_t) section];
    // For EFFECTS and POST the expanded height does not count the strip at the top of the body, so
    // it is added here; without it the body would end short by the height of that strip.
    int height = sectionExpandedHeight (section);
    if (section == sections::effects)
        height += sections::fxRackStripHeight;
    else if (section == sections::post)
        height += sections::postHeaderStripHeight;
    return { 0, header.getBottom(), getWidth(), height };
}

void FenkEditorContent::drawStretchedArt (juce::Graphics& g, int index, int y, int height)
{
    const juce::Rectangle<int> target { 0, y, getWidth(), height };
    // The clip test stands before the access to panelImages, so art outside the repainted area is
    // not taken.
    if (height < 1 || ! g.clipRegionIntersects (target))
        return;
    const auto& art = panelImages[(size_t) index];
    if (! art.isValid())
        return;
    g.drawImage (art, target.toFloat(), juce::RectanglePlacement::stretchToFit);
}

// Shows the upper part of an art at its normal scale instead of squeezing the whole art into a
// shorter body. designHeight is the height at which the full art would be drawn.
void FenkEditorContent::drawArtTopSlice (juce::Graphics& g, int index, int y, int height, int designHeight)
{
    const auto& art = panelImages[(size_t) index];
    if (! art.isValid() || height < 1 || designHeight < 1)
        return;
    // With art 816 rows high, a designHeight of 204 and a height of 102, the source is the top 408
    // rows. The limits keep at least one row and never read past the art; a height above
    // designHeight stretches the whole art.
    const int rows = juce::jlimit (1, art.getHeight(), juce::roundToInt ((double) art.getHeight() / designHeight * height));
    g.drawImage (art, 0, y, getWidth(), height, 0, 0, art.getWidth(), rows);
}

// Builds a strip in three layers, each covering the one before: ground, side edges, then one panel
// per tile. artPanels counts the panels in the art, not the tiles: the tiles may differ in number
// and size, since each one gets a stretched copy of the art's first panel.
void FenkEditorContent::drawArtTiles (juce::Graphics& g, int index, int artPanels, juce::Rectangle<int> area,
                                      const std::vector<juce::Rectangle<int>>& tiles)
{
    const auto& art = panelImages[(size_t) index];
    const int W = getWidth();
    if (! art.isValid() || area.isEmpty() || W < 1 || artPanels < 1 || ! g.clipRegionIntersects (area.withX (0).withWidth (W)))
        return;
    // The art's geometry (pixels of the file, drawn at four times the design
    // size; the held image may be smaller by k): panels 40 from the top and
    // bottom, 48 from the sides, 32 apart; 8 more around a panel carry its
    // shading. An art of one panel has no gap between panels: its ground is
    // taken from the side margin, inside the bevelled edge.
    const int aw = art.getWidth(), ah = art.getHeight();
    // k is the held width over the full file width. A design width of 700 means a file 2800 wide;
    // if the held image is 1400 wide, k is 0.5 and px (48) gives 24. The lower bound of 1.0
    // prevents a division by zero.
    const double k = aw / juce::jmax (1.0, 4.0 * (double) fenkArtDesignWidth (art));
    auto px = [k] (int filePixels) { return juce::roundToInt (filePixels * k); };
    // What remains after both side margins and the gaps, shared out evenly. At k = 1 with 2800
    // pixels and three panels: (2800 - 96 - 64) / 3 = 880.
    const int pw = (aw - px (96) - px (32) * (artPanels - 1)) / artPanels;
    // The two scales are independent: the art is fitted to the content's width and to the strip's
    // height separately.
    const double sx = (double) W / aw, sy = (double) area.getHeight() / ah;
    auto draw = [&] (juce::Rectangle<float> target, juce::Rectangle<int> source) {
        // Position and size are rounded separately, and the size is at least one pixel, so a thin
        // edge does not vanish at a small scale.
        g.drawImage (art, juce::roundToInt (target.getX()), juce::roundToInt (target.getY()),
                     juce::jmax (1, juce::roundToInt (target.getWidth())), juce::jmax (1, juce::roundToInt (target.getHeight())),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
    };
    // Ground: a gap between the first two panels is the same all across.
    const int groundX = artPanels > 1 ? px (48 + 8) + pw : px (16);
    // The source is the middle 16 of the 32 pixels between two panels. Starting 8 past the panel's
    // edge keeps the shading of both neighbours out of the ground, which would otherwise be
    // smeared over the full width.
    draw ({ 0.0f, (float) area.getY(), (float) W, (float) area.getHeight() }, { groundX, 0, juce::jmax (1, px (16)), ah });
    // The bevelled side edges.
    const int side = juce::jmax (1, px (12));
    const float edge = (float) (side * sx);
    draw ({ 0.0f, (float) area.getY(), edge, (float) area.getHeight() }, { 0, 0, side, ah });
    draw ({ (float) W - edge, (float) area.getY(), edge, (float) area.getHeight() }, { aw - side, 0, side, ah });
    // The first panel together with the 8 pixels of shading around it. At k = 1 it starts at (40,
    // 32) and is pw + 16 wide and ah - 64 high.
    const auto panel = juce::Rectangle<int> (px (48 - 8), px (40 - 8), pw + px (16), ah - px (80) + px (16));
    for (const auto& t : tiles)
        if (! t.isEmpty())
        {
            // The target grows by the same 8 file pixels, scaled to the strip, so the panel's face
            // lands on the tile itself and its shading falls outside it.
            draw (t.toFloat().expanded ((float) (px (8) * sx), (float) (px (8) * sy)), panel);
            fenkui::markBackdrop (g, t.toFloat());
        }
}

// bottomY is the lower edge of the bevel, which grows upwards over what is already there: with
// bottomY 300 and a height of 16 it covers rows 284 to 299. It therefore has to be drawn after the
// section's art.
void FenkEditorContent::drawBevel (juce::Graphics& g, int index, int bottomY)
{
    const auto& art = panelImages[(size_t) index];
    if (! art.isValid())
        return;
    const int h = juce::roundToInt (fenkArtDesignHeight (art));
    if (h >= 1)
        g.drawImage (art, juce::Rectangle<int> (0, bottomY - h, getWidth(), h).toFloat(), juce::RectanglePlacement::stretchToFit);
}

void FenkEditorContent::drawEngineHalf (juce::Graphics& g, bool lit, int x, int width, int y)
{
    const auto& unlit = panelImages[imgEnginesUnlit];
    // If the unlit art is not loaded, the lit art serves for both states, so the half is still
    // drawn.
    const auto& art = (lit || ! unlit.isValid()) ? panelImages[imgEngines] : unlit;
    if (! art.isValid() || getWidth() <= 0)
        return;
    const double W = getWidth();
    // x and width are content pixels and become the same fractions of the art. With W 800 and art
    // 3200 wide, the right half (x 400, width 400) reads 1600 pixels from column 1600. W is a
    // double, so the division keeps its fraction.
    const int sx = juce::roundToInt (x / W * art.getWidth());
    const int sw = juce::roundToInt (width / W * art.getWidth());
    g.drawImage (art, x, y, width, 395, sx, 0, sw, art.getHeight());
}

bool FenkEditorContent::shownSlotIsXyPad() const
{
    // Asks about the slot on display, the same one that previewModSlot hands to the views, so the
    // art follows a previewed tab as well as the focused one.
    return processor.getModSlotSource (displayedModSlot()) == talven::sourceXyPad;
}

void FenkEditorContent::paintDefaultSections (juce::Graphics& g)
{
    // JUCE draws images with the opacity of the current fill, so a translucent colour left set
    // earlier would make the art translucent too.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const int W = getWidth();

    // A section outside the repainted area is skipped before its art is
    // taken: a panel below the window is not decoded for this paint.
    auto shows = [&g] (juce::Rectangle<int> body) {
        // The test reaches 24 pixels below the body, so a section is also painted when only the
        // strip right under it needs repainting.
        return ! body.isEmpty() && g.clipRegionIntersects (body.withHeight (body.getHeight() + 24));
    };

    // Where a section's art is not loaded, a plain panel stands in for it.
    auto placeholder = [&] (juce::Rectangle<int> body, int art) {
        // shows() is tested first, so panelImages is not touched for a body outside the repaint. A
        // negative art index skips the image test and draws the panel in any case.
        if (! shows (body) || (art >= 0 && panelImages[(size_t) art].isValid()))
            return;
        const auto frame = body.withX (16).withWidth (W - 32);
        g.setColour (placeholderFill);
        g.fillRect (frame);
        g.setColour (placeholderLine);
        g.drawRect (frame);
    };

    if (auto body = sectionBodyRect (sections::wavetable); shows (body))
    {
        placeholder (body, imgDisplay);
        drawStretchedArt (g, imgDisplay, body.getY(), 178);
    }
    if (auto body = sectionBodyRect (sections::engines); shows (body))
    {
        placeholder (body, imgEngines);
        const int y = body.getY();
        if (panelImages[imgEngines].isValid())
        {
            // Mode 0 lights only the left half, mode 2 only the right, and other values light
            // both. The right half is W - W / 2 wide so that an odd width leaves no gap: 801
            // splits into 400 and 401.
            const int mode = processor.currentEngineMode();
            drawEngineHalf (g, mode != 2, 0, W / 2, y);
            drawEngineHalf (g, mode != 0, W / 2, W - W / 2, y);
        }
        paintEngineCaptions (g, y);
    }
    if (auto body = sectionBodyRect (sections::controls); shows (body))
    {
        placeholder (body, imgControls);
        // One row of controls is 102 high and the art holds two. With the second row hidden, the
        // slice shows the first at unchanged scale and the bevel moves up to close it.
        const int height = sectionView.hbRowShown ? 204 : 102;
        drawArtTopSlice (g, imgControls, body.getY(), height, 204);
        drawBevel (g, imgCtrlBevel, body.getY() + height);
    }
    if (auto body = sectionBodyRect (sections::fm); shows (body))
    {
        placeholder (body, imgControls);
        // FM has no art of its own here and uses the first row of the CONTROLS art.
        drawArtTopSlice (g, imgControls, body.getY(), 102, 204);
        drawBevel (g, imgCtrlBevel, body.getY() + 102);
    }
    if (auto body = sectionBodyRect (sections::play); shows (body))
    {
        placeholder (body, imgPlay);
        drawArtTiles (g, imgPlay, 3, { 0, body.getY(), W, 219 }, playTiles());
        if (! panelImages[imgPlay].isValid())
            drawBevel (g, imgCtrlBevel, body.getY() + 219);
    }
    if (auto body = sectionBodyRect (sections::ampEnv); shows (body))
    {
        placeholder (body, imgAmp);
        drawStretchedArt (g, imgAmp, body.getY(), 113);
    }
    if (auto body = sectionBodyRect (sections::filter); shows (body))
    {
        placeholder (body, imgFilter);
        const int y = body.getY();
        // Each hidden row takes away 99, so H is 300, 201 or 102.
        const int H = 300 - (sectionView.resonatorRowShown ? 0 : 99) - (sectionView.bodyRowShown ? 0 : 99);
        const auto& art = panelImages[imgFilter];
        // The art is 201 high by design, so one or two rows can be cut from its top; only H = 300
        // needs part of it repeated.
        if (H <= 201)
            drawArtTopSlice (g, imgFilter, y, H, 201);
        else if (art.isValid())
        {
            // The top row, then the rest of the art once per extra row.
            const int top = juce::jmin (art.getHeight(), juce::roundToInt (art.getHeight() / 201.0 * 102));
            g.drawImage (art, 0, y, W, 102, 0, 0, art.getWidth(), top);
            // At H = 300 this runs (300 - 102) / 99 = 2 times, drawing the same lower part of the
            // art at y + 102 and y + 201.
            for (int i = 0; i < (H - 102) / 99; ++i)
                g.drawImage (art, 0, y + 102 + 99 * i, W, 99, 0, top, art.getWidth(), juce::jmax (1, art.getHeight() - top));
        }
        if (H == 102)
            drawBevel (g, imgCtrlBevel, y + 102);
    }
    if (auto body = sectionBodyRect (sections::modulation); shows (body))
    {
        const bool xy = shownSlotIsXyPad();
        const int art = xy && panelImages[imgModulationXy].isValid() ? (int) imgModulationXy : (int) imgModulation;
        placeholder (body, art);
        const int D = modDrawerHeight();
        drawArtTiles (g, art, xy ? 2 : 3, { 0, body.getY(), W, D }, modDrawerTiles());
        const bool tall = D > 191 && ! xy;
        const int bevel = (tall || xy || ! panelImages[imgCtrlBevel].isValid()) ? (int) imgModBevel : (int) imgCtrlBevel;
        // A drawer taller than 191 ends in imgModBevel, a lower one in imgCtrlBevel, with
        // imgModBevel in its place if that is not loaded. The XY pad view gets no bevel.
        if (! xy && panelImages[(size_t) bevel].isValid())
            drawBevel (g, bevel, body.getY() + D);
    }
    // These two need no shows() test around them, since placeholder makes it itself. They come
    // before the tiles below, which are drawn on top.
    placeholder (sectionBodyRect (sections::effects), imgFxBar);
    placeholder (sectionBodyRect (sections::post), imgFxBar);
    if (const auto area = laidOut.fxModulesArea; ! area.isEmpty())
    {
        drawArtTiles (g, imgFxDetail, 1, { 0, area.getY(), W, area.getHeight() }, fxDetailTiles());
        // Called here and not in drawArtTiles, so the whole area is marked even when the art is
        // missing and nothing was drawn.
        fenkui::markBackdrop (g, area.toFloat());
    }
    if (const auto area = laidOut.postBodyArea; ! area.isEmpty())
        drawArtTiles (g, imgFxDetail, 1, { 0, area.getY(), W, area.getHeight() }, postBodyTiles());
    if (! laidOut.fxRackArea.isEmpty())
    {
        drawArtTiles (g, imgFxBar, 7, { 0, laidOut.fxRackArea.getY(), W, laidOut.fxRackArea.getHeight() }, fxRackTiles());
        fenkui::markBackdrop (g, laidOut.fxRackArea.toFloat());   // the band its columns stay inside
    }
    if (! laidOut.postHeaderArea.isEmpty())
        drawArtTiles (g, imgFxBar, 7, { 0, laidOut.postHeaderArea.getY(), W, laidOut.postHeaderArea.getHeight() }, postHeaderTiles());
    // At scrollY 0 the bevel takes the last 16 rows, and each scrolled pixel lifts it by one: with
    // a height of 900 and scrollY 40 it starts at 844.
    const juce::Rectangle<int> bottomBevel (0, getHeight() - scrolling.scrollY - 16, W, 16);
    if (g.clipRegionIntersects (bottomBevel) && panelImages[imgBevel].isValid())
        g.drawImage (panelImages[imgBevel], bottomBevel.toFloat(), juce::RectanglePlacement::stretchToFit);
}

void FenkEditorContent::paintCarapaceSections (juce::Graphics& g, juce::Rectangle<int> clip)
{
    // The field over the whole content, moving with the scroll.
    paintBackdrop (g, *this, clip);
    paintSkinSpots (g, 0.0f, (float) -scrolling.scrollY, getLocalBounds(), 1.0f);

    // Only the rim is drawn here; paint() fills in the display and its glass afterwards.
    if (! sectionView.sectionCollapsed[sections::wavetable] && ! laidOut.wavetableDisplayArea.isEmpty())
        fenkDrawPlateRim (g, laidOut.wavetableDisplayArea.toFloat());
    if (auto body = sectionBodyRect (sections::engines); ! body.isEmpty())
    {
        paintEngineFrames (g, body.getY());
        paintEngineCaptions (g, body.getY());
    }
    if (auto body = sectionBodyRect (sections::ampEnv); ! body.isEmpty())
    {
        // The same two-tone line as a vertical paintGroove, so a change to the alphas there
        // belongs here too. It is 97 high: the 113 of the AMP art less 8 at the top and bottom.
        g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x7E));
        g.fillRect (503, body.getY() + 8, 1, 97);
        g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x18));
        g.fillRect (504, body.getY() + 8, 1, 97);
    }
    for (const auto& groove : modDrawerGrooves())
        paintGroove (g, groove, groove.getWidth() > 1);
    // The panels the default look takes from its art, as framed wells around
    // the same groups of controls: the modules and the rack's columns keep
    // their frames on the field.
    std::vector<juce::Rectangle<int>> wells;
    // The braced list compiles only while all five functions return the same type.
    for (auto&& tiles : { playTiles(), modDrawerTiles(), fxRackTiles(), postHeaderTiles(), postBodyTiles() })
        wells.insert (wells.end(), tiles.begin(), tiles.end());
    for (const auto& tile : fxDetailTiles())
        wells.push_back (tile);
    for (const auto& well : wells)
        if (g.clipRegionIntersects (well))
            fenkcarapace::drawTintedFrame (g, well.toFloat(), 4.0f, juce::Colour (0xFF08090C), false, panelAlpha());
}

//==============================================================================
// paint and paintOverChildren

void FenkEditorContent::paint (juce::Graphics& g)
{
    // The ground for both looks; in the default look it stays visible wherever no section body is
    // drawn, for instance below a collapsed header.
    g.fillAll (fenkpalette::deepPanel);
    const auto clip = g.getClipBounds();

    if (isSkinActive())
        paintCarapaceSections (g, clip);
    else
        paintDefaultSections (g);

    if (! sectionView.sectionCollapsed[sections::wavetable] && ! laidOut.wavetableDisplayArea.isEmpty())
    {
        // Under CARAPACE the backdrop repaints often; the waterfall only
        // when the repainted region reaches inside the display.
        if (! isSkinActive() || g.clipRegionIntersects (laidOut.wavetableDisplayArea.reduced (6)))
            paintWaterfall (g);
        // The glass goes over the waterfall. It is also drawn when the waterfall was skipped,
        // because a repaint of the outer 6 pixels still needs its edge.
        if (panelImages[imgGlass].isValid())
            g.drawImage (panelImages[imgGlass], laidOut.wavetableDisplayArea.toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
        clearWaterfallLabels();

    // Headers are painted for collapsed sections too, and after the bodies, so that no art covers
    // them.
    for (int index = 0; index < sections::count; ++index)
        paintSectionHeader (g, index, sectionTitle (index));

    paintFxRack (g);   // EFFECTS rack tiles
    paintPostHeader (g);   // POST stage tabs
    paintPlayStatus (g);
    paintModDrawerSeparators (g);   // under the drawer's controls
    prefetchArtAfterFirstPaint();
}

// JUCE calls this after the children have been painted, so these marks lie on top of the controls.
// The scroll bar comes last and covers the other marks.
void FenkEditorContent::paintOverChildren (juce::Graphics& g)
{
    paintZebraShading (g);   // zebra shading (FenkEditorContentZebra.cpp)
    paintPatternRouteRings (g);
    paintAirColorMarks (g);   // AIR COLOR marks beside the AIR captions

    // EFFECTS: the dot on the REZN8R page button while another page is modulated.
    if (const auto& page = fxModules[6].pageButton;
        ! sectionView.sectionCollapsed[(size_t) sections::effects] && fxView.shownFx == 6 && page.isVisible() && rezView.rezOtherPagesFlag != 0)
    {
        const auto b = page.getBounds();
        g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0xD9));
        // A dark disc of 10 pixels under a coloured one of 8, offset by 1, leaves a rim one pixel
        // wide. The dot straddles the button's top right corner.
        g.fillEllipse ((float) (b.getRight() - 9), (float) (b.getY() - 4), 10.0f, 10.0f);
        g.setColour (fenkTowardsWhite (fenkpalette::fxColours[6], 0.7407407f));
        g.fillEllipse ((float) (b.getRight() - 8), (float) (b.getY() - 3), 8.0f, 8.0f);
    }

    paintHoverMarks (g);
    paintScrollBar (g, scrolling.scrollBarAlpha);
}

//==============================================================================
// Hover marks

FenkEditorContent::HoverHook::HoverHook (juce::Component& watched, FenkEditorContent& content, HoverMark& mark)
    : component (watched), listener (content, mark.active, mark.mouse)
{
    // With false the listener gets the events of the watched component only, not those of its
    // children.
    component.addMouseListener (&listener, false);
}

// The component holds a plain pointer to the listener, so it must be removed before the hook's
// members go. The watched component has to outlive the hook.
FenkEditorContent::HoverHook::~HoverHook() { component.removeMouseListener (&listener); }

void FenkEditorContent::attachHoverMarks()
{
    // Destroying the old hooks removes their listeners first, so a second call does not register a
    // component twice.
    hoverHooks.clear();
    // Each hook lives on the heap because its listener is registered by address, which must not
    // change when the vector grows.
    hoverHooks.push_back (std::make_unique<HoverHook> (randomizeModButton, *this, randHover[0]));
    hoverHooks.push_back (std::make_unique<HoverHook> (randomizeFxButton, *this, randHover[1]));
    // Mark k belongs to module k, so polyHover must not have more entries than fxModules.
    for (size_t k = 0; k < polyHover.size(); ++k)
        hoverHooks.push_back (std::make_unique<HoverHook> (fxModules[k].polyButton, *this, polyHover[k]));
}

void FenkEditorContent::paintHoverMarks (juce::Graphics& g)
{
    const auto bang = FenkLookAndFeel::getBaseFont().withHeight (24.0f).boldened();
    g.setColour (fenkpalette::highlight);
    for (const auto& h : randHover)
        if (h.active)
        {
            g.setFont (bang);
            fenkui::drawText (g, "!", h.mouse.x - 21, h.mouse.y - 10, 30, 24, juce::Justification::centred, false);
        }
    for (size_t k = 0; k < polyHover.size(); ++k)
    {
        const auto& h = polyHover[k];
        // The warning shows only while the button is off, that is, before the click that would
        // turn it on.
        if (! h.active || fxModules[k].polyButton.getToggleState())
            continue;
        // The measured width places the caption right after the mark: with w = 8 it starts 12
        // pixels to the right of the mark's left edge.
        const int w = (int) bang.getStringWidthFloat ("!");
        g.setFont (bang);
        fenkui::drawText (g, "!", h.mouse.x - 21, h.mouse.y - 10, w + 2, 24, juce::Justification::centredLeft, false);
        g.setFont (FenkLookAndFeel::getBaseFont().withHeight (11.0f).boldened());
        fenkui::drawText (g, "HIGH CPU", h.mouse.x - 21 + w + 4, h.mouse.y - 4, 80, 13, juce::Justification::centredLeft, false);
    }
}

void FenkEditorContent::paintScrollBar (juce::Graphics& g, float alpha)
{
    // 0.004 is about one step of an 8-bit alpha, so a bar faded that far is skipped, as is one
    // with nothing to scroll.
    if (alpha <= 0.004f || scrolling.maxScrollY < 1)
        return;
    const auto thumb = scrollBarThumbArea();
    if (thumb.isEmpty())
        return;
    // Limited before the cast, because a uint8 wraps around: an alpha of 1.2 would give 306 and
    // come out as 50.
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f))));
    g.fillRoundedRectangle (thumb, 3.0f);
}

// The width comes from the caller and not from getWidth(), so the bar can be painted for a
// component of another width.
void FenkEditorContent::paintTopBar (juce::Graphics& g, int width)
{
    paintTopBarArt (g, width);
}
