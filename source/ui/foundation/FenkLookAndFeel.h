#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/foundation/FenkEmbeddedFonts.h"

#include <vector>

// The program's look: palette colours, fonts and the drawing of every JUCE
// control, in three styles: CARAPACE over the animated field (an active skin
// host among the component's ancestors), DEFAULT with bitmap art, and plain.
// Message thread only.
class FenkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    FenkLookAndFeel();
    ~FenkLookAndFeel() override;

    // Writes the colour scheme from the palette as it is now (after a HIGH
    // CONTRAST switch the owner calls this again).
    void applyColourScheme();
    // The accent entries of the scheme take accentB instead of accentA.
    void enableSecondaryAccent();

    // The program's base font: height 10, extra kerning 0.08.
    static juce::Font getBaseFont();
    // The readout font; the base face (height limited to 0.1..10000) when no
    // display typeface could be made.
    juce::Font getDisplayFont (float height) const;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Fonts
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    // A button's "glyphFontHeight" property gives the bold base font of that
    // height, its "fkFontHeight" the plain one; otherwise the base font.
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    int getAlertWindowButtonHeight() override;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider&) override;

    // Text editors, file browser, alerts
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;

    // Menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Combo boxes and labels
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // Tooltips and table headers
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    // Knob art, filled by the owner: the well behind the pointer and the
    // pointer frames (frame 0 at the minimum).
    juce::Image knobWellImage;
    std::vector<juce::Image> knobFrames;
    bool secondaryAccent = false;
    juce::Typeface::Ptr displayTypeface;

private:
    juce::Colour accent() const;

    // Makes JUCE resolve the program's font names to the embedded faces for
    // as long as any FenkLookAndFeel lives.
    juce::SharedResourcePointer<FenkFontResolver> fontResolver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkLookAndFeel)
};

// The family of the base font: the embedded DejaVu Sans, which stands in for
// Verdana (not installed on Linux; naming a missing family would draw no
// glyphs). JUCE's default sans-serif when the embedded face is unusable.
const juce::String& fenkBaseTypefaceName();

// The base face at that height and style, carrying its embedded typeface
// (bold: DejaVu Sans Bold), without extra kerning.
juce::Font fenkVerdanaFont (float height, int styleFlags);
// The base font of c's look-and-feel at that height when it is a
// FenkLookAndFeel, else the plain base face.
juce::Font fenkUiFontFor (const juce::Component* c, float height);
// The display font of c's look-and-feel, else the plain base face.
juce::Font fenkDisplayFontFor (const juce::Component* c, float height);
juce::Font fenkAlertButtonFont();

// The look-and-feel c draws with: its own, the nearest ancestor's, else JUCE's default.
juce::LookAndFeel& fenkLookAndFeelOf (const juce::Component* c);

// The frame shown for a knob position: (count - 1) * pos rounded to nearest
// (halves to even), clamped to the frames; -1 without frames.
int fenkKnobFrameIndex (int frameCount, float sliderPos) noexcept;

// The value arc of a rotary knob as start and end angles, or false when no arc
// is drawn.
bool fenkValueArcAngles (float sliderPos, float startAngle, float endAngle, bool centreArc, float& arcFrom,
                         float& arcTo) noexcept;

// The box of a toggle button's tick: side and top for a button h high.
struct FenkToggleBox
{
    float side, top;
};
FenkToggleBox fenkToggleBoxFor (int height) noexcept;

// A text button or label with this property true draws its text fitted
// (smaller, never squeezed, down to the smallest fitted size, then cut).
constexpr const char* fenkFitTextProperty = "fkFitText";

// A combo box's small arrow (only with its property fkArrow).
void fenkShowComboArrow (juce::ComboBox& box);
void fenkDrawComboArrow (juce::Graphics& g, int width, int height, juce::ComboBox& box);
juce::Path fenkComboArrowPath (int width, int height);
// A caption drawn small in the top of a combo box, above its value, for a box
// that has no room for a caption label beside or above it (empty: none).
void fenkSetComboCaption (juce::ComboBox& box, const juce::String& caption);
juce::String fenkComboCaption (const juce::ComboBox& box);
// The caption's height and its strip at the top of a box of that width.
constexpr float fenkComboCaptionHeight = 8.0f;
juce::Rectangle<int> fenkComboCaptionArea (const juce::ComboBox& box);

juce::TextLayout fenkLayoutTooltipText (const juce::String& text, juce::Colour colour);
