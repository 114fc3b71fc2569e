#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text editor with a dim hint shown while it is empty ("SEARCH", "new
// tags, ..."), in the palette's dim text at a given opacity. The colour is
// worked out each time the editor paints, kept legible on the editor's face
// (fenklegible::onFace), so that the hint follows a live HIGH CONTRAST switch
// as a freshly built window would show it. Message thread only.
class FenkHintTextEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    // The hint and its opacity (0..1) over the palette's dim text.
    void setHint (const juce::String& text, float opacity);

    // The hint's colour as the editor paints it now.
    juce::Colour hintColour() const;

    void paintOverChildren (juce::Graphics&) override;

private:
    juce::String hint;
    float hintOpacity = 0.5f;
    juce::Colour given;   // the colour last handed to the text editor
};
