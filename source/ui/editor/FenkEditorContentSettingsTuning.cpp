// FenkEditorContent: the TUNING submenu of the settings menu, its status text
// and the Scala / keyboard-map file chooser. Parsing, the tuning table and
// MTS-ESP belong to the processor (FenkAudioProcessorTuning.cpp); the tuning
// changes only through state properties, so undo, presets and the project
// carry it. Message thread only (the chooser completes there too).

#include "ui/editor/FenkEditorContent.h"

#include "library/FenkRememberedFolders.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkUiRegistries.h"

namespace ids = fenksettingsmenu;

namespace
{
bool mtsInUse (const FenkAudioProcessor& p) { return p.tuning.isMtsActiveForUi(); }
} // namespace

// The sources are tried in order of precedence: MTS-ESP when in use, then the standard tuning,
// then the loaded files. A Scala file named "19-edo" with a keyboard map reads "19-edo + KBM".
juce::String FenkEditorContent::tuningStatusText() const
{
    if (mtsInUse (processor))
    {
        // The scale name is asked for only with a master present; without one, or with an unnamed
        // scale, the text is plain "MTS-ESP".
        const auto name = processor.mtsHasMaster() ? processor.getMtsScaleName() : juce::String();
        return name.isNotEmpty() ? "MTS-ESP: " + name : juce::String ("MTS-ESP");
    }
    if (processor.isTuningStandard())
        return "STANDARD (12-TET)";
    const bool scl = processor.hasTuningScl(), kbm = processor.hasTuningKbm();
    auto text = processor.getTuningName();
    // An unnamed tuning is called after what is loaded. A keyboard map on its own gets no suffix,
    // since " + KBM" is added only when a scale is there as well.
    if (text.isEmpty())
        text = scl ? "SCALA" : "KEYBOARD MAP";
    if (scl && kbm)
        text << " + KBM";
    return text;
}

void FenkEditorContent::addTuningMenu (juce::PopupMenu& sub) const
{
    const bool standard = processor.isTuningStandard();
    juce::PopupMenu::Item status (tuningStatusText());
    status.itemID = ids::tuningStatus;
    // The status is a disabled row: it is there to be read and can't be chosen.
    status.isEnabled = false;
    if (processor.isTuningActive())
        status.image = fenkMakeDotDrawable ("fenkTuningDot");
    sub.addItem (std::move (status));
    // Both conditions hold when a loaded tuning exists but MTS-ESP takes precedence, so the row
    // tells the user that the file is still there and merely not heard.
    if (mtsInUse (processor) && ! standard)
    {
        const auto name = processor.getTuningName();
        sub.addItem (ids::tuningPaused, "SCALA TUNING PAUSED: " + (name.isNotEmpty() ? name : juce::String ("LOADED")),
                     false, false);
    }
    sub.addSeparator();
    sub.addItem (ids::loadScala, "LOAD SCALA (.SCL)...", true, false);
    sub.addItem (ids::loadKeyboardMap, "LOAD KEYBOARD MAP (.KBM)...", true, false);
    // The clear and reset rows appear only when there is something to undo, so the submenu's
    // length varies with the tuning state.
    if (processor.hasTuningKbm())
        sub.addItem (ids::clearKeyboardMap, "CLEAR KEYBOARD MAP", true, false);
    if (! standard)
        sub.addItem (ids::resetTuning, "RESET TO STANDARD TUNING", true, false);
    sub.addSeparator();
    sub.addItem (ids::ignoreMts, "IGNORE MTS-ESP", true, processor.tuning.isIgnoringMts());
    // Shown when the plugin isn't registered with MTS-ESP as well as when it is but finds no
    // master.
    if (! (processor.tuning.isMtsRegistered() && processor.mtsHasMaster()))
        sub.addItem (ids::mtsNoMaster, "MTS-ESP: NO MASTER", false, false);
}

void FenkEditorContent::handleTuningMenuResult (int id)
{
    switch (id)
    {
        case ids::loadScala: loadTuningFile (false); break;
        case ids::loadKeyboardMap: loadTuningFile (true); break;
        case ids::clearKeyboardMap: processor.clearTuningKbm(); break;
        case ids::resetTuning: processor.resetTuning(); break;
        case ids::ignoreMts: processor.setTuningIgnoreMts (! processor.tuning.isIgnoringMts()); break;
        // IDs without an action, such as the status row, leave here and skip the repaint.
        default: return;
    }
    repaint();
}

juce::String FenkEditorContent::tuningNameFromFileName (const juce::String& fileName)
{
    // Only the part from the last dot after the last separator goes: a
    // "19-edo.v2.scl" keeps its ".v2".
    const int slash = juce::jmax (fileName.lastIndexOfChar ('/'), fileName.lastIndexOfChar ('\\'));
    // Without a separator slash is -1, so the cut starts at 0 and keeps the whole name. Both kinds
    // of slash are looked for, whatever the platform.
    auto name = fileName.substring (slash + 1);
    const int dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

void FenkEditorContent::loadTuningFile (bool keyboardMap)
{
    const auto start = fenkfolders::rememberedFolder ("tuningDir");
    // Held in a member because the dialog runs asynchronously and the chooser must outlive this
    // method. Opening another one replaces it.
    tuningChooser = std::make_unique<juce::FileChooser> (keyboardMap ? "Load Keyboard Map (.kbm)"
                                                                     : "Load Scala Tuning (.scl)",
                                                         start, keyboardMap ? "*.kbm" : "*.scl");
    juce::Component::SafePointer<FenkEditorContent> self (this);
    FenkDialogs::launchFileChooser (*tuningChooser,
                                    juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    [self, keyboardMap] (const juce::FileChooser& chooser) {
                                        if (self != nullptr)
                                            self->onTuningFileChosen (chooser.getResult(), keyboardMap);
                                    });
}

bool FenkEditorContent::onTuningFileChosen (const juce::File& file, bool keyboardMap)
{
    if (file == juce::File())
        return false;   // cancelled: "tuningDir" stays
    // Remembered before the file is parsed, so after a refused file the next chooser still opens
    // in the same folder.
    fenkfolders::rememberFolder ("tuningDir", file);

    juce::String error;
    bool loaded = false;
    // The size is checked before reading, so an oversized file is never loaded into memory. A file
    // of exactly the limit is still accepted.
    const auto size = file.getSize();
    if (size > tuningFileLimitBytes)
        error = "The file is larger than 1 MB.";
    else
    {
        // An unreadable file gives empty text, which the parser refuses.
        const auto text = file.loadFileAsString();
        const auto name = tuningNameFromFileName (file.getFileName());
        loaded = keyboardMap ? processor.loadTuningKbm (text, name, error) : processor.loadTuningScl (text, name, error);
    }

    if (! loaded)
    {
        auto* alert = new FenkDialogs::Alert (keyboardMap ? "KEYBOARD MAP" : "SCALA TUNING",
                                              file.getFileName() + " could not be loaded.\n" + error
                                                  + "\nThe current tuning is unchanged.");
        // Return and Escape both press the only button.
        alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        FenkDialogs::showAlertModal (alert, dialogParent(), nullptr);
    }
    repaint();
    return loaded;
}
