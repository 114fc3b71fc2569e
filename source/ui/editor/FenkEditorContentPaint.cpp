// FenkEditorContent: painting of the section frames, headers, MOD marks and
// the scroll bar, and the top bar's background.

#include "ui/editor/FenkEditorContent.h"

#include "ui/foundation/FenkPalette.h"

namespace
{
namespace sections = fenkeditorsections;

const juce::Colour headerFill (0xFF262626);
const juce::Colour headerLine (0xFF343434);
const juce::Colour bodyFill (0xFF191919);
const juce::Colour bodyLine (0xFF2A2A2A);

// The backdrop image of a section (null where the section has none).
int panelImageOf (int section)
{
    switch (section)
    {
        case sections::wavetable:  return FenkEditorContent::imgDisplay;
        case sections::engines:    return FenkEditorContent::imgEngines;
        case sections::controls:   return FenkEditorContent::imgControls;
        case sections::ampEnv:     return FenkEditorContent::imgAmp;
        case sections::filter:     return FenkEditorContent::imgFilter;
        case sections::modulation: return FenkEditorContent::imgModulation;
        case sections::effects:    return FenkEditorContent::imgFxDetail;
        case sections::play:       return FenkEditorContent::imgPlay;
        default:                   return -1;
    }
}

// How visible the scroll bar is: full for 0.8 s after a scroll, then a fade
// over 0.8 s.
float scrollBarAlpha (juce::uint32 lastActivity)
{
    if (lastActivity == 0)
        return 0.0f;
    const auto age = juce::Time::getMillisecondCounter() - lastActivity;
    if (age < 800u)
        return 1.0f;
    if (age >= 1600u)
        return 0.0f;
    return 1.0f - (float) (age - 800u) / 800.0f;
}
} // namespace

void FenkEditorContent::paint (juce::Graphics& g)
{
    g.fillAll (fenkpalette::background);

    const auto clip = g.getClipBounds();
    // Under CARAPACE the field replaces the section art and shows through
    // the thinned panel fills.
    paintBackdrop (g, *this, clip);
    const bool skinActive = isSkinActive();
    const auto titleFont = FenkLookAndFeel::getBaseFont().withHeight (12.0f).boldened();
    for (int index = 0; index < sections::count; ++index)
    {
        const auto header = sectionHeaderRects[(size_t) index];
        if (header.isEmpty())
            continue;
        const bool open = ! sectionCollapsed[(size_t) index];
        int bodyHeight = open ? sectionExpandedHeight (index) : 0;
        if (open && index == sections::effects)
            bodyHeight += sections::fxRackStripHeight;
        else if (open && index == sections::post)
            bodyHeight += sections::postHeaderStripHeight;
        const auto whole = header.withHeight (header.getHeight() + bodyHeight);
        if (! whole.intersects (clip))
            continue;

        if (open)
        {
            const juce::Rectangle<int> body { header.getX(), header.getBottom(), header.getWidth(), bodyHeight };
            const int image = skinActive ? -1 : panelImageOf (index);
            if (image >= 0 && panelImages[(size_t) image].isValid())
                g.drawImage (panelImages[(size_t) image], body.toFloat(), juce::RectanglePlacement::stretchToFit);
            else
            {
                g.setColour (withPanelAlpha (bodyFill));
                g.fillRect (body);
                g.setColour (bodyLine);
                g.drawRect (body);
            }
        }

        g.setColour (withPanelAlpha (headerFill));
        g.fillRect (header);
        g.setColour (headerLine);
        g.drawRect (header);

        // The open/closed arrow, then the title.
        const float ax = (float) header.getX() + 8.0f, ay = (float) header.getCentreY();
        juce::Path arrow;
        if (open)
            arrow.addTriangle (ax, ay - 2.5f, ax + 7.0f, ay - 2.5f, ax + 3.5f, ay + 2.5f);
        else
            arrow.addTriangle (ax + 1.0f, ay - 3.5f, ax + 1.0f, ay + 3.5f, ax + 6.0f, ay);
        g.setColour (fenkpalette::dimText);
        g.fillPath (arrow);

        g.setColour (open ? fenkpalette::text : fenkpalette::dimText);
        g.setFont (titleFont);
        g.drawText (sectionTitle (index), header.withTrimmedLeft (22), juce::Justification::centredLeft, false);
        if (index == sections::ampEnv)
            g.drawText ("UNISON", unisonTitleX, header.getY(), 120, header.getHeight(), juce::Justification::centredLeft,
                        false);

        paintModMarks (g, index);
        if (index == sections::play)
        {
            paintPlayOnDot (g);   // PLAY section
            paintPlaySlotStrip (g);
        }
    }
    paintFxRack (g);   // EFFECTS rack tiles
    paintPostHeader (g);   // POST stage tabs
    paintPlayStatus (g);
    paintModDrawerSeparators (g);   // under the drawer's controls
}

void FenkEditorContent::paintOverChildren (juce::Graphics& g)
{
    paintZebraShading (g);   // zebra shading (FenkEditorContentZebra.cpp)
    // EFFECTS: the dot on the REZN8R page button while another page is modulated.
    if (const auto& page = fxModules[6].pageButton;
        ! sectionCollapsed[(size_t) sections::effects] && shownFx == 6 && page.isVisible() && rezOtherPagesFlag != 0)
    {
        g.setColour (fenkpalette::fxColours[6]);
        g.fillEllipse ((float) page.getRight() - 7.0f, (float) page.getY() - 2.0f, 5.0f, 5.0f);
    }
    paintPatternRouteRings (g);
    paintAirColorMarks (g);   // AIR COLOR marks beside the AIR captions
    const auto thumb = scrollBarThumbArea();
    const float alpha = scrollBarAlpha (lastScrollActivityMs);
    if (thumb.isEmpty() || alpha <= 0.0f)
        return;
    g.setColour (fenkpalette::highlight.withAlpha (0.35f * alpha));
    g.fillRoundedRectangle (thumb, 3.0f);
}

void FenkEditorContent::paintTopBar (juce::Graphics& g, int width)
{
    const juce::Rectangle<int> bar { 0, 0, width, sections::topBarHeight };
    if (panelImages[imgTopBar].isValid())
        g.drawImage (panelImages[imgTopBar], bar.toFloat(), juce::RectanglePlacement::stretchToFit);
    else
    {
        g.setColour (fenkpalette::field);
        g.fillRect (bar);
        g.setColour (headerLine);
        g.fillRect (0, sections::topBarHeight - 1, width, 1);
    }
    g.setColour (fenkpalette::accentA);
    g.setFont (FenkLookAndFeel::getBaseFont().withHeight (20.0f).boldened());
    g.drawText ("FENK", 16, 0, 120, sections::topBarHeight, juce::Justification::centredLeft, false);
    paintBpmCaption (g, 1.0f);
}
