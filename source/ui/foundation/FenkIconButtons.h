#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/foundation/FenkIconSvg.h"

#include <memory>

// Small painted buttons of the top bar and panels; their owners decide what
// a click does. All paint the look-and-feel's button background first.

// The favourite star: accentA when starred, else dimText.
class FenkStarButton : public juce::Button
{
public:
    FenkStarButton();
    bool starred = false;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// UNDO (direction 0, the icon as stored) and REDO (mirrored).
class FenkArrowButton : public juce::Button
{
public:
    explicit FenkArrowButton (int direction);
    ~FenkArrowButton() override;

    int direction;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// The settings gear with two status dots: an update (upper, accentA) and a
// tuning in effect (lower, accentB).
class FenkGearButton : public juce::Button
{
public:
    FenkGearButton();
    ~FenkGearButton() override;

    bool tuningDot = false;
    bool updateDot = false;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour;

    void setTuningDot (bool on);
    void setUpdateDot (bool on);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// PANIC, painted as an exclamation mark.
class FenkPanicButton : public juce::Button
{
public:
    FenkPanicButton();
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// A sync-division caption with a two-part extra text in two inner labels.
class FenkSyncCaption : public juce::Label
{
public:
    FenkSyncCaption();
    ~FenkSyncCaption() override;

    juce::Label leftPart, rightPart;

    // Shows the two parts; the same parts as last time (and no colour set
    // since) change nothing.
    void setParts (const juce::String& left, const juce::String& right, bool dimmed);
    void resized() override;
    void colourChanged() override;

private:
    juce::String shownLeft, shownRight;
    bool shownDimmed = false, partsShown = false;
};

// Grows an editable label while its inline editor is open, about its
// vertical centre, and gives it its old bounds back afterwards.
void fenkGrowLabelEditor (juce::Label& label);
void fenkRestoreLabelBounds (juce::Label& label);

