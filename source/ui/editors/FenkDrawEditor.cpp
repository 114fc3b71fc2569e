/*
 * Runs one editing session of a curve, wave or EQ from opening to OK or CANCEL. An open method
 * sets the mode, resets the session through openCommon, loads the content and shows the editor
 * through finishOpening. Edits mark the state dirty, and the timer sends it to the mode's live
 * callback and then clears the mark. applyAndClose commits the final result and sets applied;
 * commitAndClose treats a session without that flag as cancelled and undoes the live sends.
 * getMode is derived from the mode flags on every call, so those flags steer the sends, the commit
 * and the cancel alike.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "ui/foundation/FenkPalette.h"

#include <cmath>

FenkDrawEditor::FenkDrawEditor() : FenkFrameTimer (static_cast<juce::Component&> (*this)), accentColour (fenkpalette::accentA)
{
    setWantsKeyboardFocus (true);
    buildControls();
    // Two values are the minimum, because code that spreads the samples over 0..1 divides by their
    // count less one.
    samples.assign (2, 0.0f);
    resetToFlatZero();
}

FenkDrawEditor::~FenkDrawEditor()
{
    // Stopped before the members are destroyed, so that no tick can reach them.
    stopTimer();
}

FenkDrawEditor::Mode FenkDrawEditor::getMode() const noexcept
{
    // responseMode counts only while remapMode is on, and remapMode wins over the other flags.
    // Response is thus a variant of remap and shares its opening and stroke handling.
    if (remapMode)
        return responseMode ? Mode::response : Mode::remap;
    if (msegMode)
        return Mode::mseg;
    if (eqMode)
        return Mode::eq;
    return Mode::drawWave;
}

void FenkDrawEditor::RightClickButton::mouseDown (const juce::MouseEvent& e)
{
    // A right press never reaches the base class, so the button neither goes down nor clicks; it
    // only runs onRightClick.
    if (! e.mods.isRightButtonDown())
    {
        juce::TextButton::mouseDown (e);
        return;
    }
    if (onRightClick)
        onRightClick();
}

//==============================================================================
// Opening

void FenkDrawEditor::openCommon (juce::Colour colour)
{
    // The open methods set their mode flags and title before calling this, as the controls are
    // applied here. Clearing both stacks keeps undo from stepping back into an earlier session's
    // curve.
    accentColour = colour;
    applyModeControls();
    undoStack.clear();
    redoStack.clear();
    // Until OK sets this, any close counts as a cancel.
    applied = false;
    strokeActive = strokeChanged = false;
    lastPenX = -1;
    dragKind = 0;
    dragIndex = -1;
    samples.assign ((size_t) std::max (2, plotBounds.getWidth()), 0.0f);
}

void FenkDrawEditor::windowShownChanged (bool shown)
{
    if (! shown)
    {
        // Remembers whether the timer was running, so that showing the window again does not start
        // one that was stopped on purpose.
        resumeTimerOnShow = isTimerRunning();
        stopTimer();
        return;
    }
    if (resumeTimerOnShow && ! isTimerRunning())
        startTimer (timerMs);
    resumeTimerOnShow = false;
}

void FenkDrawEditor::finishOpening (bool relayout, bool startTheTimer)
{
    // An opening decides about the timer itself, so a resume left over from an earlier hide is
    // dropped.
    resumeTimerOnShow = false;
    if (relayout)
        resized();
    setVisible (true);
    // JUCE expects a component to be on screen when it takes the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
    refreshToolRow();
    repaint();
    if (startTheTimer)
        startTimer (timerMs);
    else
        stopTimer();
}

void FenkDrawEditor::openDrawWave (juce::Colour colour)
{
    remapMode = false;
    title = "DRAW WAVE";
    openCommon (colour);
    // The mode's controls decide the rows, so the plot is placed before the
    // cycle is read into its columns.
    resized();
    // Sized a second time, because the layout may have changed the plot width since openCommon
    // measured it.
    samples.assign ((size_t) std::max (2, plotBounds.getWidth()), 0.0f);

    bool drawn = false;
    const float* cycle = getCurrentCycle ? getCurrentCycle() : nullptr;
    if (cycle != nullptr)
    {
        // Kept so that a cancel can send the original sound back. The callback's pointer must
        // offer cycleSize values.
        openingCycle.assign (cycle, cycle + cycleSize);
        const int count = (int) samples.size();
        // Scans the full cycle and not just the plotted columns, so a spike falling between two
        // columns still counts as drawn.
        for (int i = 0; i < cycleSize; ++i)
            drawn = drawn || std::abs (cycle[i]) > 1.0e-6f;
        for (int i = 0; i < count; ++i)
        {
            // Maps the first column to the first sample and the last column to the last; with 101
            // columns, column 50 reads the middle.
            const int at = juce::jlimit (0, cycleSize - 1, juce::roundToInt ((double) i / (count - 1) * (cycleSize - 1)));
            const float v = cycle[at];
            // The finite test is needed because a clamp does not reliably remove a NaN.
            samples[(size_t) i] = std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, v) : 0.0f;
        }
    }
    else
    {
        openingCycle.assign ((size_t) cycleSize, 0.0f);
    }

    const juce::String nodeText = getCycleNodeText ? getCycleNodeText() : juce::String();
    // Stored nodes win over the samples. Without usable nodes, an audible cycle opens with the pen
    // and keeps its samples, and a silent one starts as flat nodes.
    if (nodeText.isNotEmpty() && loadCurveText (nodeText))
    {
        // With any other tool, the samples read from the cycle above stay as they are.
        if (tool == toolNodes)
            renderCurveSamples();
    }
    else if (drawn)
    {
        tool = toolPen;
    }
    else
    {
        tool = toolNodes;
        resetToFlatZero();
        renderCurveSamples();
    }
    // Opening a wave sends nothing until the first edit, unlike the other modes, which mark
    // themselves dirty so that their first tick sends.
    dirty = false;
    finishOpening (false, liveAudition);
}

void FenkDrawEditor::openMseg (const juce::String& text, bool bipolar, const juce::String& newTitle,
                               juce::Colour colour, const MsegClock& clock)
{
    msegMode = true;
    remapMode = false;
    title = newTitle;
    msegBipolar = bipolar;
    msegClock = clock;
    openCommon (colour);
    liveInputX = -1.0f;
    msegPlayhead = -1.0f;
    msegLoopDrag = 0;
    tool = toolNodes;

    FenkMsegModel model;
    // Empty text and text that fails to parse both end in the default curve.
    if (text.isNotEmpty() && parseMsegText (text, model))
        takeMsegModel (model);
    else
    {
        loadDefaultMsegCurve();
    }
    // finishOpening stops the timer when its second argument is false, so the timer is started
    // afterwards, once dirty is set.
    finishOpening (true, false);
    dirty = true;
    startTimer (timerMs);
}

void FenkDrawEditor::openRemap (const juce::String& valueText, bool bipolar, const juce::String& newTitle,
                                juce::Colour colour, const fenkremaptime::Cfg& cfg)
{
    remapMode = true;
    bipolarSource = bipolar;
    title = newTitle;
    timeCfg = cfg;
    if (! cfg.timeOn)
        timeCfg.both = false;
    timeView = cfg.timeOn;
    openCommon (colour);
    liveInputX = -1.0f;
    timePlayhead = -1.0f;
    tool = toolNodes;

    // In the time view the time curve is the one edited, and the value curve is put aside in
    // keptValueText so that it is not lost. An empty time curve opens as the flat one.
    const juce::String text = timeView ? (cfg.curveText.isEmpty() ? flatTimeCurveText() : cfg.curveText) : valueText;
    keptValueText = timeView ? valueText : juce::String();
    if (text.isEmpty() || ! loadCurveText (text))
    {
        if (timeView)
            loadCurveText (flatTimeCurveText());
        else
            resetToIdentity();
    }
    // Set again after loading, so the session starts on nodes whatever the load selected. The
    // samples are then drawn from the loaded curve.
    tool = toolNodes;
    renderCurveSamples();
    finishOpening (true, false);
    dirty = true;
    startTimer (timerMs);
}

void FenkDrawEditor::openResponse (const juce::String& text, const juce::String& newTitle, juce::Colour colour,
                                   bool modThroughOn, bool modThroughAvailable)
{
    // Goes on before openRemap, so that the controls and the loading already see the response
    // mode.
    responseMode = true;
    openRemap (text, false, newTitle, colour, fenkremaptime::Cfg());
    // Shown off when unavailable, even if the stored setting is on. No notification is sent, so
    // opening does not pass for a click by the user.
    modThroughButton.setToggleState (modThroughOn && modThroughAvailable, juce::dontSendNotification);
    modThroughButton.setEnabled (modThroughAvailable);
    modThroughButton.setTooltip (
        modThroughAvailable
            ? "ON: modulation moves the knob along this curve. OFF: modulation is added on top of the curved value."
            : "MOD THROUGH CURVE is not available for this knob: its modulation is always added on top of the "
              "curved value.");
}

void FenkDrawEditor::openEq (const juce::String& text, const juce::String& newTitle, juce::Colour colour)
{
    eqMode = true;
    remapMode = false;
    msegMode = false;
    title = newTitle;
    openCommon (colour);
    eqHoverBand = -1;
    dragKind = 0;
    dragIndex = -1;
    eqModulatedView = false;
    // A drag or brush stroke left over from an earlier session must not continue in this one.
    shiftDragActive = false;
    brushActive = stepPainting = brushWidthDrag = false;
    // The plot's width decides the drawn samples: place it before loading.
    resized();
    fenkpost::FenkEqModel model;
    fenkpost::parseEqModel (text, model);
    loadEqModel (model);
    resized();
    refreshModulatedEq();
    finishOpening (false, false);
    dirty = true;
    startTimer (timerMs);
}

//==============================================================================
// Live sends

void FenkDrawEditor::timerCallback()
{
    // Turns the stroke so far into nodes while the pen is still down. It has to run before the
    // send, since what is sent is built from the curve and not from the raw stroke.
    auto convertChangedStroke = [this] {
        if (strokeActive && strokeChanged)
        {
            convertStrokeToNodes();
            strokeChanged = false;
        }
    };

    switch (getMode())
    {
        case Mode::response:
        case Mode::remap:
        {
            if (responseMode)
            {
                if (getSourceValue)
                    liveInputX = juce::jlimit (0.0f, 1.0f, getSourceValue());
            }
            else if (timeView)
            {
                if (getTimePlayhead)
                    timePlayhead = getTimePlayhead();
            }
            else if (getSourceValue)
            {
                float v = getSourceValue();
                // Moves a source of -1..1 to the plot's 0..1, so -0.5 becomes 0.25.
                if (bipolarSource)
                    v = v * 0.5f + 0.5f;
                liveInputX = juce::jlimit (0.0f, 1.0f, v);
            }
            convertChangedStroke();
            // The mark is cleared only after a callback has received the edit; with no callback
            // set, the edit stays pending.
            if (dirty)
            {
                if (responseMode)
                {
                    renderCurveSamples();
                    if (onLiveText)
                    {
                        onLiveText (curveText());
                        dirty = false;
                    }
                }
                else if (onLiveRemap)
                {
                    onLiveRemap (buildRemapEdit());
                    dirty = false;
                }
            }
            break;
        }
        case Mode::mseg:
            if (getMsegPlayhead)
                msegPlayhead = getMsegPlayhead();
            convertChangedStroke();
            if (dirty && onLiveText)
            {
                onLiveText (msegCurveText());
                dirty = false;
            }
            break;
        case Mode::eq:
            refreshModulatedEq();
            if (dirty && onLiveText)
            {
                onLiveText (writeEqText());
                dirty = false;
            }
            break;
        case Mode::drawWave:
            // DRAW WAVE never repaints from its timer: nothing on its canvas moves.
            if (dirty && liveAudition && onLiveCycle)
            {
                // The buffer lives only for this call, so a receiver must copy what it wants to
                // keep.
                std::vector<float> cycle ((size_t) cycleSize);
                renderOutputCycle (cycle.data());
                onLiveCycle (cycle.data());
                dirty = false;
            }
            return;
    }
    repaint();
}

//==============================================================================
// OK and CANCEL

void FenkDrawEditor::applyAndClose()
{
    // An unfinished stroke is closed first and the samples are drawn after it, so that OK includes
    // what the pen was still drawing.
    finishPenStroke();
    renderCurveSamples();
    switch (getMode())
    {
        case Mode::response:
        {
            applied = true;
            const int count = (int) samples.size();
            // A curve within 0.0025 of the diagonal at every sample counts as no curve and is
            // committed as empty text with true. With 101 samples, sample 50 must lie between
            // 0.4975 and 0.5025.
            bool identity = count >= 2;
            for (int i = 0; identity && i < count; ++i)
                identity = std::abs (samples[(size_t) i] - (float) i / (float) (count - 1)) <= 0.0025f;
            if (onCommitText)
                onCommitText (identity ? juce::String() : curveText(), identity);
            break;
        }
        case Mode::remap:
            applied = true;
            if (onCommitRemap)
                onCommitRemap (buildRemapEdit());
            break;
        case Mode::mseg:
            applied = true;
            if (onCommitText)
                onCommitText (msegCurveText(), false);
            break;
        case Mode::eq:
            applied = true;
            if (onCommitText)
                onCommitText (writeEqText(), false);
            break;
        case Mode::drawWave:
        {
            std::vector<float> cycle ((size_t) cycleSize);
            renderOutputCycle (cycle.data());
            applied = true;
            if (onCycleNodeText)
                onCycleNodeText (curveText());
            if (onApplyCycle)
                onApplyCycle (cycle.data());
            break;
        }
    }
    commitAndClose();
}

void FenkDrawEditor::commitAndClose()
{
    // Stopped first, so that no later tick sends an edit after the revert below.
    stopTimer();
    strokeActive = strokeChanged = false;
    // Cancel has two forms: the other modes ask the owner to revert, while a drawn wave sends its
    // opening cycle again, provided live audition is on and the copy has its full length.
    if (! applied)
    {
        if (getMode() != Mode::drawWave)
        {
            if (onRevert)
                onRevert();
        }
        else if (liveAudition && (int) openingCycle.size() == cycleSize && onLiveCycle)
        {
            onLiveCycle (openingCycle.data());
        }
    }
    setVisible (false);
    // Comes last, when the editor is already hidden and the commit or revert has gone out.
    if (onRequestClose)
        onRequestClose();
}

//==============================================================================
// Settings

int FenkDrawEditor::readIntSetting (const juce::String& key, int defaultValue) const
{
    // The reader and writer callbacks should be set as a pair: with only one of them, values are
    // written to one place and read from the other. The fallback map lasts only as long as this
    // editor.
    if (getIntSetting)
        return getIntSetting (key, defaultValue);
    const auto it = intSettingsFallback.find (key);
    return it != intSettingsFallback.end() ? it->second : defaultValue;
}

void FenkDrawEditor::writeIntSetting (const juce::String& key, int value)
{
    if (setIntSetting)
        setIntSetting (key, value);
    else
        intSettingsFallback[key] = value;
}

