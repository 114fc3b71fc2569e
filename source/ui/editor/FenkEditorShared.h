#pragma once

#include "ui/editor/FenkWaveDisplayState.h"

#include <juce_graphics/juce_graphics.h>

class FenkAudioProcessor;

// What every editor of one processor shares, held by the processor
// (FenkAudioProcessor::editorShared) so that a reopened editor, or a second
// one beside it, takes a picture the last one drew instead of drawing it
// again: the WAVETABLE display's background with the key it was drawn for
// (the table and its build, the area, the render scale, the view and the
// colours: any change draws it anew). A kept picture is never drawn into
// again. Message thread only.
struct FenkEditorShared
{
    FenkWaveDisplayState::WaterfallKey waterfallKey;
    juce::Image waterfall;

    // The processor's, made on first use.
    static FenkEditorShared& of (FenkAudioProcessor& processor);
};
