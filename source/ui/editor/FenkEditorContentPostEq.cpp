#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"

#include <cmath>

// The POST EQ page beside its display: the NODES/PEN switch, the band label,
// the node type box, the FREQ, GAIN and Q knobs of the selected band, the
// grid switch, and the EQ editor window that EDIT opens. The processor's EQ
// model text is the one source of truth: every edit is committed as one
// named undo step or pushed live without undo, and the display re-reads the
// text whenever it changed elsewhere. Message thread.

namespace
{
const juce::Identifier gridOctaveKey ("postEqGridOctave");

double sampleRateOrDefault (const FenkAudioProcessor& p)
{
    const double rate = p.getSampleRate();
    return rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
}

// True while a mouse button is held on the knob (a drag in progress).
bool buttonDownOver (const juce::Component& c)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() && source.getComponentUnderMouse() == &c)
            return true;
    return false;
}
} // namespace

//==============================================================================
// Value texts

juce::String FenkEditorContent::formatEqFrequency (double hz)
{
    if (! std::isfinite (hz))
        hz = 1000.0;
    if (hz < 1000.0)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return juce::String (hz / 1000.0, 2) + " kHz";
}

juce::String FenkEditorContent::formatEqGain (double db)
{
    if (! std::isfinite (db))
        db = 0.0;
    // A value that rounds to 0.0 reads "0.0", not "+0.0" or "-0.0".
    const double shown = std::round (db * 10.0) / 10.0;
    if (shown == 0.0)
        return "0.0 dB";
    return (shown > 0.0 ? "+" : "") + juce::String (shown, 1) + " dB";
}

juce::String FenkEditorContent::formatEqQ (double q) { return juce::String (std::isfinite (q) ? q : 1.0, 2); }

//==============================================================================
// The header beside the display

void FenkEditorContent::refreshEqHeader()
{
    const auto& model = postEqDisplay.model;
    const bool drawn = model.mode == 1;
    postEqModeButton.setButtonText (drawn ? "PEN" : "NODES");
    postEqModeButton.setToggleState (drawn, juce::dontSendNotification);

    const int n = model.bandCount();
    const int band = postEqDisplay.selectedNode;
    const bool hasBand = ! drawn && band >= 0 && band < n;
    postEqBandLabel.setText (hasBand ? "BAND " + juce::String (band + 1) + " / " + juce::String (n) : juce::String(),
                             juce::dontSendNotification);

    // Hidden, not disabled: the captions stay where the page put them.
    const bool pageShown = postEqDisplay.isVisible();
    const bool shown = hasBand && pageShown;
    postEqTypeBox.setVisible (shown);
    postEqFreqKnob.knob.setVisible (shown);
    postEqGainKnob.knob.setVisible (shown);
    postEqQKnob.knob.setVisible (shown);
    if (hasBand)
    {
        const auto& b = model.bands[(size_t) band];
        postEqTypeBox.syncSelectedIndex (juce::jlimit (0, 5, b.type));
        postEqFreqKnob.knob.setValue (b.frequency, juce::dontSendNotification);
        postEqGainKnob.knob.setValue (b.gain, juce::dontSendNotification);
        postEqQKnob.knob.setValue (b.q, juce::dontSendNotification);
    }
    if (! postView.postRepaintArea.isEmpty())
        repaint (postView.postRepaintArea);
}

void FenkEditorContent::wireEqBandKnob (FenkKnob& knob, int param)
{
    // A drag (and a wheel step or double click, which JUCE brackets as a
    // drag) is heard live and committed once when it ends; a typed or key
    // change commits at once.
    auto* dragging = &knob.getProperties();
    static const juce::Identifier draggingKey ("postEqDragging");
    knob.onDragStart = [dragging] { dragging->set (draggingKey, true); };
    knob.onValueChange = [this, &knob, param, dragging] {
        const bool held = (bool) dragging->getWithDefault (draggingKey, false) || buttonDownOver (knob);
        postEqDisplay.setSelectedNodeValue (param, (float) knob.getValue(), ! held);
    };
    knob.onDragEnd = [this, &knob, param, dragging] {
        dragging->set (draggingKey, false);
        postEqDisplay.setSelectedNodeValue (param, (float) knob.getValue(), true);
    };
}

void FenkEditorContent::togglePostEqMode()
{
    auto& display = postEqDisplay;
    display.model.mode = display.model.mode == 1 ? 0 : 1;
    // Read back as the processor will read it: NODES without bands becomes
    // the default bands on both sides.
    fenkpost::FenkEqModel normalised;
    fenkpost::parseEqModel (fenkpost::eqModelToText (display.model), normalised);
    display.model = std::move (normalised);
    display.model.reserveBands();
    const int n = display.model.bandCount();
    display.selectedNode = n == 0 ? -1 : juce::jlimit (0, n - 1, display.selectedNode);
    display.commitModel ("EQ mode");
    if (display.onModelChanged)
        display.onModelChanged();
    display.repaint();
    refreshEqHeader();
}

void FenkEditorContent::setPostEqBandType()
{
    auto& display = postEqDisplay;
    const int type = postEqTypeBox.getSelectedItemIndex();
    const int band = display.selectedNode;
    if (type < 0 || type > 5 || band < 0 || band >= display.model.bandCount())
        return;
    if (display.model.bands[(size_t) band].type == type)
        return;
    display.model.bands[(size_t) band].type = type;
    display.commitModel ("EQ node type");
    if (display.onModelChanged)
        display.onModelChanged();
    display.repaint();
}

void FenkEditorContent::togglePostEqGrid()
{
    const bool octave = ! postEqDisplay.octaveGrid;
    postEqDisplay.octaveGrid = octave;
    postEqDisplay.repaint();
    postEqGridButton.setButtonText (octave ? "OCTAVE" : "DECADE");
    // A persisted UI key: saved with the plug-in state (no undo), not with presets.
    auto& state = processor.parameters.state;
    if (! state.hasProperty (gridOctaveKey) || (bool) state.getProperty (gridOctaveKey) != octave)
        state.setProperty (gridOctaveKey, octave, nullptr);
    processor.userSettings.setValue (gridOctaveKey.toString(), octave);
}

//==============================================================================
// The EQ editor window

bool FenkEditorContent::isEqEditorShowing() const
{
    return eqEditorWindow != nullptr && eqEditorWindow->isOnDesktop() && eqEditorWindow->isVisible();
}

bool FenkEditorContent::readEqEditorSpectrum (const float* freqs, float* out, int n, bool output) const
{
    const auto& display = postEqDisplay;
    if (! display.spectrumValid)
        return false;
    if (n <= 0 || freqs == nullptr || out == nullptr)
        return true;
    const auto* spectrum = output ? display.postSpectrum : display.preSpectrum;
    constexpr int last = FenkPostEqDisplay::spectrumBins - 1;
    for (int j = 0; j < n; ++j)
    {
        if (! (display.sampleRate > 0.0))
        {
            out[j] = -24.0f;
            continue;
        }
        const double pos = (double) freqs[j] * FenkPostEqDisplay::fftSize / display.sampleRate;
        const int i = std::isfinite (pos) ? juce::jlimit (0, last, (int) pos) : 0;
        const int next = juce::jmin (i + 1, last);
        const float t = (float) juce::jlimit (0.0, 1.0, pos - (double) i);
        out[j] = spectrum[i] + (spectrum[next] - spectrum[i]) * t;
    }
    return true;
}

void FenkEditorContent::openEqEditor()
{
    // Built once, reused afterwards.
    if (eqEditorWindow == nullptr)
        eqEditorWindow = std::make_unique<FenkDesktopContentWindow<FenkDrawEditor>> ("eqEditor", 760, 476, 720, 460);
    if (&eqEditorWindow->getLookAndFeel() != &mainLookAndFeel)
    {
        eqEditorWindow->setLookAndFeel (&mainLookAndFeel);
        eqEditorWindow->sendLookAndFeelChange();
    }
    auto& editor = eqEditorWindow->content;

    // The text CANCEL returns to.
    const juce::String atOpening = processor.post.eqModelText();

    // Links, each replacing the previous open's.
    auto* p = &processor;
    editor.onCommitText = [this, p] (const juce::String& text, bool) {
        p->beginUndoStep (&p->undoManager, "Edit EQ");
        p->setPostEqModel (text, &p->undoManager);
        p->endUndoStep (&p->undoManager);
        postEqDisplay.syncFromProcessor();
        refreshEqHeader();
    };
    editor.onRevert = [this, p, atOpening] {
        p->setPostEqModel (atOpening, nullptr);
        postEqDisplay.syncFromProcessor();
        refreshEqHeader();
    };
    editor.onLiveText = [this, p] (const juce::String& text) {
        p->setPostEqModel (text, nullptr);
        postEqDisplay.syncFromProcessor();
        refreshEqHeader();
    };
    // The rate is read at each call: the processor may be prepared again
    // while the window is open.
    editor.evalEqResponse = [p] (const fenkpost::FenkEqModel& model, const float* hz, float* db, int count) {
        model.responseDb (sampleRateOrDefault (*p), hz, db, count);
    };
    editor.getEqSpectrum = [this] (float* freqs, float* out, int n, bool output) {
        return readEqEditorSpectrum (freqs, out, n, output);
    };
    editor.getPresetFolder = [this] {
        auto folder = presetsDir().getChildFile ("EQ");
        if (! folder.isDirectory())
            folder.createDirectory();
        return folder;
    };
    editor.getModulatedBand = [this] (int band, int param) { return eqBandModulationOffset (band, param); };

    // The panel's grid choice.
    editor.eqGridOctave = postEqDisplay.octaveGrid;
    editor.repaint();

    // On close the panel follows the editor's selected band.
    eqEditorWindow->onClose = [this] {
        if (eqEditorWindow != nullptr)
        {
            const auto& nodes = eqEditorWindow->content.nodes;
            for (size_t i = 0; i < nodes.size(); ++i)
                if (nodes[i].selected)
                {
                    if ((int) i < postEqDisplay.model.bandCount())
                        postEqDisplay.selectNode ((int) i);
                    break;
                }
        }
        syncDialogBlocker();
    };

    // Open the EQ editor beside the editor's window.
    auto* owner = getParentComponent();
    const auto anchor = owner != nullptr ? owner->getScreenBounds() : getScreenBounds();
    eqEditorWindow->openNear (&processor, anchor, owner);
    editor.openEq (atOpening, "EQ", postAccent (1));
    syncDialogBlocker();
}
