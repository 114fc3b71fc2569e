// The embedded resource set: its lookup by name and the contents the editor
// relies on (font data, icon drawings, images of the documented sizes and
// layouts).
#include <FenkBinaryData.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
// Result of one lookup. It only points at the embedded bytes and does not own them. size starts at
// -1, so a lookup that reports 0 for an unknown name can be told from one that never wrote the
// size.
struct Resource
{
    const char* data = nullptr;
    int size = -1;
};

// getNamedResource writes the byte count straight into r.size through its second argument, and
// returns the data pointer, which is null for a name it does not know.
Resource lookUp (const char* name)
{
    Resource r;
    r.data = FenkBinaryData::getNamedResource (name, r.size);
    return r;
}

// The resource name the generator gives a file name: spaces and dots become
// "_", then everything but ASCII letters, digits and "_" goes.
std::string resourceNameOf (const std::string& fileName)
{
    std::string name;
    for (char c : fileName)
    {
        // "Lock-Open.svg" becomes "LockOpen_svg": the hyphen has no branch here and is dropped,
        // the dot turns into "_". Names that differ only in dropped characters would therefore
        // collide. The spelled-out ranges keep the result independent of the locale.
        if (c == ' ' || c == '.')
            name += '_';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            name += c;
    }
    return name;
}

// Takes the file name, not the resource name, and converts it on the way. An unknown name and
// bytes that no image format accepts both end in an invalid image, so callers check isValid()
// before they use the size or the pixels.
juce::Image decode (const char* fileName)
{
    const auto r = lookUp (resourceNameOf (fileName).c_str());
    return r.data != nullptr ? juce::ImageFileFormat::loadFrom (r.data, (size_t) r.size) : juce::Image();
}

// Sizes in pixels of the full-size images. The ".half.png" and ".quarter.png" copies have no rows
// here. The decoding test walks only this table, so a new image needs a row as well as new totals
// in the counting test.
const struct
{
    const char* file;
    int width, height;
} pngs[] = {
    { "FenkBpm.png", 77, 39 },
    { "FenkTap.png", 67, 68 },
    { "Fenk_00_TOPBAR.png", 3600, 208 },
    { "Fenk_01_DISPLAY.png", 3600, 712 },
    { "Fenk_02_ENGINESLOT.png", 791, 17 },
    { "Fenk_02_ENGINES_2.png", 3600, 1580 },
    { "Fenk_02_ENGINES_UNLIT_2.png", 3600, 1580 },
    { "Fenk_03_CONTROLS.png", 3600, 816 },
    { "Fenk_04_AMP.png", 3600, 450 },
    { "Fenk_05_FILTER.png", 3600, 780 },
    { "Fenk_06_MODULATION.png", 3600, 1384 },
    { "Fenk_06_MODULATION_XY.png", 3600, 1384 },
    { "Fenk_07_FXBAR.png", 3600, 472 },
    { "Fenk_08_FXDETAIL.png", 3600, 472 },
    { "Fenk_09_GLASS.png", 3472, 680 },
    { "Fenk_10_BEVEL.png", 3600, 64 },
    { "Fenk_11_MODBEVEL.png", 3600, 90 },
    { "Fenk_12_CTRLBEVEL.png", 3600, 32 },
    { "Fenk_13_PLAY-2.png", 3600, 877 },
    { "Fenk_DOTWELL.png", 32, 32 },
    { "Fenk_HEADER.png", 3600, 88 },
    { "Fenk_KNOB_STRIP.png", 312, 19032 },
    { "Fenk_KNOB_WELL.png", 312, 312 },
    { "Fenk_SLIDERKNOB.png", 44, 76 },
    { "Fenk_SLIDERKNOB_V.png", 72, 43 },
    { "Fenk_VALUEWINDOW.png", 208, 64 },
    { "Fenk_WIN_BUTTON.png", 176, 96 },
    { "Fenk_WIN_DIR.png", 352, 88 },
    { "Fenk_WIN_ENGKEY.png", 160, 56 },
    { "Fenk_WIN_FILTCOMBO.png", 264, 88 },
    { "Fenk_WIN_FILTDISP.png", 584, 373 },
    { "Fenk_WIN_FXCOMBO.png", 400, 88 },
    { "Fenk_WIN_FXTOGGLE.png", 240, 88 },
    { "Fenk_WIN_FXTYPE.png", 304, 88 },
    { "Fenk_WIN_MODCOMBO.png", 336, 88 },
    { "Fenk_WIN_MODDISP.png", 658, 420 },
    { "Fenk_WIN_MODMETER.png", 90, 420 },
    { "Fenk_WIN_MODSAVEDEL.png", 145, 66 },
    { "Fenk_WIN_POLARITY.png", 160, 88 },
    { "Fenk_WIN_PRESET.png", 520, 96 },
    { "Fenk_WIN_RANDOMIZE.png", 400, 88 },
    { "Fenk_WIN_SEED.png", 368, 88 },
    { "Fenk_WIN_SHOWALL.png", 340, 66 },
    { "Fenk_WIN_SQUARE.png", 96, 96 },
    { "Fenk_WIN_STEPS.png", 256, 96 },
    { "Fenk_WIN_STEPSEQ.png", 334, 178 },
    { "Fenk_WIN_WIDE.png", 440, 88 },
    { "Fenk_WIN_XY.png", 584, 584 },
};

// The view box is compared as text with the attribute in the file, so a different spelling of the
// same numbers fails too. fill is given as alpha, red, green, blue.
const struct
{
    const char* file;
    const char* viewBox;
    juce::uint32 fill; // a colour every drawing of the file uses
} svgs[] = {
    { "talven_logo.svg", "0 0 871.56 449.23", 0xFFFFFFFF }, { "Undo.svg", "0 0 1298.19 1298.19", 0xFFFFFFFF },
    { "SettingsGear.svg", "0 0 1298.19 1298.19", 0xFFFFFFFF }, { "Lock.svg", "0 0 1298.19 1298.19", 0xFFFFFFFF },
    { "Lock-Open.svg", "0 0 1298.19 1298.19", 0xFFFFFFFF },  { "PopOut.svg", "0 0 200 200", 0xFF231F20 },
    { "FenkTitle.svg", "0 0 280.05 68.07", 0xFF53FF40 },
};

bool usesColour (const juce::Drawable& d, juce::Colour c)
{
    // replaceColour reports whether the colour occurs; put it back afterwards.
    auto copy = d.createCopy();
    // The recolouring touches only the copy, which is dropped on return, so the caller's drawable
    // keeps its colours. The match is exact: a nearly equal shade does not count.
    return copy->replaceColour (c, juce::Colours::transparentBlack);
}
} // namespace

// The totals have to add up: 3 fonts + 7 drawings + 48 images + 92 reduced copies = 150. A
// resource of another type would break the first check without showing in any of the four
// counters.
TEST (FenkEmbeddedResources, TheSetHoldsThreeFontsSevenDrawingsAndFortyEightImagesWithTheirCopies)
{
    ASSERT_EQ (FenkBinaryData::namedResourceListSize, 150);
    int fonts = 0, drawings = 0, images = 0, copies = 0;
    juce::StringArray names;
    for (int i = 0; i < FenkBinaryData::namedResourceListSize; ++i)
    {
        const juce::String file (FenkBinaryData::originalFilenames[i]);
        names.add (file);
        // The two generated arrays run in parallel, so index i means the same resource in both.
        // This also proves resourceNameOf against the generator's real output, which decode and
        // the drawing test depend on.
        EXPECT_EQ (juce::String (FenkBinaryData::namedResourceList[i]), juce::String (resourceNameOf (file.toStdString())));
        fonts += file.endsWith (".ttf") ? 1 : 0;
        drawings += file.endsWith (".svg") ? 1 : 0;
        // A reduced copy ends in ".png" as well, so it has to be recognised first and kept out of
        // the image count.
        const bool copy = file.endsWith (".half.png") || file.endsWith (".quarter.png");
        copies += copy ? 1 : 0;
        images += file.endsWith (".png") && ! copy ? 1 : 0;
    }
    EXPECT_EQ (fonts, 3);
    EXPECT_EQ (drawings, 7);
    EXPECT_EQ (images, 48);
    // Every image drawn at four times its size has both copies; the two
    // shown at their own size have none.
    EXPECT_EQ (copies, 2 * 46);
    for (const auto& name : names)
        if (name.endsWith (".png") && ! name.endsWith (".half.png") && ! name.endsWith (".quarter.png"))
        {
            const bool own = name == "FenkBpm.png" || name == "FenkTap.png";
            // Cuts off ".png", so that "Fenk_HEADER.png" leads to "Fenk_HEADER.half.png" and
            // "Fenk_HEADER.quarter.png".
            const auto stem = name.dropLastCharacters (4);
            // Comparing with ! own checks both directions: a copy must exist for an ordinary image
            // and must not exist for the two shown at their own size.
            EXPECT_EQ (names.contains (stem + ".half.png"), ! own) << name;
            EXPECT_EQ (names.contains (stem + ".quarter.png"), ! own) << name;
        }
}

TEST (FenkEmbeddedResources, LookupByNameFindsTheResourceOrNothing)
{
    const auto jost = lookUp ("Jost500Medium_ttf");
    ASSERT_NE (jost.data, nullptr);
    EXPECT_EQ (jost.size, 61652);
    // These four bytes open a TrueType file. memcmp is needed because the first byte is zero,
    // where a string comparison would already stop.
    EXPECT_EQ (std::memcmp (jost.data, "\x00\x01\x00\x00", 4), 0);

    for (const char* font : { "DejaVuSans_ttf", "DejaVuSansBold_ttf" })
    {
        const auto r = lookUp (font);
        ASSERT_NE (r.data, nullptr) << font;
        EXPECT_EQ (std::memcmp (r.data, "\x00\x01\x00\x00", 4), 0) << font;
    }

    EXPECT_NE (lookUp ("LockOpen_svg").data, nullptr);
    // The art loader's name for "Fenk_13_PLAY-2.png".
    EXPECT_EQ (resourceNameOf ("Fenk_13_PLAY-2.png"), "Fenk_13_PLAY2_png");
    const auto play = lookUp ("Fenk_13_PLAY2_png");
    ASSERT_NE (play.data, nullptr);
    EXPECT_STREQ (FenkBinaryData::getNamedResourceOriginalFilename ("Fenk_13_PLAY2_png"), "Fenk_13_PLAY-2.png");

    // Names that must not match: an original file name instead of a resource name, spellings that
    // differ only in case, and a resource that does not exist.
    for (const char* missing : { "Fenk_13_PLAY-2.png", "jost500medium_ttf", "JOST500MEDIUM_TTF", "Lockopen_svg",
                                 "NoSuchArt_png", "" })
    {
        const auto r = lookUp (missing);
        EXPECT_EQ (r.data, nullptr) << missing;
        // The lookup has to write 0 over the initial -1, even when it finds nothing.
        EXPECT_EQ (r.size, 0) << missing;
    }
    // A null name is a valid question too and gets the same answer as an unknown one.
    const auto none = lookUp (nullptr);
    EXPECT_EQ (none.data, nullptr);
    EXPECT_EQ (none.size, 0);
}

TEST (FenkEmbeddedResources, EveryImageDecodesAtItsSize)
{
    for (const auto& png : pngs)
    {
        const auto image = decode (png.file);
        // An undecodable image ends the test here, while a wrong size below is only recorded and
        // the loop goes on to the next row.
        ASSERT_TRUE (image.isValid()) << png.file;
        EXPECT_EQ (image.getWidth(), png.width) << png.file;
        EXPECT_EQ (image.getHeight(), png.height) << png.file;
    }
}

TEST (FenkEmbeddedResources, KnobStripIsSixtyOneSquaresFromTheMinimumDown)
{
    const auto strip = decode ("Fenk_KNOB_STRIP.png");
    ASSERT_TRUE (strip.isValid());
    const int side = strip.getWidth();
    // 19032 / 312 = 61 with no remainder. Both checks are fatal because the pixel lookups below
    // find a frame by multiplying its number by the side.
    ASSERT_EQ (strip.getHeight() / side, 61);
    ASSERT_EQ (strip.getHeight() % side, 0);

    // The pointer of frame 0 points down-left (the minimum), that of the last
    // frame down-right; a point on each pointer's line is lit only in its frame.
    const int c = side / 2, reach = side / 4;
    // With a side of 312, c is 156 and reach 78, which gives (110, 219) here and (202, 219) for
    // the mirrored point: about 36 degrees to either side of straight down.
    const juce::Point<int> lowerLeft (c - (int) (0.59f * (float) reach), c + (int) (0.81f * (float) reach));
    const juce::Point<int> lowerRight (c + (int) (0.59f * (float) reach), c + (int) (0.81f * (float) reach));
    // Points are relative to a frame's own top left corner. Frame 60 starts at y = 60 * 312 =
    // 18720.
    const auto alphaAt = [&] (int frame, juce::Point<int> p) { return strip.getPixelAt (p.x, frame * side + p.y).getAlpha(); };
    EXPECT_GT (alphaAt (0, lowerLeft), 200);
    EXPECT_EQ (alphaAt (0, lowerRight), 0);
    EXPECT_GT (alphaAt (60, lowerRight), 200);
    EXPECT_EQ (alphaAt (60, lowerLeft), 0);
    // Straight up half way.
    EXPECT_GT (alphaAt (30, { c, c - reach }), 200);
}

TEST (FenkEmbeddedResources, EveryDrawingParsesWithItsViewBoxAndColours)
{
    for (const auto& svg : svgs)
    {
        const auto r = lookUp (resourceNameOf (svg.file).c_str());
        ASSERT_NE (r.data, nullptr) << svg.file;
        // The size is passed along because the embedded data is a byte range and its end is not to
        // be found by searching for a terminator.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (r.data, r.size));
        ASSERT_NE (xml, nullptr) << svg.file;
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), juce::String (svg.viewBox)) << svg.file;

        auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr) << svg.file;
        // Markup that parses but yields no shapes would leave empty bounds.
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << svg.file;
        EXPECT_TRUE (usesColour (*drawable, juce::Colour (svg.fill))) << svg.file;
    }
    // The title is white with its green accent.
    const auto title = lookUp ("FenkTitle_svg");
    // Goes through the loader that detects the format from the bytes, unlike the loop above. The
    // title has a row in svgs, so the loop has already stopped the test if its data is missing.
    auto drawable = juce::Drawable::createFromImageData (title.data, (size_t) title.size);
    ASSERT_NE (drawable, nullptr);
    EXPECT_TRUE (usesColour (*drawable, juce::Colours::white));
}
