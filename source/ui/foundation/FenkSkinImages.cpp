/*
 * Keeps the process's one set of skin images and finds the image a component asks for through its
 * "winSkin" property. The lookup goes from component to property text to table index to image, and
 * each step that fails yields an invalid image instead of an error. The design size travels with
 * the image itself, as properties.
 */
#include "ui/foundation/FenkSkinImages.h"

namespace
{
// Index i means the same skin here, in skinFiles and in keyed, so a new or moved entry must change
// both tables alike.
const char* const skinKeys[FenkSkinImageSet::numKeyed] = {
    "value", "button", "preset", "square", "seed", "randomize", "steps", "dir", "wide",
    "modcombo", "filtcombo", "polarity", "engkey", "fxtype", "fxtoggle", "fxcombo", "modsavedel", "showall"
};
const char* const skinFiles[FenkSkinImageSet::numKeyed] = {
    "Fenk_VALUEWINDOW.png", "Fenk_WIN_BUTTON.png", "Fenk_WIN_PRESET.png", "Fenk_WIN_SQUARE.png",
    "Fenk_WIN_SEED.png", "Fenk_WIN_RANDOMIZE.png", "Fenk_WIN_STEPS.png", "Fenk_WIN_DIR.png",
    "Fenk_WIN_WIDE.png", "Fenk_WIN_MODCOMBO.png", "Fenk_WIN_FILTCOMBO.png", "Fenk_WIN_POLARITY.png",
    "Fenk_WIN_ENGKEY.png", "Fenk_WIN_FXTYPE.png", "Fenk_WIN_FXTOGGLE.png", "Fenk_WIN_FXCOMBO.png",
    "Fenk_WIN_MODSAVEDEL.png", "Fenk_WIN_SHOWALL.png"
};
} // namespace

const char* const* FenkSkinImageSet::keys() noexcept { return skinKeys; }
const char* const* FenkSkinImageSet::files() noexcept { return skinFiles; }

void FenkSkinImageSet::clear()
{
    *this = FenkSkinImageSet();
}

FenkSkinImageSet& fenkSkinImages()
{
    static FenkSkinImageSet images;
    return images;
}

juce::String fenkWinSkinOf (const juce::Component* c)
{
    if (c == nullptr)
        return {};
    if (auto* value = c->getProperties().getVarPointer ("winSkin"))
        return value->toString();
    return {};
}

juce::Image fenkSkinImageForKey (const juce::String& key)
{
    if (key.isEmpty())
        return {};
    auto& images = fenkSkinImages();
    // A known key whose image is not loaded returns the same invalid image as an unknown key.
    for (int i = 0; i < FenkSkinImageSet::numKeyed; ++i)
        if (key == skinKeys[i])
            return images.keyed[i];
    return {};
}

juce::Image fenkSkinImageFor (const juce::Component* c)
{
    return fenkSkinImageForKey (fenkWinSkinOf (c));
}

namespace
{
float designSizeOf (const juce::Image& image, const char* key, int pixels)
{
    // A recorded size wins over the pixel count: 200 pixels mean 50 design units unless the
    // property says otherwise.
    if (auto* properties = image.getProperties())
        if (auto* value = properties->getVarPointer (key))
            return (float) (double) *value;
    return (float) pixels * 0.25f;
}
} // namespace

float fenkArtDesignWidth (const juce::Image& image)
{
    return image.isValid() ? designSizeOf (image, "artDesignW", image.getWidth()) : 0.0f;
}

float fenkArtDesignHeight (const juce::Image& image)
{
    return image.isValid() ? designSizeOf (image, "artDesignH", image.getHeight()) : 0.0f;
}

void fenkSetArtDesignSize (juce::Image& image, float designWidth, float designHeight)
{
    // The properties belong to the shared pixel data, so copies of this juce::Image see the size
    // too. A null image has none and stays unchanged.
    if (auto* properties = image.getProperties())
    {
        properties->set ("artDesignW", (double) designWidth);
        properties->set ("artDesignH", (double) designHeight);
    }
}
