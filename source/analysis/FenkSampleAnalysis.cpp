// The sample analysis driver: the order of the stages, what each is given and
// which result decides what. Every measurement itself lives in its own stage.
#include "analysis/FenkSampleAnalysis.h"

#include "analysis/FenkAirDecay.h"
#include "analysis/FenkBodyFormants.h"
#include "analysis/FenkCutoffCalibration.h"
#include "analysis/FenkCycleAnalyser.h"
#include "analysis/FenkEnvelopeModel.h"
#include "analysis/FenkFilterFit.h"
#include "analysis/FenkFrameAnalysis.h"
#include "analysis/FenkInharmonicity.h"
#include "analysis/FenkMotionCurve.h"
#include "analysis/FenkOnset.h"
#include "analysis/FenkPercussiveDecay.h"
#include "analysis/FenkPeriodSearch.h"
#include "analysis/FenkPeriodicModulation.h"
#include "analysis/FenkPitchAttack.h"
#include "analysis/FenkPitchEnvelope.h"
#include "analysis/FenkResoFit.h"
#include "analysis/FenkResonancePeak.h"
#include "analysis/FenkSampleAudio.h"
#include "analysis/FenkSegmentShapeFit.h"
#include "analysis/FenkSpectralPitch.h"
#include "analysis/FenkStereoAnalysis.h"
#include "analysis/FenkSustainSegment.h"
#include "analysis/FenkUnisonDetune.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace FenkSampleImport
{
namespace
{
// Turns one sample into an analysis record and two engine cycles of 4096 values by running the
// measuring stages in a fixed order. AnalysisRun is the shared state: a stage reads what earlier
// ones left there, such as frames, segment, fundamental and cycle position, and adds its findings
// to the record r. The order matters, because the fundamental is corrected in several steps before
// the cycle is measured, and an LFO or unison found later withdraws an earlier cutoff curve. Audio
// outside -1..1 is scaled in a copy first. A refusal returns a record with its reason, and valid
// is set at the very end.
constexpr double pi = 3.14159265358979323846;
constexpr int32_t minimumSamples = 8192;
// Below the last bit of a 24-bit file: nothing to analyse.
constexpr float silenceLevel = 1.0e-6f;

// An index past either end gives the nearest end value and an empty track gives 0, so tracks of
// different lengths can be read with one frame number.
float valueAt (const std::vector<float>& v, int32_t i)
{
    if (v.empty())
        return 0.0f;
    return v[(size_t) std::clamp<int32_t> (i, 0, (int32_t) v.size() - 1)];
}

// Both ends are inclusive. An empty range gives 0, and so does a range without positive values.
float largestIn (const std::vector<float>& v, int32_t from, int32_t to)
{
    float best = 0.0f;
    for (int32_t i = std::max (from, 0); i <= to && i < (int32_t) v.size(); ++i)
        best = std::max (best, v[(size_t) i]);
    return best;
}

void rangeOf (const std::vector<float>& v, int32_t from, int32_t to, float& low, float& high)
{
    low = std::numeric_limits<float>::max();
    high = std::numeric_limits<float>::lowest();
    for (int32_t i = std::max (from, 0); i <= to && i < (int32_t) v.size(); ++i)
    {
        low = std::min (low, v[(size_t) i]);
        high = std::max (high, v[(size_t) i]);
    }
    // No frame was in the range, so both limits take the nearest value instead of the extreme
    // start values.
    if (low > high)
        low = high = valueAt (v, from);
}

// Halves away from zero.
double roundHalfAway (double x) { return x < 0.0 ? -std::floor (-x + 0.5) : std::floor (x + 0.5); }

// The standard deviation over the band centres of the fitted filter's
// response at one cutoff: how strongly the filter colours that frame.
double filterColouringDb (const FilterFit& fit, const FrameAnalysis& frames, double cutoffHz)
{
    if (frames.bandCentresHz.empty())
        return 0.0;
    double sum = 0.0, sq = 0.0;
    for (auto centre : frames.bandCentresHz)
    {
        const double db = configurationResponseDb (fit.filterType, fit.twoStage != 0, fit.resonance, centre,
                                                   cutoffHz, frames.sampleRate);
        sum += db;
        sq += db * db;
    }
    const double n = (double) frames.bandCentresHz.size();
    const double mean = sum / n;
    // For a flat response, rounding can put the mean square slightly below the squared mean; the
    // clamp keeps the root real. A flat response scores 0, the least colouring.
    return std::sqrt (std::max (0.0, sq / n - mean * mean));
}

// A frame around which a cycle can be measured, with the longest window in samples that its
// distance to both ends allows.
struct CycleCandidate
{
    int32_t frame = 0;
    double capacity = 0.0;
};

// The deviation in cents of the fitted pitch envelope t seconds after the onset.
double pitchEnvelopeDeviation (const FenkSampleAnalysis& r, double t)
{
    // The attack runs from 0 to the full depth and the decay from the full depth back to 0, each
    // over the elapsed fraction of its own time. The small divisor floor covers a length of zero.
    if (r.pitchEnvelopeHasAttack && t < r.pitchEnvelopeAttackTime)
        return r.pitchEnvelopeCents
               * shapeValue (r.pitchEnvelopeAttackType, r.pitchEnvelopeAttackBend, 0.0f, 1.0f,
                             (float) (t / std::max (r.pitchEnvelopeAttackTime, 1.0e-6f)));
    // The decay clock starts where the attack ends: with an attack of 0.1 s, t = 0.25 s lies 0.15
    // s into the decay. After the decay the deviation is 0.
    const double t2 = t - (r.pitchEnvelopeHasAttack ? r.pitchEnvelopeAttackTime : 0.0f);
    if (t2 < r.pitchEnvelopeDecay)
        return r.pitchEnvelopeCents
               * shapeValue (r.pitchEnvelopeDecayType, r.pitchEnvelopeDecayBend, 1.0f, 0.0f,
                             (float) (t2 / std::max (r.pitchEnvelopeDecay, 1.0e-6f)));
    return 0.0;
}

// Removes outliers of one or two frames without smearing a step. The edge value is repeated past
// the ends, so frame 0 sees v0, v0, v0, v1, v2 and keeps its own value.
std::vector<float> medianOfFive (const std::vector<float>& v)
{
    std::vector<float> out (v.size());
    const int32_t n = (int32_t) v.size();
    for (int32_t i = 0; i < n; ++i)
    {
        float w[5];
        for (int32_t k = 0; k < 5; ++k)
            w[k] = v[(size_t) std::clamp (i + k - 2, 0, n - 1)];
        std::nth_element (w, w + 2, w + 5);
        out[(size_t) i] = w[2];
    }
    return out;
}

// The fine tune in cents (0 under 3 cents, else whole cents) of a fundamental,
// with an extra offset added before the threshold.
float fineTuneOf (double fundamentalHz, double extraCents)
{
    // Semitones from 440 Hz, of which the distance to the nearest whole one is kept. 445 Hz lies
    // 19.56 cents above and gives 20; 440.5 Hz lies 1.97 cents above and gives 0.
    const double s = 12.0 * std::log2 (fundamentalHz / 440.0);
    const double dev = (s - roundHalfAway (s)) * 100.0 + extraCents;
    return std::abs (dev) < 3.0 ? 0.0f : (float) roundHalfAway (dev);
}

void setEngineNoise (FenkSampleAnalysis& r, bool engineB, const NoiseSettings& noise)
{
    (engineB ? r.airB : r.airA) = noise.air;
    (engineB ? r.airColourB : r.airColourA) = noise.airColour;
    (engineB ? r.weightB : r.weightA) = noise.weight;
    (engineB ? r.meshB : r.meshA) = noise.mesh;
}

// The filter envelope's stages and segment shapes from a position curve.
void fitFilterEnvelope (const std::vector<float>& position, int32_t first, int32_t stop, float spf,
                        const std::vector<float>& rms, FenkSampleAnalysis& record)
{
    // The stages are stored first because the shape fit is handed the same record.
    const auto stages = estimateEnvelopeStages (position, first, stop, spf);
    record.filterAttack = stages.attack;
    record.filterDecay = stages.decay;
    record.filterSustain = stages.sustain;
    record.filterRelease = stages.release;
    fitFilterEnvelopeShapes (position, first, stop, spf, record, rms);
}

// The waveform fit of an import LFO.
void takeShape (FenkImportLfo& lfo, const ModulationShapeFit& shape)
{
    // The depth is left to the caller, since level, brightness and pitch each work it out in their
    // own unit.
    lfo.rateHz = shape.rateHz;
    lfo.shape = shape.shape;
    lfo.flip = shape.inverted ? 1 : 0;
    lfo.retrig = shape.retrigger;
}
} // namespace

juce::String analysisFailureText (AnalysisFailure failure)
{
    switch (failure)
    {
        case AnalysisFailure::unreadable: return "The audio file could not be read.";
        case AnalysisFailure::tooShort:   return "The audio file is too short to analyse.";
        case AnalysisFailure::silent:     return "The audio file is silent.";
        case AnalysisFailure::outOfRange: return "The audio file holds values too large to analyse.";
        case AnalysisFailure::none:       break;
    }
    return {};
}

// Values that are not supported by the measures stay neutral: no air, a colour of 0.5, and mesh
// and weight at their defaults.
NoiseSettings deriveNoiseSettings (const CycleMeasures& m, bool pitchFound, bool modulated, double sampleRate)
{
    NoiseSettings out;
    const bool noisyGaps = m.gapExcessDb > 8.0f;
    float level = m.noiseColourValid ? m.whiteNoiseToHarmonicDb : m.noiseToHarmonicDb;
    // Without a noise colour the overall ratio is used, unless a sound of at most 24 harmonics has
    // it more than 6 dB above the upper ratio while its gaps hold at least 5 dB of excess. With
    // -30 dB overall and -40 dB above, the level becomes -40 dB.
    if (! m.noiseColourValid && m.upperNoiseValid && m.gapExcessDb >= 5.0f && m.harmonicCount <= 24
        && m.noiseToHarmonicDb > m.upperNoiseToHarmonicDb + 6.0f)
        level = m.upperNoiseToHarmonicDb;

    // In a modulated sound, partials off the harmonic grid fill the gaps and would be counted as
    // noise, so it gets no air. A gap excess above 8 dB is treated the same way.
    out.air = (modulated || noisyGaps) ? 0.0f : levelAmount (level, sampleRate);
    out.airColour = (! modulated && m.noiseColourValid && out.air >= 0.04f) ? m.noiseColour : 0.5f;

    if (out.air > 0.0f && m.gapCoherenceValid)
    {
        // Coherence and sidebands give half of the mesh each. A coherence of 0.185 is halfway
        // through 0.04..0.33 and adds 0.25; a sideband excess of 10.5 dB adds the full 0.5, for
        // 0.75 in all. A sum below 0.1 counts as none.
        const float mesh = 0.5f * std::clamp ((m.gapCoherence - 0.04f) / 0.29f, 0.0f, 1.0f)
                           + 0.5f * std::clamp (m.sidebandExcessDb / 10.5f, 0.0f, 1.0f);
        out.mesh = mesh < 0.1f ? 0.0f : mesh;
    }

    // The ratio is used as the weight directly, from 0.08 up to a cap of 1. A fundamental that was
    // not measured gives nothing to compare with.
    if (pitchFound && ! modulated && m.fundamentalMeasured && m.subharmonicRatio >= 0.08f)
        out.weight = std::min (m.subharmonicRatio, 1.0f);
    return out;
}

namespace
{
FenkSampleAnalysis analyseBoundedAudio (const SampleAudio& audio, float* frameA, float* frameB);

// Audio whose samples are all finite and within -1..1 as it is; other audio
// (a float file holding garbage, a burst far above full scale) as a copy with
// the samples that are not finite silenced and the rest scaled to unit peak,
// so that no stage's sums, squares or spectra leave the float range. Every
// measure is relative, so the scale changes none.
std::optional<SampleAudio> boundedCopyOf (const SampleAudio& audio)
{
    // One peak is taken over all three channels, so scaling keeps the left to right ratio that the
    // stereo stage measures.
    float peak = 0.0f;
    bool finite = true;
    for (const auto* channel : { &audio.mono, &audio.left, &audio.right })
        for (const float x : *channel)
        {
            if (std::isfinite (x))
                peak = std::max (peak, std::abs (x));
            else
                finite = false;
        }
    if (finite && peak <= 1.0f)
        return std::nullopt;

    SampleAudio copy = audio;
    const float scale = peak > 1.0f ? 1.0f / peak : 1.0f;
    for (auto* channel : { &copy.mono, &copy.left, &copy.right })
        for (float& x : *channel)
            x = std::isfinite (x) ? std::clamp (x * scale, -1.0f, 1.0f) : 0.0f;
    return copy;
}
} // namespace

FenkSampleAnalysis analyseSampleAudio (const SampleAudio& audio, float* frameA, float* frameB)
{
    // The copy lives until the call returns, which it must, since the run holds references into
    // the audio.
    if (const auto bounded = boundedCopyOf (audio))
        return analyseBoundedAudio (*bounded, frameA, frameB);
    return analyseBoundedAudio (audio, frameA, frameB);
}

namespace
{
// What the stages hand each other: the audio, the frame analysis and the
// choices later stages build on. The result fills as the stages run.
struct AnalysisRun
{
    // Audio and mono are held by reference, so the audio has to outlive the run.
    explicit AnalysisRun (const SampleAudio& a)
        : audio (a), mono (a.mono), sr (a.sampleRate), length ((int32_t) a.mono.size()) {}

    const SampleAudio& audio;
    const std::vector<float>& mono;
    const double sr;
    const int32_t length;
    FenkSampleAnalysis r;

    // Frames and onset.
    FrameAnalysis frames;
    int32_t frameCount = 0, hop = 0, frameSize = 0;
    int32_t first = 0, last = 0;   // the first and last active frames
    float spf = 0.0f;              // seconds per frame
    int32_t onset = 0;
    double onsetSeconds = 0.0;

    // Segment, filter and level.
    SustainSegment segment;
    FilterFit fit;
    int32_t end = 0;               // the segment's release frame, else the last active frame
    // Largest frame level of the active range, taken after the filter's effect has been divided
    // out.
    float peakRms = 0.0f;

    // Pitch and the frequency tracks.
    int32_t noteCentre = 0;        // sample
    std::vector<float> brightness, track;

    // The cycle the engines take and what it is measured with.
    int32_t cycleFrame = 0, cycleWindow = 8192, cycleCentre = 0;
    double stiffness = 0.0, f0 = 0.0;
    // Rejected means that a curve was fitted but the track lies far above it. fitFilterMotion
    // holds a pitched sound's filter fixed when there is neither a valid nor a rejected curve.
    bool calibrationValid = false, calibrationRejected = false;
    // Cutoff in Hz for each frame, filled only after a valid calibration; 0 where the track has no
    // usable value.
    std::vector<float> cutoffTrack;
    bool anyLfo = false, modulated = false;
    // Cutoff in Hz at the cycle frame, shared by the resonance, weighting and body stages.
    float cutoffAtCycle = 0.0f;
    ResonancePeak resonancePeak;
    std::vector<float> weighting;  // 8192 bins when the cycle is weighted
    BodyFormants formants;
    std::vector<float> cycleA, cycleB;

    double frameTime (int32_t i) const { return frames.frameTimeSeconds (i); }
    int32_t centreSampleOf (int32_t i) const { return i * hop + frameSize / 2; }
    int32_t segmentEnd() const { return segment.releaseFound ? segment.releaseFrame : last; }
    // Null unless a stage has filled all 8192 bins, from the fitted filter or from the body
    // formants.
    const float* weights() const { return weighting.size() == 8192 ? weighting.data() : nullptr; }

    // The stages, in the order the driver runs them.
    bool refuseUnusable();
    bool analyseFramesAndOnset();
    void findSegment();
    void fitFilter();
    void removeFilterFromLevel();
    void searchPeriod();
    void checkPitchAtNoteCentre();
    void findGlidePitch();
    void checkOctave();
    void findPitchEnvelope();
    void trackFrequencies();
    void chooseCycle();
    void refineFundamentalAtCycle();
    void calibrateCutoff();
    void fitAmplitudeEnvelope();
    void fitFilterMotion();
    void findPeriodicModulation();
    void findUnison();
    void findResonance();
    void weightAgainstFilter();
    void findBodyFormants();
    void buildEngineCycles();
    void takeBodyValues();
    void analyseStereo();
    void findAirEnvelope();
    void setFineTune();
    void fitResonator();
};

// Reading and the refusals: no audio, too short, silent.
bool AnalysisRun::refuseUnusable()
{
    // Tested before the length, so that audio without samples gets its own reason instead of
    // tooShort.
    if (mono.empty())
    {
        r.failure = AnalysisFailure::unreadable;
        return false;
    }
    if (length < minimumSamples)
    {
        r.failure = AnalysisFailure::tooShort;
        return false;
    }
    float peak = 0.0f;
    for (auto x : mono)
        peak = std::max (peak, std::abs (x));
    if (! (peak >= silenceLevel))
    {
        r.failure = AnalysisFailure::silent;
        return false;
    }
    r.channelCount = audio.numChannels;
    r.stereo = r.channelCount > 1;
    return true;
}

// Frames and onset.
bool AnalysisRun::analyseFramesAndOnset()
{
    frames = analyseFrames (mono, sr);
    frameCount = frames.frameCount();
    if (frameCount <= 0)
    {
        r.failure = AnalysisFailure::tooShort;
        return false;
    }
    hop = frames.hop;
    frameSize = frames.frameSize;
    // Keeps 0 <= first <= last < frameCount for the later loops, whatever the frame analysis
    // reports.
    first = std::clamp (frames.firstActiveFrame, 0, frameCount - 1);
    last = std::clamp (frames.lastActiveFrame, first, frameCount - 1);
    spf = (float) frames.secondsPerFrame();
    // The onset is a sample position found on the audio itself, so it is not tied to the frame
    // grid.
    onset = findOnsetSample (audio, sr);
    onsetSeconds = onset / sr;
    return true;
}

// Sustain segment (found again once the level is freed of the filter).
void AnalysisRun::findSegment()
{
    // The filter fit needs a segment, and a swept filter changes the level the segment is found
    // on. A sweep therefore brings a second call, made on the corrected level.
    segment = findSustainSegment (frames, first, last, spf);
    if (segment.releaseFound)
        r.releaseSeconds = (float) frameTime (segment.releaseFrame);
}

// Filter fit.
void AnalysisRun::fitFilter()
{
    // Three frames at either end stay out of the fit: first 10 and a release at frame 60 give
    // 13..57. In a short sound the end does not fall below first + 3.
    fit = fitFilterTrack (frames, std::min (first + 3, last), std::max (first + 3, segmentEnd() - 3), sr);
    r.filterSweep = fit.sweep;
    // The record uses the filter parameter's numbering, where the fit's type 3 is 7. The response
    // functions are given fit.filterType, so the two must not be mixed.
    r.filterType = fit.filterType == 3 ? 7 : fit.filterType;
    r.filterSlope = fit.twoStage;
}

// The level without the filter's effect, and the segment found on it.
void AnalysisRun::removeFilterFromLevel()
{
    if (r.filterSweep && (int32_t) fit.powerRatioPerFrame.size() == frameCount)
    {
        // The ratio is a power and the level an amplitude, hence the root: a frame left with a
        // quarter of its power is doubled. The floor limits the gain to about 31600. Later stages
        // all read this corrected level.
        for (int32_t i = 0; i < frameCount; ++i)
            frames.rms[(size_t) i] /= std::sqrt (std::max (fit.powerRatioPerFrame[(size_t) i], 1.0e-9f));
        findSegment();
    }
    // Both values depend on the final segment and level, so they are set after the correction, and
    // also when there was no sweep.
    end = segmentEnd();
    peakRms = largestIn (frames.rms, first, last);
}

// Period search over seven windows.
void AnalysisRun::searchPeriod()
{
    const int32_t window = std::min (length, 16384);
    float bestClarity = 0.0f;
    double fundamental = 0.0;
    for (int32_t k = 0; k <= 6; ++k)
    {
        // Seven frames spread evenly over the active range: first 10 and last 70 give 10, 20, up
        // to 70.
        const int32_t centreFrame = first + k * (last - first) / 6;
        // Near the ends the window is shifted inwards instead of shortened, so it may be off its
        // frame's centre but stays inside the audio.
        const int32_t start = std::clamp (centreSampleOf (centreFrame) - window / 2, 0, std::max (length - window, 0));
        float clarity = 0.0f;
        const double period = findPeriod (mono.data() + start, window, sr, &clarity);
        // The clearest window decides, and the earliest one on a tie. If no window has a period
        // the fundamental stays 0, which means no pitch.
        if (period > 0.0 && clarity > bestClarity)
        {
            fundamental = sr / period;
            bestClarity = clarity;
        }
    }
    r.fundamentalHz = (float) fundamental;
    r.pitchFound = r.fundamentalHz > 0.0f;
}

// Pitch checks at the note centre: a chord's lowest note, a subharmonic.
void AnalysisRun::checkPitchAtNoteCentre()
{
    // The middle of the sustain segment, or of the whole active range when there is none.
    const int32_t noteCentreFrame = segment.found ? (segment.startFrame + segment.endFrame) / 2 : (first + last) / 2;
    noteCentre = std::clamp (centreSampleOf (noteCentreFrame), 0, length - 1);
    if (r.pitchFound)
    {
        // Notes sounding together can share a period longer than that of any one of them: 200 Hz
        // and 300 Hz repeat at 100 Hz. A lowest note within 18..1200 Hz therefore replaces the
        // result of the period search.
        const auto note = findLowestNote (audio, noteCentre, sr);
        if (note.found && note.frequencyHz >= 18.0 && note.frequencyHz <= 1200.0)
        {
            r.fundamentalHz = (float) note.frequencyHz;
            r.chordDetected = true;
            r.lowestNoteHz = (float) note.frequencyHz;
            r.detectedNoteCount = note.noteRoots;
        }
        if (! r.chordDetected)
        {
            // A divisor of 2 turns 220 Hz into 110 Hz. A chord is left out because its note came
            // from a search of its own.
            const int32_t d = subharmonicDivisor (audio, noteCentre, sr, r.fundamentalHz);
            if (d > 1)
                r.fundamentalHz /= (float) d;
        }
    }
}

// A sound that glides over an octave.
void AnalysisRun::findGlidePitch()
{
    // Tried only when the period search found nothing. The glidePitch flag later keeps the filter
    // fixed, counts as modulation and skips the octave check and the resonator.
    if (! r.pitchFound)
    {
        const auto glide = estimateGlidePitch (audio, sr, first * hop, last * hop + frameSize, frames.rms, hop, frameSize);
        if (glide.found && glide.settledHz >= 18.0 && glide.settledHz <= 1200.0)
        {
            r.fundamentalHz = (float) glide.settledHz;
            r.pitchFound = true;
            r.glidePitch = true;
        }
    }
}

// Octave check.
void AnalysisRun::checkOctave()
{
    // Comes after the subharmonic division, so it tests the corrected fundamental. Chord and glide
    // frequencies are left as their own searches gave them.
    if (r.pitchFound && ! r.chordDetected && ! r.glidePitch && isOctaveHigher (audio, noteCentre, sr, r.fundamentalHz))
        r.fundamentalHz *= 2.0f;
}

// Pitch envelope.
void AnalysisRun::findPitchEnvelope()
{
    if (r.pitchFound)
    {
        const int32_t endSample = std::min (last * hop + frameSize / 2, length - 1);
        auto pe = fitPitchEnvelope (audio, sr, r.fundamentalHz, onset, endSample, 0.6f);
        if (pe.pointCount > 15)
        {
            // The refinement works on a copy, so a failed attempt leaves the plain fit's envelope
            // as it was and hands over just its residuals and track.
            auto copy = pe;
            if (refinePitchEnvelopeAttack (audio, sr, r.fundamentalHz, onset, copy))
                pe = std::move (copy);
            else
            {
                pe.plainResidualRatio = copy.plainResidualRatio;
                pe.attackResidualRatio = copy.attackResidualRatio;
                pe.trackTimes = std::move (copy.trackTimes);
                pe.trackCents = std::move (copy.trackCents);
            }
        }
        if (pe.found)
        {
            r.pitchEnvelopeFound = true;
            r.pitchEnvelopeCents = pe.depthCents;
            r.pitchEnvelopeDecay = pe.decayTime;
            r.pitchEnvelopeDecayType = pe.decayShape;
            r.pitchEnvelopeDecayBend = pe.decayBend;
            r.pitchEnvelopeSettleCents = pe.settleCents;
            r.pitchEnvelopeAttackTime = pe.attackTime;
            r.pitchEnvelopeAttackType = pe.attackShape;
            r.pitchEnvelopeAttackBend = pe.attackBend;
            r.pitchEnvelopeHasAttack = pe.hasAttack;
        }
    }
}

// Frequency tracks without the pitch envelope.
void AnalysisRun::trackFrequencies()
{
    // Working copies: the pitch envelope is taken out of these, while the curves in frames stay as
    // measured.
    brightness = frames.centroidHz;
    track = r.pitchFound ? frames.bandFrequencyHz : frames.centroidHz;
    if (r.pitchEnvelopeFound)
    {
        for (int32_t i = 0; i < frameCount; ++i)
        {
            const double deviation = pitchEnvelopeDeviation (r, frameTime (i) - onsetSeconds);
            // The inverse of the deviation in cents: a frame that is 1200 cents sharp has its
            // frequencies halved. What movement is left can then be put down to the filter or to
            // modulation.
            const auto factor = (float) std::pow (2.0, -deviation / 1200.0);
            if (i < (int32_t) brightness.size())
                brightness[(size_t) i] *= factor;
            if (i < (int32_t) track.size())
                track[(size_t) i] *= factor;
        }
    }
    // Smoothed after the envelope is removed, so that its slope does not take part in the median.
    if (r.pitchFound && track.size() >= 5)
        track = medianOfFive (track);
}

// Cycle position and window.
void AnalysisRun::chooseCycle()
{
    // Scales the margins with the frame size: 1 for frames of 2048 samples, 2 for 4096.
    const int32_t m = std::max (1, frameSize / 2048);
    // 16384 samples up to 48 kHz, and in proportion above it: 32768 at 96 kHz.
    const double maxWindow = std::max (sr / 48000.0, 1.0) * 16384.0;
    double wanted = 4096.0;
    // Twelve periods, but at least 4096 samples. At 48 kHz a 100 Hz tone asks for 5760, while 440
    // Hz would need just 1309 and gets 4096.
    if (r.pitchFound)
        wanted = std::min (std::max (sr * 12.0 / r.fundamentalHz, 4096.0), maxWindow);
    // One and a half times the length of the pitch envelope, in samples. Cycle frames keep this
    // distance from the start so that the pitch has settled.
    const double settle = r.pitchEnvelopeFound
                              ? ((r.pitchEnvelopeHasAttack ? r.pitchEnvelopeAttackTime : 0.0f) + r.pitchEnvelopeDecay)
                                    * 1.5 * sr
                              : 0.0;

    const auto cycleFrameCandidates = [&] (double minMargin, double window)
    {
        std::vector<CycleCandidate> list;
        for (int32_t i = first; i <= last; ++i)
        {
            const double startMargin = (double) (i - first) * hop - 600.0 * m - settle;
            const double endMargin = (double) (end - i) * hop;
            // The shorter side decides how wide a window may be: 4000 samples on that side allow
            // 8800.
            const double capacity = std::min (2.2 * std::min (startMargin, endMargin), maxWindow);
            if (startMargin >= minMargin && endMargin >= minMargin && capacity >= window)
                list.push_back ({ i, capacity });
        }
        return list;
    };

    // Three tries from strict to loose: the wanted window, then a shorter one with the same
    // margins, then smaller margins as well. The first try that yields frames is used.
    auto candidates = cycleFrameCandidates (3072.0 * m, wanted);
    if (candidates.empty())
        candidates = cycleFrameCandidates (3072.0 * m, 2048.0 * m);
    if (candidates.empty())
        candidates = cycleFrameCandidates (1024.0 * m, 1024.0 * m);

    cycleFrame = first;
    cycleWindow = 8192;
    if (! candidates.empty())
    {
        std::vector<double> score (candidates.size());
        double threshold = 0.0;
        if (r.filterSweep)
        {
            double lowest = std::numeric_limits<double>::max();
            for (size_t c = 0; c < candidates.size(); ++c)
            {
                score[c] = filterColouringDb (fit, frames, valueAt (fit.cutoffHzPerFrame, candidates[c].frame));
                lowest = std::min (lowest, score[c]);
            }
            // With a swept filter, frames within 0.75 dB of the least coloured one qualify, since
            // there the filter distorts the harmonic levels least.
            threshold = lowest + 0.75;
        }
        float brightest = 0.0f;
        for (const auto& c : candidates)
            brightest = std::max (brightest, valueAt (brightness, c.frame));

        const CycleCandidate* chosen = nullptr;
        for (size_t c = 0; c < candidates.size(); ++c)
        {
            // Without a sweep a frame qualifies within 3 % of the brightest candidate. Among
            // qualifying frames the one with the widest window wins, the earliest on a tie.
            const bool eligible = r.filterSweep ? score[c] <= threshold
                                                : valueAt (brightness, candidates[c].frame) >= 0.97f * brightest;
            if (eligible && (chosen == nullptr || candidates[c].capacity > chosen->capacity))
                chosen = &candidates[c];
        }
        // Covers scores that compare as false, such as NaN, where no frame qualifies.
        if (chosen == nullptr)
            chosen = &candidates.front();
        cycleFrame = chosen->frame;
        // The window ends at 16384 samples even where a higher sample rate allowed a larger
        // capacity.
        cycleWindow = (int32_t) std::clamp (chosen->capacity, 2048.0 * m, 16384.0);
    }
    else
    {
        // No frame has enough room, so the brightest one is taken with the default window of 8192.
        // Starting at -1 lets a brightness of 0 count, which makes the first frame win in a dark
        // sound.
        float brightest = -1.0f;
        for (int32_t i = first; i <= last; ++i)
            if (valueAt (brightness, i) > brightest)
            {
                brightest = valueAt (brightness, i);
                cycleFrame = i;
            }
    }
    cycleCentre = centreSampleOf (cycleFrame);
    // With at least 16386 samples of audio this leaves 8192 samples on either side of the centre.
    cycleCentre = cycleCentre > 8192 ? std::max (0, std::min (cycleCentre, length - 8193)) : 8193;
}

// Inharmonicity, or a refined fundamental.
void AnalysisRun::refineFundamentalAtCycle()
{
    stiffness = 0.0;
    if (r.pitchFound)
    {
        // Either way the fundamental is measured again at the cycle. A valid inharmonicity fit
        // also supplies the stiffness that later measurements are given; without one it stays 0.
        const auto ih = estimateInharmonicity (mono, cycleCentre, sr, r.fundamentalHz, cycleWindow);
        if (ih.valid)
        {
            r.fundamentalHz = (float) ih.fundamentalHz;
            r.inharmonicityFound = true;
            r.stiffness = (float) ih.stiffness;
            r.stretchExponent = (float) ih.stretchExponent;
            stiffness = ih.stiffness;
        }
        else
            r.fundamentalHz = (float) refineFundamental (mono, cycleCentre, sr, r.fundamentalHz);
    }
    // An f0 of 0 tells the later stages that the sound has no pitch.
    f0 = r.pitchFound ? (double) r.fundamentalHz : 0.0;
}

// Cutoff calibration: brightness to cutoff.
void AnalysisRun::calibrateCutoff()
{
    if (r.pitchFound)
    {
        const int32_t from = std::min (first + 3, last);
        const int32_t to = std::min (std::max (first + 3, end - 3), last);
        // Looks for the frame with the highest track value among those at 35 % of the peak level
        // or more. The calibration starts from its harmonics, and a darker frame would already
        // lack the upper ones.
        int32_t calibrationFrame = -1;
        float trackAtCalibration = 0.0f;
        for (int32_t i = from; i <= to; ++i)
            if (valueAt (frames.rms, i) >= 0.35f * peakRms
                && (calibrationFrame < 0 || valueAt (track, i) > trackAtCalibration))
            {
                calibrationFrame = i;
                trackAtCalibration = valueAt (track, i);
            }
        // No frame in the range is loud enough, so the cycle frame is used.
        if (calibrationFrame < 0)
        {
            calibrationFrame = cycleFrame;
            trackAtCalibration = valueAt (track, cycleFrame);
        }

        const int32_t centre = std::max (8193, std::min (centreSampleOf (calibrationFrame), length - 8193));
        // The harmonic magnitudes are what is needed here. The cycle written to scratch is
        // dropped, and no weighting is passed.
        std::vector<float> scratch (4096, 0.0f);
        CycleMeasures measures;
        int32_t harmonicCount = 256;
        float noiseRatio = -200.0f;
        analyseCycle (mono, centre, sr, f0, scratch.data(), nullptr, cycleWindow, &harmonicCount, &noiseRatio,
                      &measures, stiffness);
        const auto curve = calibrateCutoffCurve (measures.harmonicMagnitude.data(), f0, stiffness, sr, frameSize,
                                                 harmonicCount, frames);
        // The lookup below reads the last entry and indexes both lists with the same number, so
        // they must be filled and equally long.
        calibrationValid = curve.valid && ! curve.logCentroid.empty() && ! curve.logCutoff.empty()
                           && curve.logCentroid.size() == curve.logCutoff.size();
        // A track more than 1.5 times above the curve's top cannot be read from it: with a top of
        // 2000 Hz, anything over 3000 Hz rejects the curve.
        if (calibrationValid && trackAtCalibration > 1.5 * std::exp (curve.logCentroid.back()))
        {
            calibrationValid = false;
            calibrationRejected = true;
        }

        if (calibrationValid)
        {
            // No cutoff goes below one and a half times the fundamental, or below 30 Hz: a 100 Hz
            // tone has a lower limit of 150 Hz.
            const double minCutoff = std::max (1.5 * f0, 30.0);
            const auto& lc = curve.logCentroid;
            const auto& lf = curve.logCutoff;
            const size_t n = lc.size();
            size_t lead = 0;
            // Skips a run of equal centroids at the start. Values at or below it take the cutoff
            // of the run's last entry.
            while (lead + 1 < n && std::abs (lc[lead + 1] - lc[0]) <= 1e-9)
                ++lead;
            cutoffTrack.assign ((size_t) frameCount, 0.0f);
            for (int32_t i = 0; i < frameCount; ++i)
            {
                const float v = valueAt (track, i);
                // Negated so that NaN is skipped along with zero and negative values, none of
                // which has a usable logarithm.
                if (! (v > 0.0f))
                    continue;
                const double x = std::log (v / curve.centroidScale);
                double logCut;
                if (x <= lc[lead])
                    logCut = lf[lead];
                else if (x >= lc.back())
                    logCut = lf.back();
                else
                {
                    // Interpolates between logarithms: halfway between entries for 500 Hz and 2000
                    // Hz lies 1000 Hz. Values beyond either end of the curve took the end entry
                    // above.
                    size_t k = 1;
                    while (k < n && lc[k] < x)
                        ++k;
                    k = std::min (k, n - 1);
                    // Equal neighbours would make the interpolation divide by zero.
                    if (lc[k] == lc[k - 1])
                        logCut = lf[k - 1];
                    else
                        logCut = lf[k - 1] + (lf[k] - lf[k - 1]) * (x - lc[k - 1]) / (lc[k] - lc[k - 1]);
                }
                cutoffTrack[(size_t) i] = (float) std::max (std::exp (logCut), minCutoff);
            }
        }
    }
}

// Amplitude envelope.
void AnalysisRun::fitAmplitudeEnvelope()
{
    // Uses the level freed of the filter, so that a closing filter is not taken for a decay of the
    // amplitude.
    const auto stages = estimateAmpEnvelope (frames.rms, first, last, spf, frameSize / sr, segment);
    r.ampAttack = stages.attack;
    r.ampDecay = stages.decay;
    r.ampSustain = stages.sustain;
    r.ampRelease = stages.release;
    fitAmpEnvelopeShapes (frames.rms, first, last, spf, segment, r);
    // The attack may take at most 40 % of the active length, with 1 ms as the lowest limit: 50
    // frames of 0.01 s allow 0.2 s.
    r.ampAttack = std::min (r.ampAttack, std::max (0.001f, (float) (last - first + 1) * 0.4f * spf));
    // The frame grid blurs a short rise. Above 6 ms the attack is measured again on the samples,
    // and the new value is taken only if it is shorter.
    if (r.ampAttack > 0.006f)
    {
        const float a = detectFastAttack (audio, sr, onset, peakRms);
        if (a > 0.0f && a < r.ampAttack)
            r.ampAttack = a;
    }
    // Runs last because it is handed the record with stages, shapes and the final attack in place.
    fitPercussiveDecay (frames.rms, first, spf, segment, r);
}

// Filter envelope and motion curve.
void AnalysisRun::fitFilterMotion()
{
    // Without a calibration, 1.6 times the brightness stands in for the cutoff.
    float scale = calibrationValid ? 1.0f : 1.6f;
    const int32_t stop = end - first >= 14 ? end - 4 : end;
    // With 14 frames or more, four at either end are left out: first 10 and end 40 give 14..36.
    // Shorter sounds use the whole range.
    int32_t n = end - first >= 14 ? first + 4 : first;
    // Moves past a quiet start, whose track is unreliable, but stops six frames before the end of
    // the range.
    if (calibrationValid)
        while (n < stop - 6 && valueAt (frames.rms, n) < 0.35f * peakRms)
            ++n;

    const auto& cy = calibrationValid ? cutoffTrack : brightness;
    float cyLow, cyHigh, trackLow, trackHigh;
    rangeOf (cy, n, stop, cyLow, cyHigh);
    rangeOf (track, n, stop, trackLow, trackHigh);
    // Where the calibration curve is steep, a tiny change in the track becomes a large change in
    // cutoff, so the track itself has to vary by more than 5 %.
    const bool moving = ! calibrationValid || trackHigh > std::max (trackLow, 1.0f) * 1.05f;

    // A glide, or a pitched sound for which no calibration curve held, keeps a fixed filter even
    // if a sweep was fitted. Otherwise movement needs a fitted sweep, or a range of more than 30 %
    // in a sound longer than 0.05 s.
    bool fixed = r.glidePitch || (r.pitchFound && ! calibrationValid && ! calibrationRejected);
    if (! fixed)
        fixed = ! (r.filterSweep
                   || (cyHigh > std::max (cyLow, 1.0f) * 1.3f && moving && (last - first) * spf > 0.05f));

    if (fixed)
    {
        // The cutoff rests at position 1 with no envelope. filterFitted is still set, because the
        // plan writes the filter and both envelopes only then.
        r.cutoffPosition = 1.0f;
        r.filterEnvAmount = 0.0f;
        r.filterFitted = true;
    }
    else
    {
        std::vector<float> position ((size_t) frameCount, 0.0f);
        float low, high;
        if (r.filterSweep)
        {
            for (int32_t i = 0; i < frameCount; ++i)
                position[(size_t) i] = logFrequencyPosition (std::max (valueAt (fit.cutoffHzPerFrame, i), 20.0f));
            rangeOf (position, n, stop, low, high);
            // The fit already gives cutoffs in Hz, so the factor for brightness no longer applies.
            scale = 1.0f;
        }
        else
        {
            for (int32_t i = 0; i < frameCount; ++i)
                position[(size_t) i] = logFrequencyPosition (scale * valueAt (cy, i));
            low = logFrequencyPosition (scale * cyLow);
            high = logFrequencyPosition (scale * cyHigh);
        }
        // The lowest position is the base and the envelope adds the way up: a range of 0.4..0.7
        // gives a base of 0.4 and, at scale 1, an amount of 0.3.
        r.cutoffPosition = low;
        r.filterEnvAmount = std::clamp ((high - low) * scale, 0.0f, 1.0f);

        fitFilterEnvelope (position, first, stop, spf, frames.rms, r);
        r.filterFitted = true;

        if (fit.fitted && (r.filterSweep || fit.lowPassUsable))
        {
            const int32_t lo = std::min (first + 4, last);
            const int32_t hi = std::max (lo, stop - 3);
            MotionCurve mc;
            if (r.filterSweep)
                mc = filterMotionCurve (position, frames, lo, hi, onsetSeconds, r, low, high);
            else
            {
                std::vector<float> second ((size_t) frameCount, 0.0f);
                for (int32_t i = 0; i < frameCount; ++i)
                    second[(size_t) i] = logFrequencyPosition (std::max (valueAt (fit.lowPassCutoffPerFrame, i), 20.0f));
                float low2, high2;
                rangeOf (second, n, stop, low2, high2);
                // The low-pass track gets an envelope fit of its own. It goes into a scratch
                // record so that the stages already stored in r stay, and only the attack shape
                // type is carried over.
                FenkSampleAnalysis scratch;
                scratch.filterShapeTypes[0] = r.filterShapeTypes[0];
                fitFilterEnvelope (second, first, stop, spf, frames.rms, scratch);
                mc = filterMotionCurve (second, frames, lo, hi, onsetSeconds, scratch, low2, high2);
                // The curve now comes from fitted cutoffs, so its depth is not scaled by the
                // brightness factor.
                scale = 1.0f;
            }
            if (mc.ok)
            {
                r.cutoffCurveFound = true;
                r.cutoffCurveText = mc.text;
                r.cutoffCurveSeconds = mc.lengthSeconds;
                // Base and depth describe the curve as its lowest position and the distance to its
                // highest, which is how the plan sets the cutoff under it.
                r.cutoffCurveBase = mc.minPosition;
                r.cutoffCurveDepth = std::clamp ((mc.maxPosition - mc.minPosition) * scale, 0.0f, 1.0f);
            }
        }
    }
}

// Periodic modulation of level, brightness and pitch.
void AnalysisRun::findPeriodicModulation()
{
    // A steady part is needed: without one, or when the segment ends in a release, a fading level
    // could pass for slow modulation.
    if (segment.found && ! segment.endReleased)
    {
        const int32_t s = std::clamp (segment.startFrame, 0, frameCount - 1);
        const int32_t e = std::clamp (segment.endFrame, s, frameCount - 1);
        // Time of the curve's first frame after the onset, so that the waveform fit can place the
        // phase relative to the start of the note.
        const float t0 = (float) (frameTime (s) - onsetSeconds);
        const float frameWindow = (float) (frameSize / sr);
        const auto detect = [] (const std::vector<float>& curve, float period)
        { return detectPeriodicModulation (curve, period, 2.5f, 0.5f, 20.0f, 0.35f); };

        // Level.
        {
            std::vector<float> curve (frames.rms.begin() + s, frames.rms.begin() + e + 1);
            double mean = 0.0;
            for (auto v : curve)
                mean += v;
            mean /= (double) std::max<size_t> (curve.size(), 1);
            // The depth is compared with twice the mean, which gives the swing on either side: a
            // depth of 0.08 around a mean of 0.2 is a ratio of 0.2. The lower limit keeps a silent
            // curve from dividing by zero.
            const float mean2 = 2.0f * (float) std::max (mean, 1.0e-6);
            const auto found = detect (curve, spf);
            if (found.found)
            {
                float ratio = found.depth / mean2;
                if (ratio >= 0.0f)
                    ratio = std::min (ratio, 0.9f);
                if (ratio >= 0.06f)
                {
                    auto& lfo = r.gainLfo;
                    lfo.enabled = true;
                    lfo.rateHz = found.rateHz;
                    const auto shape = fitModulationShape (curve, spf, t0, found.rateHz, frameWindow, false);
                    if (shape.fitted)
                    {
                        takeShape (lfo, shape);
                        // For a waveform other than a sine the fitted amplitude replaces the
                        // detected depth; twice the amplitude spans the full swing.
                        if (shape.nonSine)
                            ratio = std::clamp (2.0f * shape.amplitude / mean2, 0.0f, 0.9f);
                    }
                    // Decibels between the loudest and the quietest point: a ratio of 0.2 gives
                    // 1.2 / 0.8, about 3.5 dB. The cap of 0.9 limits this to about 25.6 dB.
                    lfo.depth = (float) (20.0 * std::log10 ((1.0 + ratio) / std::max (1.0 - ratio, 1.0e-6)));
                }
            }
        }

        // Brightness.
        {
            std::vector<float> curve;
            for (int32_t i = s; i <= e; ++i)
                curve.push_back (logFrequencyPosition (1.6f * valueAt (brightness, i)));
            const auto found = detect (curve, spf);
            if (found.found && found.depth >= 0.015f)
            {
                auto& lfo = r.cutoffLfo;
                lfo.enabled = true;
                lfo.rateHz = found.rateHz;
                float depth = found.depth;
                const auto shape = fitModulationShape (curve, spf, t0, found.rateHz, frameWindow, true);
                if (shape.fitted)
                {
                    takeShape (lfo, shape);
                    if (shape.nonSine)
                        depth = 2.0f * shape.amplitude;
                }
                lfo.depth = std::clamp (1.6f * depth, 0.0f, 1.0f);
            }
        }

        // Pitch.
        {
            // The pitch is tracked on the audio with its own step and start time, so the frame
            // values used for level and brightness do not apply.
            const auto pc = pitchCurveCents (audio, sr, s, e, hop, r.fundamentalHz, frameSize / 2);
            if (pc.valid)
            {
                const auto found = detect (pc.values, pc.stepSeconds);
                if (found.found && found.depth >= 8.0f)
                {
                    auto& lfo = r.pitchLfo;
                    lfo.enabled = true;
                    lfo.rateHz = found.rateHz;
                    float depth = found.depth;
                    const auto shape = fitModulationShape (pc.values, pc.stepSeconds,
                                                           (float) (pc.startSeconds - onsetSeconds), found.rateHz,
                                                           pc.windowSeconds, false);
                    if (shape.fitted)
                    {
                        takeShape (lfo, shape);
                        if (shape.nonSine)
                            depth = 2.0f * shape.amplitude;
                    }
                    // Cents become semitones, 50 cents giving 0.5, up to an octave.
                    lfo.depth = std::clamp (depth / 100.0f, 0.0f, 12.0f);
                }
            }
        }

        // A moving cutoff also moves the level and disturbs the measured pitch. A level LFO below
        // 3 dB or a pitch LFO below 0.3 semitones is therefore dropped when its rate is within 12
        // % of the cutoff's: at 5 Hz, from 4.4 to 5.6 Hz.
        if (r.cutoffLfo.enabled)
        {
            const float rate = r.cutoffLfo.rateHz;
            const auto sameRate = [rate] (const FenkImportLfo& l) { return std::abs (l.rateHz - rate) <= 0.12f * rate; };
            if (r.gainLfo.enabled && sameRate (r.gainLfo) && r.gainLfo.depth < 3.0f)
                r.gainLfo = {};
            if (r.pitchLfo.enabled && sameRate (r.pitchLfo) && r.pitchLfo.depth < 0.3f)
                r.pitchLfo = {};
            // The drawn curve would contain the same movement, so keeping both would apply it
            // twice.
            r.cutoffCurveFound = false;
        }
    }
    // Counted after the side effects are cleared, since any LFO left here rules out the unison
    // search.
    anyLfo = r.gainLfo.enabled || r.pitchLfo.enabled || r.cutoffLfo.enabled;
}

// Unison.
void AnalysisRun::findUnison()
{
    // Detuned voices beat and so vary level and brightness much as an LFO does. Unison is searched
    // for only when no LFO has claimed that movement.
    if (! anyLfo)
    {
        const auto u = detectUnisonDetune (audio, cycleCentre, sr, f0, stiffness);
        if (u.found)
        {
            r.unisonFound = true;
            r.unisonDetune = u.detuneCents;
            r.unisonVoices = u.voices;
            // The curve would otherwise repeat the beating that the unison voices make by
            // themselves.
            r.cutoffCurveFound = false;
        }
    }
}

// Resonance.
void AnalysisRun::findResonance()
{
    auto& rp = resonancePeak;
    // A sweep has a fitted cutoff for this frame; otherwise it is estimated from the brightness
    // with the factor 1.6.
    cutoffAtCycle = r.filterSweep ? valueAt (fit.cutoffHzPerFrame, cycleFrame)
                                : 1.6f * valueAt (brightness, cycleFrame);
    rp = detectResonancePeak (audio, cycleCentre, sr, f0, cutoffAtCycle, stiffness);
    // Without a peak the resonance is 0.1. For a sweep, the value from the filter fit replaces
    // either one.
    r.filterResonance = rp.found ? rp.resonance : 0.1f;
    if (r.filterSweep)
        r.filterResonance = fit.resonance;
}

// A weighting that undoes the fitted filter in the cycle.
void AnalysisRun::weightAgainstFilter()
{
    if (r.filterSweep && r.pitchFound)
    {
        std::vector<double> g (8192, 1.0);
        // Frequencies are compared after the tangent warp of a digital filter. The limit of 0.49
        // of the sample rate keeps the tangent finite.
        const double cutoffWarp = std::tan (pi * std::min ((double) cutoffAtCycle, 0.49 * sr) / sr);
        // More resonance means less damping: 0 gives 2, and 0.5 gives 1 / 6.5, about 0.15.
        const double damping = 1.0 / (24.0 * (double) fit.resonance * fit.resonance + 0.5);
        double peakGain = 1.0e-9;
        for (int32_t k = 1; k < 8192; ++k)
        {
            const double fk = k * sr / 16384.0;
            const double ratio = std::tan (pi * std::min (fk, 0.49 * sr) / sr) / std::max (cutoffWarp, 1.0e-12);
            double db = filterResponseDb (fit.filterType, ratio, damping);
            // The second stage has a fixed damping, so the resonance acts on the first stage
            // alone.
            if (fit.twoStage)
                db += filterResponseDb (fit.filterType, ratio, std::sqrt (2.0));
            g[(size_t) k] = std::pow (10.0, db / 20.0);
            // The reference peak is looked for between 90 Hz and 0.35 of the sample rate, 16.8 kHz
            // at 48 kHz. Bins outside may be higher and are clamped to 1 below.
            if (fk >= 90.0 && fk <= 0.35 * sr)
                peakGain = std::max (peakGain, g[(size_t) k]);
        }
        // Weights are relative to that peak. The floor of 0.05 limits the correction to a factor
        // of 20 where the filter leaves almost nothing; bin 0 stays at 1.
        weighting.assign (8192, 1.0f);
        for (int32_t k = 1; k < 8192; ++k)
            weighting[(size_t) k] = (float) std::clamp (g[(size_t) k] / peakGain, 0.05, 1.0);
    }
}

// Body formants.
void AnalysisRun::findBodyFormants()
{
    const auto& rp = resonancePeak;
    // A sweep already uses the weighting, and unison or vibrato smears the harmonics whose levels
    // would show the formants.
    if (r.pitchFound && ! r.filterSweep && ! r.unisonFound && ! r.pitchLfo.enabled)
    {
        std::vector<float> curve;
        // The filter's own resonance would look like a formant, so its surroundings are left out:
        // a cutoff of 1000 Hz excludes 700..1400 Hz. Without a peak both limits are 0.
        const double excludeLow = rp.found ? 0.7 * cutoffAtCycle : 0.0;
        const double excludeHigh = rp.found ? 1.4 * cutoffAtCycle : 0.0;
        r.bodyFound = detectBodyFormants (audio, cycleCentre, sr, f0, curve, formants, excludeLow, excludeHigh, stiffness);
        if (r.bodyFound && curve.size() == 8192)
            weighting = std::move (curve);
    }
}

// Engine A's cycle; engine B starts as a copy.
void AnalysisRun::buildEngineCycles()
{
    // Set once the last of these findings is known. It switches off the noise settings and the air
    // envelope in the stages that follow.
    modulated = r.unisonFound || anyLfo || r.glidePitch || r.chordDetected;
    cycleA.assign (4096, 0.0f);
    {
        CycleMeasures measures;
        int32_t harmonicCount = 256;
        float noiseRatio = -200.0f;
        analyseCycle (mono, cycleCentre, sr, f0, cycleA.data(), weights(), cycleWindow, &harmonicCount, &noiseRatio,
                      &measures, stiffness);
        r.harmonicCountA = r.harmonicCountB = harmonicCount;
        const auto noise = deriveNoiseSettings (measures, r.pitchFound, modulated, sr);
        setEngineNoise (r, false, noise);
        setEngineNoise (r, true, noise);
        // Both engines play the same sound unless the stereo stage finds two layers and replaces
        // both cycles.
        cycleB = cycleA;
    }
}

// Body values.
void AnalysisRun::takeBodyValues()
{
    if (r.bodyFound)
    {
        // A formant that was not found gets a fixed frequency and an amount of 0: with a count of
        // 1, the second is 1500 Hz at 0 and the third 2500 Hz at 0.
        const int32_t c = formants.count;
        r.bodyF1 = c >= 1 ? formants.frequencyHz[0] : 500.0f;
        r.bodyG1 = c >= 1 ? formants.amount[0] : 0.0f;
        r.bodyF2 = c >= 2 ? formants.frequencyHz[1] : 1500.0f;
        r.bodyG2 = c >= 2 ? formants.amount[1] : 0.0f;
        r.bodyF3 = c >= 3 ? formants.frequencyHz[2] : 2500.0f;
        r.bodyG3 = c >= 3 ? formants.amount[2] : 0.0f;
        r.bodyQ = 6.0f;
        r.bodyMix = 0.8f;
    }
}

// Stereo: level ratio, two layers, width and image.
void AnalysisRun::analyseStereo()
{
    if (r.stereo && ! audio.left.empty() && audio.left.size() == audio.right.size())
    {
        const auto& left = audio.left;
        const auto& right = audio.right;
        const int32_t L = (int32_t) left.size();
        // Ten frames at either end are skipped: frames 0..100 give 80 frames from frame 10. Below
        // 24 frames, 16384 samples around the cycle are measured instead.
        const int32_t span = last - first - 20;
        int32_t segLength, start;
        if (span < 24)
        {
            segLength = 16384;
            start = cycleCentre - 8192;
        }
        else
        {
            segLength = span * hop;
            start = (first + 10) * hop + frameSize / 2;
        }
        start = std::clamp (start, 0, std::max (L - 1, 0));
        // At least 1, because the energies are divided by it.
        const int32_t count = std::max (1, std::min (L - start, segLength));

        double EL = 0.0, ER = 0.0, side = 0.0, mid = 0.0;
        for (int32_t i = start; i < start + count && i < L; ++i)
        {
            const double l = left[(size_t) i], rr = right[(size_t) i];
            EL += l * l;
            ER += rr * rr;
            side += 0.25 * (l - rr) * (l - rr);
            mid += 0.25 * (l + rr) * (l + rr);
        }
        // Right level over left. The small terms keep the ratio finite when one channel is silent
        // and give 0 dB when both are.
        const double x = (std::sqrt (ER / count) + 1e-9) / (std::sqrt (EL / count) + 1e-9);
        r.channelLevelRatioDb = (float) (20.0 * std::log10 (x));

        // A channel that is nearly silent has no spectrum worth comparing, so a level difference
        // above 40 dB rules out a second layer.
        if (r.pitchFound && std::abs (r.channelLevelRatioDb) <= 40.0f && EL > 1e-9 && ER > 1e-9)
        {
            std::vector<float> frameL (4096, 0.0f), frameR (4096, 0.0f);
            CycleMeasures measuresL, measuresR;
            int32_t countL = 256, countR = 256;
            float noiseL = -200.0f, noiseR = -200.0f;
            analyseCycle (left, cycleCentre, sr, f0, frameL.data(), weights(), cycleWindow, &countL, &noiseL,
                          &measuresL, stiffness);
            analyseCycle (right, cycleCentre, sr, f0, frameR.data(), weights(), cycleWindow, &countR, &noiseR,
                          &measuresR, stiffness);
            const int32_t smaller = std::min (countL, countR);
            const auto cmp = compareChannelSpectra (measuresL.harmonicMagnitude.data(),
                                                    measuresR.harmonicMagnitude.data(), smaller < 65 ? smaller : 64);
            // Two layers need more than five compared harmonics and a deviation of at least 5.5
            // dB. Engine A then takes the left channel and engine B the right, each with its own
            // noise, and the engines are spread fully apart.
            if (cmp.comparedCount > 5 && cmp.rmsDeviationDb >= 5.5f)
            {
                r.layerBFound = true;
                cycleA = frameL;
                cycleB = frameR;
                r.harmonicCountA = countL;
                r.harmonicCountB = countR;
                setEngineNoise (r, false, deriveNoiseSettings (measuresL, r.pitchFound, modulated, sr));
                setEngineNoise (r, true, deriveNoiseSettings (measuresR, r.pitchFound, modulated, sr));
                r.positionSpread = 1.0f;
                r.enginePosition = 0.5f;
            }
        }

        // Maps the level ratio to 0..1: equal channels give 0.5, and a right channel twice as loud
        // gives about 0.70. Values within 0.01 of the middle snap to it.
        const double a = std::atan (x) / (pi / 2.0);
        r.balance = std::abs (a - 0.5) < 0.01 ? 0.5f : (float) std::clamp (a, 0.0, 1.0);

        float width = 0.5f;
        const bool widthFound = estimateStereoWidth (left, right, start, count, width, r.unisonFound ? r.unisonVoices : 5);
        bool stereoDone = false;
        // With unison, the width belongs to its voices, unless two layers already account for the
        // difference between the channels.
        if (widthFound && r.unisonFound)
        {
            if (r.layerBFound)
                stereoDone = true;
            else
            {
                r.unisonWidthFound = true;
                r.unisonWidth = width;
            }
        }

        if (! stereoDone && ! r.layerBFound && ! r.unisonWidthFound)
        {
            // Panning alone also leaves energy in the side signal, namely aa squared times the mid
            // energy: a ratio of 0.5 gives one ninth. Taking that share off leaves the true
            // difference between the channels. A spread of 0.04, the lowest accepted, gives a
            // space of about 0.19.
            const double aa = (1.0 - x) / (1.0 + x);
            const double spread = std::min (std::max (side - aa * aa * mid, 0.0) / (mid + 1e-18), 4.0);
            if (spread >= 0.04)
                r.imageSpace = (float) std::clamp (0.93 * std::sqrt (spread), 0.0, 1.0);
        }
    }
}

// Air envelope: a noise burst that dies away after the onset.
void AnalysisRun::findAirEnvelope()
{
    if (r.pitchFound && ! modulated && r.fundamentalHz > 0.0f && ! r.pitchEnvelopeFound)
    {
        const auto ad = analyseAirDecay (mono, sr, r.fundamentalHz, stiffness, onset);
        if (ad.detected)
        {
            r.airEnvelopeFound = true;
            r.airEnvelopeDepth = ad.level;
            r.airEnvelopeDecay = ad.decaySeconds;
            // The steady air is lowered to what remains late in the sound, or to 0 below 0.03,
            // because the envelope now plays the burst. With air at 0.3 and a floor of 0.1 it
            // becomes 0.1; it is never raised.
            const float floor = ad.lateFloor >= 0.03f ? std::min (ad.lateFloor, 1.0f) : 0.0f;
            r.airA = std::min (r.airA, floor);
            r.airB = std::min (r.airB, floor);
        }
    }
}

// Fine tune towards the nearest note.
void AnalysisRun::setFineTune()
{
    if (r.pitchFound && r.fundamentalHz >= 18.0f)
    {
        // A pitch envelope that settles more than 15 cents away from the fundamental shifts the
        // tuning by that amount. Smaller offsets are ignored.
        const double settleOffset = r.pitchEnvelopeFound && std::abs (r.pitchEnvelopeSettleCents) > 15.0f
                                        ? (double) r.pitchEnvelopeSettleCents
                                        : 0.0;
        r.fineTuneCents = fineTuneOf (r.fundamentalHz, settleOffset);
    }
}

// Resonance fit.
void AnalysisRun::fitResonator()
{
    if (r.pitchFound && ! r.glidePitch && r.fundamentalHz >= 60.0f)
    {
        // The fit ends at the release when there is one, so that the release is not mistaken for
        // the resonator's own damping.
        const int32_t endSample = segment.releaseFound ? (int32_t) std::lround (r.releaseSeconds * sr) : length;
        const auto rf = estimateResoFit (mono, sr, r.fundamentalHz, onset, endSample, r.stiffness,
                                         r.inharmonicityFound, r.chordDetected);
        r.resoFound = rf.found;
        r.resoMaterial = rf.material;
        r.resoModes = rf.modes;
        r.resoResonance = rf.resonance;
        r.resoDamp = rf.damp;
        r.resoPosition = rf.position;
        r.resoCutoff = rf.cutoff;
        // Without a pitch envelope there is no settle offset and fineTuneCents already equals this
        // value, so the separate one is needed only here.
        if (rf.found && r.pitchEnvelopeFound)
        {
            r.resoFineTuneCents = fineTuneOf (r.fundamentalHz, 0.0);
            r.resoFineTuneValid = true;
        }
    }
}

// Samples near the float range's end can overflow the stages' sums: a cycle
// that is not finite never reaches the patch.
bool cyclesFinite (const AnalysisRun& run)
{
    const auto finite = [] (const auto& v) { return std::all_of (v.begin(), v.end(), [] (float x) { return std::isfinite (x); }); };
    return finite (run.cycleA) && finite (run.cycleB);
}

FenkSampleAnalysis analyseBoundedAudio (const SampleAudio& audio, float* frameA, float* frameB)
{
    AnalysisRun run (audio);
    // The first test must pass before frames are built. On either refusal the caller's buffers
    // stay untouched.
    if (! run.refuseUnusable() || ! run.analyseFramesAndOnset())
        return run.r;
    run.findSegment();
    run.fitFilter();
    run.removeFilterFromLevel();

    // These steps correct the fundamental in turn, and the pitch envelope is fitted around the
    // result. The tracks come last because the envelope is divided out of them.
    run.searchPeriod();
    run.checkPitchAtNoteCentre();
    run.findGlidePitch();
    run.checkOctave();
    run.findPitchEnvelope();
    run.trackFrequencies();

    run.chooseCycle();
    run.refineFundamentalAtCycle();
    run.calibrateCutoff();
    run.fitAmplitudeEnvelope();
    run.fitFilterMotion();
    run.findPeriodicModulation();
    run.findUnison();
    run.findResonance();
    run.weightAgainstFilter();
    run.findBodyFormants();

    run.buildEngineCycles();
    run.takeBodyValues();
    run.analyseStereo();
    run.findAirEnvelope();
    run.setFineTune();
    run.fitResonator();

    // Tested before anything is copied out, so a refused sample leaves the caller's buffers as
    // they were. The new record carries the reason without the other findings.
    if (! cyclesFinite (run))
    {
        FenkSampleAnalysis refused;
        refused.failure = AnalysisFailure::outOfRange;
        return refused;
    }
    // A caller may pass null for a cycle it does not want; otherwise the buffer must hold 4096
    // values.
    if (frameA != nullptr)
        std::copy (run.cycleA.begin(), run.cycleA.end(), frameA);
    if (frameB != nullptr)
        std::copy (run.cycleB.begin(), run.cycleB.end(), frameB);
    run.r.valid = true;
    return std::move (run.r);
}
} // namespace

} // namespace FenkSampleImport

FenkSampleAnalysis analyseSampleFile (const juce::File& file, float* frameA, float* frameB)
{
    // Audio that arrives with an empty mono channel is reported as unreadable.
    return FenkSampleImport::analyseSampleAudio (FenkSampleImport::readSampleAudio (file), frameA, frameB);
}
