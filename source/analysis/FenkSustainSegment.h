#pragma once

#include "analysis/FenkFrameAnalysis.h"

namespace FenkSampleImport
{
// The steady part of a sample on the frame RMS curve, and where its release
// begins. Frames are absolute frame indices of the frame analysis.
struct SustainSegment
{
    bool found = false;
    bool releaseFound = false; // the level falls away after the segment inside the range
    bool endReleased = false;  // found by the plateau-before-the-end rule
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    int32_t releaseFrame = 0; // last frame still at sustain level
    float level = 0.0f;       // mean raw RMS of the segment
    float peak = 0.0f;        // highest smoothed RMS before the segment, at least level
};

// The longest flat run of the smoothed level over [firstFrame, lastFrame]
// (clamped to the frames); preferring a later, clearly lower steady part.
SustainSegment findFlatSustain (const FrameAnalysis& frames, int32_t firstFrame, int32_t lastFrame,
                                float secondsPerFrame);

// A plateau followed by a fast drop near the end of the file (a held note
// released just before the sample ends).
SustainSegment findReleasedPlateau (const FrameAnalysis& frames, int32_t firstFrame, int32_t lastFrame,
                                    float secondsPerFrame);

// findFlatSustain, or findReleasedPlateau when the first finds nothing.
SustainSegment findSustainSegment (const FrameAnalysis& frames, int32_t firstFrame, int32_t lastFrame,
                                   float secondsPerFrame);
} // namespace FenkSampleImport
