// Sample analysis benchmark, later stages: times cutoff calibration, air
// decay, pitch envelope and its attack refinement, periodic modulation, pitch
// curve, unison, resonance peak, body formants, stereo layers and the
// resonance fit on a synthetic 10 s, 48 kHz stereo file (three saws at 220 Hz
// +-12 cents with a falling pitch at the start, a 5 Hz tremolo and a noisy
// attack; the outer voices panned apart).
//   fenk_bench_analysis3 [repeats]
#include "FenkBenchSignals.h"
#include "FenkBenchTiming.h"
#include "analysis/FenkAirDecay.h"
#include "analysis/FenkBodyFormants.h"
#include "analysis/FenkCutoffCalibration.h"
#include "analysis/FenkCycleAnalyser.h"
#include "analysis/FenkFrameAnalysis.h"
#include "analysis/FenkOnset.h"
#include "analysis/FenkPeriodicModulation.h"
#include "analysis/FenkPitchAttack.h"
#include "analysis/FenkPitchEnvelope.h"
#include "analysis/FenkResoFit.h"
#include "analysis/FenkResonancePeak.h"
#include "analysis/FenkSampleAudio.h"
#include "analysis/FenkStereoAnalysis.h"
#include "analysis/FenkUnisonDetune.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

using namespace FenkSampleImport;

namespace
{
// Synthesises a tone whose pitch, detune, tremolo and noise are known, writes it to a WAV file and
// reads it back, so the stages work on decoded audio. main computes the frames, the onset and the
// cycle measures once, untimed, then runs a table of stages from top to bottom. The stages pass
// results on through locals captured by reference, and several read what an earlier one left
// there, so the order of the table matters. The results are printed after the timings, to be
// compared with the known signal.
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Returns an empty File if writing fails. The name is chosen so that it does not collide with a
// file already in the temporary folder.
juce::File writeTestFile()
{
    const int n = (int) (10.0 * rate);
    juce::AudioBuffer<float> buffer (2, n);
    buffer.clear();
    std::mt19937 rng (7);
    std::normal_distribution<float> gauss (0.0f, 1.0f);
    const double detune[3] = { -12.0, 0.0, 12.0 };
    const float panLeft[3] = { 0.9f, 0.6f, 0.3f };
    // Unequal starting phases keep the three saws from jumping together on the first cycle.
    double phase[3] = { 0.0, 0.3, 0.7 };
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // The pitch starts 400 cents high and falls in a straight line for 0.1 s: at 0.05 s it is
        // still 200 cents up. This is what the pitch envelope stages look for.
        const double drop = t < 0.1 ? 400.0 * (1.0 - t / 0.1) : 0.0;
        // A 10 ms linear attack times a 5 Hz tremolo that moves the level between 0.9 and 1.1.
        const double level = (t < 0.01 ? t / 0.01 : 1.0) * (1.0 + 0.1 * std::sin (2.0 * pi * 5.0 * t));
        // One random draw per sample goes to both channels alike, so the noise sits in the centre
        // while the saws are spread. Its level falls to about 37 % after 80 ms.
        const float air = (float) (0.03 * std::exp (-t / 0.08)) * gauss (rng);
        for (int v = 0; v < 3; ++v)
        {
            // Cycles per sample, with the cents turned into a ratio: +12 cents makes 220 Hz about
            // 221.5 Hz. The floor below keeps the phase in 0 to 1, which the saw formula and both
            // edge tests rely on.
            const double dt = 220.0 * std::pow (2.0, (detune[v] + drop) / 1200.0) / rate;
            phase[v] += dt;
            phase[v] -= std::floor (phase[v]);
            // PolyBLEP saw: keeps aliasing out of the gaps between the harmonics.
            double s = 2.0 * phase[v] - 1.0;
            // The correction covers one sample on each side of the wrap. Right at the wrap, x = 0
            // lifts s from -1 to 0, and the branch below pulls it from +1 to 0, so the jump meets
            // in the middle; one sample away both corrections have faded to zero.
            if (phase[v] < dt)
            {
                const double x = phase[v] / dt;
                s -= x + x - x * x - 1.0;
            }
            else if (phase[v] > 1.0 - dt)
            {
                const double x = (phase[v] - 1.0) / dt;
                s -= x * x + x + x + 1.0;
            }
            const float saw = (float) (0.15 * level * s);
            // The two gains of a voice add up to 1: the outer voices get 0.9 / 0.1 and 0.3 / 0.7,
            // the middle one 0.6 / 0.4.
            buffer.addSample (0, i, panLeft[v] * saw + air);
            buffer.addSample (1, i, (1.0f - panLeft[v]) * saw + air);
        }
    }

    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fenk-bench3", ".wav");
    return fenkbench::writeWav24 (file, buffer, rate) ? file : juce::File();
}

} // namespace

int main (int argc, char** argv)
{
    // Text that is not a number parses as 0 and is raised to one repeat.
    const int repeats = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    const auto file = writeTestFile();
    const auto audio = readSampleAudio (file);
    // The samples are in memory by now, so the file goes before the length check and the error
    // exit leaves nothing behind.
    file.deleteFile();
    // One test on the decoded length covers both a failed write and a failed read.
    if (audio.mono.size() < 16384)
    {
        std::printf ("could not write or read the test file\n");
        return 1;
    }

    // Set-up stages (timed by the first analysis benchmark).
    const double f0 = 220.0;
    const auto frames = analyseFrames (audio.mono, rate);
    const int onset = findOnsetSample (audio, rate);
    // One second after the onset the pitch fall is over and the noise has died away, so the cycles
    // are measured on the steady tone.
    const int centre = onset + (int) (1.0 * rate);
    const int end = (int) audio.mono.size() - 1;
    // Scratch space that the three calls overwrite in turn; only the measures are used later.
    // Those of the mono mix feed the cutoff calibration, those of left and right the channel
    // comparison.
    std::vector<float> cycle (4096);
    CycleMeasures measures;
    analyseCycle (audio.mono, centre, rate, f0, cycle.data(), nullptr, 16384, nullptr, nullptr, &measures, 0.0);
    CycleMeasures left, right;
    analyseCycle (audio.left, centre, rate, f0, cycle.data(), nullptr, 16384, nullptr, nullptr, &left, 0.0);
    analyseCycle (audio.right, centre, rate, f0, cycle.data(), nullptr, 16384, nullptr, nullptr, &right, 0.0);

    CutoffCurve curve;
    AirDecay air;
    PitchEnvelopeFit pitch, refined;
    bool refinedOk = false;
    PeriodicModulation tremolo;
    ModulationShapeFit shape;
    PitchCurve pitchCurve;
    UnisonEstimate unison;
    ResonancePeak peak;
    BodyFormants formants;
    bool formantsFound = false;
    std::vector<float> formantCurve;
    ChannelSpectrumDifference difference;
    float width = 0.5f, correlation = 1.0f;
    bool widthFound = false;
    ResoFit reso;

    // run is called once per repeat, so a stage has to give the same result when it is run again
    // on its own output variables.
    struct Stage
    {
        const char* name;
        std::function<void()> run;
    };
    const Stage stages[] = {
        { "calibrateCutoffCurve",
          [&] {
              curve = calibrateCutoffCurve (measures.harmonicMagnitude.data(), f0, 0.0, rate, frames.frameSize,
                                            measures.harmonicCount, frames);
          } },
        { "analyseAirDecay", [&] { air = analyseAirDecay (audio.mono, rate, f0, 0.0, onset); } },
        { "fitPitchEnvelope", [&] { pitch = fitPitchEnvelope (audio, rate, f0, onset, end, 0.6f); } },
        { "refinePitchEnvelopeAttack",
          [&] {
              // Starting from a new copy of the fit keeps one repeat from refining the result of
              // the one before. fitPitchEnvelope has to come earlier in the table.
              refined = pitch;
              refinedOk = refinePitchEnvelopeAttack (audio, rate, f0, onset, refined);
          } },
        { "detectPeriodicModulation",
          [&] {
              tremolo = detectPeriodicModulation (frames.rms, (float) frames.secondsPerFrame(), 2.5f, 0.5f, 20.0f, 0.35f);
          } },
        { "fitModulationShape",
          [&] {
              // Uses the rate found by the stage before, or 5 Hz, the tremolo rate of the test
              // tone, if none was found.
              shape = fitModulationShape (frames.rms, (float) frames.secondsPerFrame(), 0.0f,
                                          tremolo.found ? tremolo.rateHz : 5.0f,
                                          (float) (frames.frameSize / rate), false);
          } },
        { "pitchCurveCents",
          [&] {
              pitchCurve = pitchCurveCents (audio, rate, 0, frames.frameCount() - 1, frames.hop, (float) f0,
                                            frames.frameSize / 2);
          } },
        { "detectUnisonDetune", [&] { unison = detectUnisonDetune (audio, centre, rate, f0, 0.0); } },
        { "detectResonancePeak", [&] { peak = detectResonancePeak (audio, centre, rate, f0, 2000.0f, 0.0); } },
        { "detectBodyFormants",
          [&] { formantsFound = detectBodyFormants (audio, centre, rate, f0, formantCurve, formants, 1400.0, 2800.0, 0.0); } },
        { "compareChannelSpectra",
          [&] {
              // Compares 64 harmonics at most, and no more than the channel with fewer of them
              // has, so neither array is read past its count.
              difference = compareChannelSpectra (left.harmonicMagnitude.data(), right.harmonicMagnitude.data(),
                                                  std::min ({ left.harmonicCount, right.harmonicCount, 64 }));
          } },
        { "estimateStereoWidth",
          [&] {
              // Set back for each repeat, so that the call does not begin with the previous
              // result. The voice count comes from the unison stage, with 5 in its place if that
              // found nothing.
              width = 0.5f;
              widthFound = estimateStereoWidth (audio.left, audio.right, onset, (int) audio.left.size(), width,
                                                unison.found ? unison.voices : 5, &correlation);
          } },
        { "estimateResoFit", [&] { reso = estimateResoFit (audio.mono, rate, f0, onset, end, 0.0, false, false); } },
    };

    std::printf ("sample analysis III, 10 s 48 kHz stereo, best of %d (ms)\n", repeats);
    double total = 0.0;
    for (const auto& s : stages)
    {
        const double ms = bestMs (repeats, s.run);
        // The total adds up the best time of each stage, so it can be lower than any single pass
        // through the table.
        total += ms;
        std::printf ("  %-28s %9.2f\n", s.name, ms);
    }
    std::printf ("  %-28s %9.2f\n", "total", total);
    // The formant count is printed as 0 unless the detection succeeded, since the struct is only
    // meaningful then.
    std::printf ("results: curve %s; air %s (decay %.2f s); pitch envelope %s (%.0f cents, %.3f s, refined %s);\n"
                 "  tremolo %s (%.2f Hz, depth %.3f, shape %d); pitch curve %d points; unison %s (%.1f cents, %d voices);\n"
                 "  resonance %s (%.1f dB); formants %d; channel deviation %.1f dB; width %s (%.2f, correlation %.2f);\n"
                 "  reso fit %s\n",
                 curve.valid ? "valid" : "invalid", air.detected ? "found" : "not found", air.decaySeconds,
                 pitch.found ? "found" : "not found", pitch.depthCents, pitch.decayTime, refinedOk ? "yes" : "no",
                 tremolo.found ? "found" : "not found", tremolo.rateHz, tremolo.depth, shape.shape,
                 (int) pitchCurve.values.size(), unison.found ? "found" : "not found", unison.detuneCents, unison.voices,
                 peak.found ? "found" : "not found", peak.prominenceDb, formantsFound ? formants.count : 0,
                 difference.rmsDeviationDb, widthFound ? "found" : "not found", width, correlation,
                 reso.found ? "found" : "not found");
    return 0;
}
