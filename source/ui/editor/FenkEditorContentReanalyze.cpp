// FenkEditorContent: RE-ANALYZE of a preset made from an audio or wavetable
// file: the analysis runs again on that file, or, when it has gone, on the
// copy embedded in the preset, as one undo step "Re-analyze <file>".
//
// The embedded copy is written to a new file in the user's own 0700 folder
// under the system's temporary folder (never a guessable shared path), with
// the embedded name's extension only when that is 1 to 8 ASCII letters or
// digits, and deleted after the analysis. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "analysis/FenkSampleImportApply.h"
#include "library/FenkPresetFile.h"
#include "library/FenkXmlFile.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/editors/FenkPatternMidiExport.h"

namespace
{
// ".wav" for "Kick.wav", ".tmp" for a name without a plain short extension.
juce::String copyExtensionFor (const juce::String& embeddedName)
{
    const auto ext = juce::File::createFileWithoutCheckingPath (embeddedName).getFileExtension().substring (1);
    if (ext.isEmpty() || ext.length() > 8)
        return ".tmp";
    for (const auto c : ext)
        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return ".tmp";
    return "." + ext;
}

// The embedded copy as a new private file; an invalid File when the preset
// carries none (or one over the embedding limit) or it cannot be written.
juce::File writeEmbeddedCopy (const fenkpresetfile::SourceCopy& copy)
{
    if (copy.data.getSize() == 0 || (juce::int64) copy.data.getSize() > fenkpresetfile::maxEmbeddedBytes)
        return {};
    const auto folder = fenkpat::privateExportFolder (juce::File::getSpecialLocation (juce::File::tempDirectory));
    if (folder == juce::File())
        return {};
    const auto file = folder.getNonexistentChildFile ("FenkReanalyze", copyExtensionFor (copy.name), false);
    if (! file.create().wasOk())
        return {};
    bool written = false;
    {
        juce::FileOutputStream out (file);
        written = out.openedOk() && out.write (copy.data.getData(), copy.data.getSize());
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    if (! written)
    {
        file.deleteFile();
        return {};
    }
    return file;
}

// Deletes the temporary copy whichever way the analysis ends.
struct TemporaryCopy
{
    juce::File file;
    ~TemporaryCopy()
    {
        if (file != juce::File())
            file.deleteFile();
    }
};
} // namespace

void FenkEditorContent::reanalyzePreset (const PresetEntry& entry)
{
    const auto& meta = entry.meta;
    if (meta.source.isEmpty())
        return;
    const auto isLoaded = [this, &entry] {
        return juce::File::isAbsolutePath (presetLibrary.loadedPresetPath) && entry.file == juce::File (presetLibrary.loadedPresetPath);
    };
    if (! isLoaded())
        loadPresetEntry (entry, false, false);

    // The source file, else the copy the preset carries.
    juce::File source = juce::File::isAbsolutePath (meta.source) ? juce::File (meta.source) : juce::File();
    TemporaryCopy temporary;
    fenkpresetfile::SourceCopy copy;
    // Only a regular file is analysed: a folder or device named by "source" counts as missing.
    if (! source.existsAsFile())
    {
        source = juce::File();
        if (const auto xml = fenkfiles::parseXmlFile (entry.file); xml != nullptr && fenkpresetfile::readSourceCopy (*xml, copy))
            source = temporary.file = writeEmbeddedCopy (copy);
    }
    if (source == juce::File())
    {
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::WarningIcon, "RE-ANALYZE FAILED",
                                      meta.source.quoted() + " is missing and no embedded copy was found in this preset.");
        return;
    }
    const bool usedCopy = temporary.file != juce::File();

    // One step; the parameters are flushed into it before it closes.
    beginOwnUndoTransaction ("Re-analyze " + source.getFileNameWithoutExtension());
    FenkSampleImportReport report;
    bool ok = false;
    juce::String error;
    if (meta.sourceKind.equalsIgnoreCase ("sample"))
        ok = processor.applySampleImport (source, false, &processor.undoManager, &report);
    else if (processor.wavetable.literalTableActive.load())
        ok = processor.loadLiteralWavetable (source);
    else
        ok = processor.importWavetableCycles (source, &error);
    processor.flushParamsToState();
    processor.undoManager.beginNewTransaction();

    if (! ok)
    {
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::WarningIcon, "RE-ANALYZE FAILED",
                                      "Could not read " + source.getFileName().quoted() + ".");
        return;
    }

    // The source reference keeps naming the file the preset names.
    const auto hash = FenkPresetLibrary::hashSourceFile (source);
    processor.setSourceFileRef (usedCopy ? meta.source : source.getFullPathName(), hash, meta.sourceKind);
    if (usedCopy)
        processor.setSourceFileData (copy.data.getData(), copy.data.getSize(), copy.name);
    if (isLoaded())
        fenkpatch::takeSourceHash (processor, hash);
    const bool refinable = processor.hasImportedCycles();
    refineButton.setVisible (refinable);
    refineButton.setEnabled (refinable);
    refreshModSlotViews();
    resized();
    if (presetBrowser != nullptr)
        presetBrowser->content.reloadPresetLibrary();
    if (meta.sourceKind.equalsIgnoreCase ("sample") && report.notice.isNotEmpty())
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "RE-ANALYZE", report.notice);
}
