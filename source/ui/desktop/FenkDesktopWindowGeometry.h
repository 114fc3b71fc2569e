#pragma once

#include <juce_graphics/juce_graphics.h>

// The sizing rules of the floating tool windows, as plain functions of their
// inputs (sizes in pixels; "at zoom 1" sizes are the content's layout size).
namespace fenkdesktop
{
// No width limit for the pane layouts.
constexpr int noFitLimit = 1000000;

// An X/Y pad popout of n panes: square cells with 10 px between and around
// them and 30 px more height; one row when the cells fit, else a grid.
// `available` is the usable width at zoom 1, `limit` a width limit at zoom 1.
juce::Point<int> xyPopoutLayoutSize (int panes, int available, int limit) noexcept;
// A MACRO popout of n panes: 130 x 122 px per pane plus 10 and 40.
juce::Point<int> macroPopoutLayoutSize (int panes, int available, int limit) noexcept;

// The LISTEN panel's design size, minimum and zoom range.
constexpr int listenWidth = 460, listenHeight = 605;
constexpr int listenMinWidth = 276, listenMinHeight = 363;
constexpr double listenMinZoom = 0.3;

// The zoom of a LISTEN panel opened with `storedZoom` in `area`: at most what
// the area holds, at least 0.3.
double listenOpeningZoom (double storedZoom, juce::Rectangle<int> area) noexcept;
// The LISTEN window size at a zoom.
juce::Point<int> listenSizeAt (double zoom) noexcept;

// Zoom steps of the standard windows: tenths, 0.6 .. 2.0.
constexpr double minZoom = 0.6, maxZoom = 2.0;
double roundedZoom (double requested) noexcept;
// The largest zoom step up to `requested` at which a window's minimum size
// (at zoom 1) still fits the area, so that a zoomed window is never squeezed
// below its minimum; at least the lowest step. A zoom off the steps stays as
// it is when it fits.
double zoomFittingArea (double requested, int minWidth, int minHeight, juce::Rectangle<int> area) noexcept;

// A size limited to the area, but never below the minimum unless the area is
// smaller: w in [min (minimum, area), area].
int limitToArea (int size, int minimum, int area) noexcept;
} // namespace fenkdesktop
