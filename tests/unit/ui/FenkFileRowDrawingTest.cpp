// The sample browser's file rows: a selected row keeps its size and date
// legible on the selection colour, with the skin and without it.
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "support/FenkUiAudit.h"
#include "unit/ui/FenkUiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The strongest contrast in a column range against the row's own face there.
double bestContrast (const juce::Image& image, int fromX, int toX)
{
    const auto face = image.getPixelAt (toX - 1, 1);
    double best = 1.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < toX; ++x)
            best = std::max (best, fenkuiaudit::contrastRatio (face, image.getPixelAt (x, y)));
    return best;
}
} // namespace

TEST (FenkFileRowDrawing, SelectedRowsShowSizeAndDateOnTheSelectionColour)
{
    FenkLookAndFeel lnf;
    juce::TimeSliceThread thread ("fenk test list");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);
    // The sample browser's colours.
    list.setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, fenkpalette::accentA.withAlpha ((juce::uint8) 0x4C));
    list.setColour (juce::DirectoryContentsDisplayComponent::textColourId, fenkpalette::dimText);
    list.setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, fenkpalette::text);

    for (bool selected : { false, true })
    {
        SCOPED_TRACE (selected ? "selected" : "not selected");
        auto image = fenkuitest::blankImage (600, 20, fenkpalette::field);
        {
            juce::Graphics g (image);
            lnf.drawFileBrowserRow (g, 600, 20, juce::File(), "a.wav", nullptr, "12 KB", "1 Jan 2026 10:00", false,
                                    selected, 0, list);
        }
        // Size (x 420..472) and date (480..592) at 3:1 or more against the row.
        EXPECT_GE (bestContrast (image, 420, 472), 3.0);
        EXPECT_GE (bestContrast (image, 480, 592), 3.0);
    }
}
