/*
 * Loads the embedded fonts and has JUCE draw with them. Bytes pass a FreeType trial before JUCE
 * makes a typeface from them, and the resulting faces are built once and kept. The resolver,
 * installed as the default look-and-feel, answers each font request from those faces and hands the
 * rest to the system lookup.
 */
#include "ui/foundation/FenkEmbeddedFonts.h"

#include <FenkBinaryData.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <limits>

namespace
{
// JUCE hands font bytes to FreeType and then uses the face unchecked, which
// crashes on bytes FreeType cannot read; ask FreeType first.
bool freeTypeReads (const void* data, size_t size)
{
    // FreeType takes the size as a signed FT_Long; a larger one would be cut down or turn negative
    // in the cast.
    if (size > (size_t) std::numeric_limits<FT_Long>::max())
        return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0;
    if (ok)
    {
        ok = face->family_name != nullptr && face->num_glyphs > 0;
        // The face goes before its library, because closing the library also destroys the faces it
        // still owns.
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    return ok;
}

juce::Typeface::Ptr embeddedFace (const char* resourceName)
{
    int size = 0;
    const char* data = FenkBinaryData::getNamedResource (resourceName, size);
    return size > 0 ? fenkTypefaceFromData (data, (size_t) size) : nullptr;
}

bool sameFamily (const juce::String& name, const juce::Typeface::Ptr& face)
{
    return face != nullptr && name == face->getName();
}
} // namespace

juce::Typeface::Ptr fenkTypefaceFromData (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || ! freeTypeReads (data, size))
        return nullptr;
    auto face = juce::Typeface::createSystemTypefaceFor (data, size);
    // FreeType gives an unreadable file a face without a family name or glyphs.
    if (face == nullptr || face->getName().isEmpty())
        return nullptr;
    // The last test is a real outline: a font that has no shape for 'A' is refused, even if it has
    // a name.
    juce::Path glyphs;
    face->getOutlineForGlyph ('A', glyphs);
    return glyphs.isEmpty() ? nullptr : face;
}

const FenkFontFaces& fenkEmbeddedFaces()
{
    static const FenkFontFaces faces { embeddedFace ("DejaVuSans_ttf"), embeddedFace ("DejaVuSansBold_ttf"),
                                       embeddedFace ("Jost500Medium_ttf") };
    return faces;
}

void fenkMakeFacesAhead()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        fenkEmbeddedFaces();
    else
        juce::MessageManager::callAsync ([] { fenkEmbeddedFaces(); });
}

juce::Typeface::Ptr fenkEmbeddedFaceFor (const juce::Font& font, const FenkFontFaces& faces)
{
    const auto& name = font.getTypefaceName();
    if (name == juce::Font::getDefaultSansSerifFontName() || name == "Verdana" || sameFamily (name, faces.sans)
        || sameFamily (name, faces.sansBold))
    {
        // Without a bold face, bold text gets the regular one; that may be null too, which sends
        // the caller to the system font.
        return font.isBold() && faces.sansBold != nullptr ? faces.sansBold : faces.sans;
    }
    if (sameFamily (name, faces.display))
        return faces.display;
    return nullptr;
}

juce::Font fenkSystemFallbackFont (const juce::Font& font)
{
    // Only "Verdana" is renamed; the copy keeps the height and style.
    if (font.getTypefaceName() != "Verdana")
        return font;
    juce::Font fallback (font);
    fallback.setTypefaceName (juce::Font::getDefaultSansSerifFontName());
    return fallback;
}

FenkFontResolver::FenkFontResolver()
{
    juce::LookAndFeel::setDefaultLookAndFeel (this);
    juce::Typeface::clearTypefaceCache();
}

FenkFontResolver::~FenkFontResolver()
{
    // Another look-and-feel may have become the default since; only this one is withdrawn, so that
    // JUCE keeps no pointer to a destroyed object.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

juce::Typeface::Ptr FenkFontResolver::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = fenkEmbeddedFaceFor (font, fenkEmbeddedFaces()))
        return face;
    // A base family arrives here only when its embedded face is missing.
    return juce::LookAndFeel_V4::getTypefaceForFont (fenkSystemFallbackFont (font));
}
