// Sample analysis benchmark: times the first analysis stages on a synthetic
// 10 s, 48 kHz stereo file (a 110 Hz saw through a low-pass whose cutoff
// swings three times, with an attack, decay, sustain and release).
//   fenk_bench_analysis [repeats]
#include "FenkBenchSignals.h"
#include "FenkBenchTiming.h"
#include "analysis/FenkEnvelopeModel.h"
#include "analysis/FenkFilterFit.h"
#include "analysis/FenkFrameAnalysis.h"
#include "analysis/FenkMotionCurve.h"
#include "analysis/FenkOnset.h"
#include "analysis/FenkPercussiveDecay.h"
#include "analysis/FenkSampleAudio.h"
#include "analysis/FenkSegmentShapeFit.h"
#include "analysis/FenkSustainSegment.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace FenkSampleImport;

namespace
{
// Writes a synthetic tone to a temporary WAV file and takes it through the analysis stages in the
// order they depend on each other: samples, frames, onset, sustain segment, then the envelope and
// filter fits. Each timed stage is a lambda, and those whose output is needed later store it in a
// local of main, where the next steps find the result of the last repeat. Small preparations
// between stages, such as the peak level, stay outside the timings.
constexpr double rate = 48000.0;

// An empty File means the write failed; main compares against that and stops before any stage
// runs.
juce::File writeTestFile()
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fenk-bench", ".wav");
    return fenkbench::writeWav24 (file, fenkbench::sweptSawTone (rate), rate) ? file : juce::File();
}

// Writes through references so that one helper can fill either the amp or the filter fields of the
// record.
void store (const EnvelopeStages& st, float& attack, float& decay, float& sustain, float& release)
{
    attack = st.attack;
    decay = st.decay;
    sustain = st.sustain;
    release = st.release;
}

} // namespace

int main (int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    const auto file = writeTestFile();
    if (file == juce::File())
        return 1;

    SampleAudio audio;
    FrameAnalysis frames;
    SustainSegment segment;
    FilterFit fit;
    FenkSampleAnalysis record;
    int onset = 0;
    std::vector<float> position;

    std::printf ("sample analysis stages, 10 s 48 kHz stereo, best of %d (ms)\n", repeats);
    auto row = [] (const char* name, double ms) { std::printf ("  %-28s %9.2f\n", name, ms); };
    double total = 0.0;
    // Runs fn once per repeat and adds only the best time to total, so the lambdas passed in must
    // bear being run several times.
    auto timed = [&] (const char* name, const std::function<void()>& fn) {
        const double ms = bestMs (repeats, fn);
        total += ms;
        row (name, ms);
    };

    timed ("readSampleAudio", [&] { audio = readSampleAudio (file); });
    timed ("analyseFrames", [&] { frames = analyseFrames (audio.mono, audio.sampleRate); });
    // Valid only after the analyseFrames stage has run; the frame range and the peak below depend
    // on it too.
    const auto spf = (float) frames.secondsPerFrame();
    const int first = frames.firstActiveFrame, last = frames.lastActiveFrame;
    // Both ends of the active range count, hence the <=. The peak is an input of detectFastAttack.
    float peakRms = 0.0f;
    for (int k = first; k <= last; ++k)
        peakRms = std::max (peakRms, frames.rms[(size_t) k]);

    timed ("findOnsetSample", [&] { onset = findOnsetSample (audio, audio.sampleRate); });
    timed ("detectFastAttack", [&] { (void) detectFastAttack (audio, audio.sampleRate, onset, peakRms); });
    timed ("findSustainSegment", [&] { segment = findSustainSegment (frames, first, last, spf); });
    // The held part ends where the release starts, or at the last active frame if no release was
    // found.
    const int end = segment.releaseFound ? segment.releaseFrame : last;
    timed ("fitFilterTrack", [&] {
        // Leaves out three frames at each edge, where attack and release would disturb the fit:
        // frames 0 to 100 become 3 to 97. With an end of 5 the max keeps the upper limit at 3
        // instead of letting it drop below the start.
        fit = fitFilterTrack (frames, std::min (first + 3, last), std::max (first + 3, end - 3), audio.sampleRate);
    });
    timed ("estimateAmpEnvelope", [&] {
        // Fills the amp fields of record, which the two stages after this one copy as their
        // starting point.
        store (estimateAmpEnvelope (frames.rms, first, last, spf, frames.frameSize / audio.sampleRate, segment),
               record.ampAttack, record.ampDecay, record.ampSustain, record.ampRelease);
    });
    timed ("fitAmpEnvelopeShapes", [&] {
        // Works on a copy, so each repeat starts from the same envelope and the later stages see
        // the record without these changes.
        auto r = record;
        fitAmpEnvelopeShapes (frames.rms, first, last, spf, segment, r);
    });
    timed ("fitPercussiveDecay", [&] {
        auto r = record;
        (void) fitPercussiveDecay (frames.rms, first, spf, segment, r);
    });

    // One entry per frame, so frame numbers such as first and end index this list directly. The
    // centroid, scaled by 1.6, serves as the cutoff estimate here, independent of the filter fit
    // above.
    position.clear();
    for (auto hz : frames.centroidHz)
        position.push_back (logFrequencyPosition (1.6f * hz));
    timed ("estimateEnvelopeStages", [&] {
        // The filter fields have to be in record before the shape fit and the motion curve read
        // it.
        store (estimateEnvelopeStages (position, first, end, spf), record.filterAttack, record.filterDecay,
               record.filterSustain, record.filterRelease);
    });
    timed ("fitFilterEnvelopeShapes", [&] {
        auto r = record;
        fitFilterEnvelopeShapes (position, first, end, spf, r, frames.rms);
    });
    MotionCurve mc;
    timed ("filterMotionCurve", [&] {
        // The + 1 makes the range include frame end, since the second iterator is exclusive. lo
        // and hi give the motion curve the span of positions within the held part.
        const auto [lo, hi] = std::minmax_element (position.begin() + first, position.begin() + end + 1);
        mc = filterMotionCurve (position, frames, std::min (first + 4, last), std::max (std::min (first + 4, last), end - 3),
                                onset / audio.sampleRate, record, *lo, *hi);
    });
    row ("total", total);

    std::printf ("frames %d, sustain %s (%d..%d), filter fitted %d type %d sweep %d, motion curve %s (%d points)\n",
                 frames.frameCount(), segment.found ? "found" : "none", segment.startFrame, segment.endFrame,
                 (int) fit.fitted, fit.filterType, (int) fit.sweep, mc.ok ? "yes" : "no", mc.pointCount);
    // Kept until the stages are done, as readSampleAudio opens the file again for each repeat.
    file.deleteFile();
    return 0;
}
