#include "ui/editor/FenkEditorShared.h"

#include "processor/FenkAudioProcessor.h"

FenkEditorShared& FenkEditorShared::of (FenkAudioProcessor& processor)
{
    // The slot holds nothing but this type: the editor's layer alone fills it.
    if (processor.editorShared == nullptr)
        processor.editorShared = std::make_shared<FenkEditorShared>();
    return *std::static_pointer_cast<FenkEditorShared> (processor.editorShared);
}
