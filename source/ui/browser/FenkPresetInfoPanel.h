#pragma once

#include "library/FenkPresetGlyph.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The info panel of the PRESETS view: one preset's glyph, name, pack, chips,
// lists, texts, source file and similar presets, or the summary of a batch
// selection. It paints what its Info says at the positions of the last
// layoutForWidth; the content fills it. Message thread.
class InfoTextArea : public juce::Component
{
public:
    struct SimilarPreset
    {
        juce::String path, name, pack;
    };

    struct Info
    {
        bool hasEntry = false;
        bool isCurrent = false;
        juce::String name, pack, author, type, description;
        juce::String macros;
        juce::String parentLine;
        juce::String datesLine;
        juce::String sourceLine, sourcePath, sourceStatus;
        bool sourceUsable = false;
        juce::StringArray genres, character, tags;
        bool hasPreview = false;
        std::shared_ptr<const FenkGlyphData> glyph;
        std::vector<SimilarPreset> similar;
        int selectedCount = 0;
        juce::StringArray packLines, typeLines;
        juce::String footer;
    };

    InfoTextArea();
    ~InfoTextArea() override;

    void setInfo (const Info& newInfo);
    const Info& getInfo() const noexcept { return info; }
    // The similar list alone (new descriptors arrived); lay out again after it.
    void setSimilar (std::vector<SimilarPreset> similar) { info.similar = std::move (similar); }

    // Lays the rows out for max(width, 100) and takes that width and the height they need.
    void layoutForWidth (int width);
    int similarRowAt (juce::Point<int> p) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void (int index)> onSimilarClick, onSimilarDoubleClick;

    // The layout of the last layoutForWidth, read by paint and the tests.
    struct Layout
    {
        int width = 100, height = 0;
        int chipsY = 218;
        int genreY = -1, characterY = -1, tagsY = -1;   // headers; -1 when the list is empty
        int descriptionY = -1, macrosY = -1, parentY = -1, datesY = -1, sourceY = -1;
        int titleY = 10, packsY = 34, typesY = 0, footerY = 0;   // batch summary
    };
    const Layout& getLayout() const noexcept { return layout; }

    juce::Label sourceLabel;
    int similarHeaderY = 0;
    std::vector<juce::Rectangle<int>> similarRows;
    int hoveredSimilarRow = -1;

private:
    void paintSingle (juce::Graphics& g, int w);
    void paintBatch (juce::Graphics& g, int w);

    Info info;
    Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoTextArea)
};

// The info panel of the SECTIONS view: the family chip, name, author, tags,
// description and date of the selected section preset. Written by the
// content's refreshSectionInfo, which also lays it out.
class SectionInfoTextArea : public juce::Component
{
public:
    SectionInfoTextArea() = default;
    ~SectionInfoTextArea() override = default;

    bool hasEntry = false;
    juce::String name, familyLabel, author, description, modifiedLine;
    juce::StringArray tags;

    // The layout for max(width, 100): positions below and the panel's size.
    void layoutForWidth (int width);
    int layoutWidth = 100, layoutHeight = 0;
    int chipY = 8, nameY = 34, authorY = 58, tagsHeaderY = 76, tagChipsY = 89;
    int descriptionHeaderY = 76, descriptionTextY = 89, modifiedY = 76;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionInfoTextArea)
};
