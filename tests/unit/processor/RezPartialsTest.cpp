// The REZN8R's per-block partial set (held keys, root, chords, the side-chain
// tracker), the pitch snapping and the side-chain look-ahead latency.
#include <gtest/gtest.h>
#include "fx/FenkFxRack.h"
#include "fx/FenkRezScales.h"
#include "fx/FenkRezTracker.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkRezPartials.h"

#include <cmath>

namespace
{
void setParam (FenkAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Runs blocks of a sine (amplitude 0.5) on the side-chain input; frequency 0
// feeds silence, channels 0 leaves the input out of the buffer.
// A processor with its side-chain input bus enabled, REZN8R on.
std::unique_ptr<FenkAudioProcessor> makeProcessor (double sr = 48000.0, int block = 480)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p->setBusesLayout (layout));
    p->prepareToPlay (sr, block);
    p->setFxBypass (fenkfx::typeRezn8r, false, nullptr);
    return p;
}

void runSideChain (FenkAudioProcessor& p, float hz, int blocks, int block = 480, double sr = 48000.0)
{
    static double phase = 0.0;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            const auto x = hz > 0.0f ? (float) (0.5 * std::sin (phase)) : 0.0f;
            phase += 2.0 * juce::MathConstants<double>::pi * hz / sr;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        midi.clear();
        p.processBlock (buffer, midi);
    }
}

void processMidi (FenkAudioProcessor& p, juce::MidiBuffer& midi, int block = 480)
{
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    p.processBlock (buffer, midi);
    midi.clear();
}

float centsOff (float hz, float target)
{
    return std::abs (1200.0f * std::log2 (hz / target));
}
// One 10 ms block at 48 kHz with no voices and no side chain.
fenkrez::PartialSource::Inputs blockAt48k()
{
    fenkrez::PartialSource::Inputs in;
    in.sampleRate = 48000.0;
    in.numSamples = 480;
    return in;
}
} // namespace

//==============================================================================
TEST (RezPartials, FixedModesGiveTheirTunedPartials)
{
    struct Case { int mode, chord; float root; std::vector<float> hz; std::vector<int> ids; };
    const float c4 = 261.6256f;
    const Case cases[] = {
        { 1, 0, 60.5f, { c4 * std::pow (2.0f, 0.5f / 12.0f) }, { 500 } },
        { 2, 7, 60.0f, { c4, 2.0f * c4 }, { 1000, 1001 } },                                       // OCT
        { 2, 5, 60.0f, { c4, c4 * std::pow (2.0f, 4 / 12.0f), c4 * std::pow (2.0f, 7 / 12.0f),
                         c4 * std::pow (2.0f, 11 / 12.0f) }, { 1000, 1001, 1002, 1003 } },         // MAJ7
        { 2, 99, 60.0f, { c4, 2.0f * c4 }, { 1000, 1001 } },                                      // clamped to OCT
    };
    for (const auto& c : cases)
    {
        fenkrez::PartialSource source;
        fenkfx::RezParams p;
        p.mode = c.mode;
        p.chord = c.chord;
        p.root = c.root;
        source.update (p, blockAt48k());
        ASSERT_EQ (p.noteCount, (int) c.hz.size()) << "mode " << c.mode << " chord " << c.chord;
        for (size_t k = 0; k < c.hz.size(); ++k)
        {
            EXPECT_NEAR (p.noteHz[k], c.hz[k], 0.01f);
            EXPECT_EQ (p.noteId[k], c.ids[k]);
        }
        EXPECT_FLOAT_EQ (p.matchCents, 40.0f);
        EXPECT_FALSE (p.repitch);
    }
}

TEST (RezPartials, ScaleNotesCoverTheRangeAndCloseTheOctave)
{
    struct Case { int scale, octaves, capacity; std::vector<int32_t> notes; };
    const Case cases[] = {
        { 1, 1, 40, { 0, 2, 4, 5, 7, 9, 11, 12 } },                        // MAJOR
        { 11, 2, 40, { 0, 3, 5, 7, 10, 12, 15, 17, 19, 22, 24 } },         // PENT MIN over two octaves
        { 13, 1, 40, { 0, 2, 4, 6, 8, 10, 12 } },                          // WHOLE TONE
        { 99, 0, 40, { 0, 2, 4, 6, 8, 10, 12 } },                          // clamped to 13 and one octave
        { 1, 1, 3, { 0, 2, 4 } },                                          // capacity ends it early
    };
    for (const auto& c : cases)
    {
        std::array<int32_t, 40> out {};
        const int count = fenkfx::buildScaleNotes (c.scale, c.octaves, out.data(), c.capacity);
        EXPECT_EQ (std::vector<int32_t> (out.begin(), out.begin() + count), c.notes) << "scale " << c.scale;
    }
    // Chromatic over four octaves fills 40 of the 49 notes.
    std::array<int32_t, 64> out {};
    EXPECT_EQ (fenkfx::buildScaleNotes (0, 4, out.data(), 64), 40);
    EXPECT_EQ (out[39], 39);
    EXPECT_EQ (fenkfx::buildScaleNotes (1, 1, nullptr, 40), 0);

    // SCALE mode: root + each note, ids 2000 + interval.
    fenkrez::PartialSource source;
    fenkfx::RezParams p;
    p.mode = 3;
    p.scale = 10;   // PENT MAJ
    p.range = 1;
    p.root = 57.0f; // A3
    source.update (p, blockAt48k());
    const std::vector<int> expected = { 0, 2, 4, 7, 9, 12 };
    ASSERT_EQ (p.noteCount, (int) expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR (p.noteHz[k], 220.0f * std::pow (2.0f, expected[k] / 12.0f), 0.01f);
        EXPECT_EQ (p.noteId[k], 2000 + expected[k]);
    }
    EXPECT_EQ (fenkfx::scalePitchClassMask (1), 0xab5u); // C D E F G A B
}

TEST (RezPartials, TunedNotesFollowTheTuningAndFallBack)
{
    // A tuning that doubles every key's 12-TET frequency, and one that
    // reports nothing usable.
    const fenkrez::Tuning doubled { [] (const void*, int k) { return 880.0 * std::pow (2.0, (k - 69) / 12.0); }, nullptr };
    const fenkrez::Tuning broken { [] (const void*, int) { return 0.0; }, nullptr };
    EXPECT_NEAR (fenkrez::noteToTunedHz (69.0, doubled), 880.0f, 0.01f);
    EXPECT_NEAR (fenkrez::noteToTunedHz (69.5, doubled), 880.0f * std::pow (2.0f, 0.5f / 12.0f), 0.01f);
    EXPECT_NEAR (fenkrez::noteToTunedHz (69.0, broken), 440.0f, 0.01f);
    EXPECT_NEAR (fenkrez::noteToTunedHz (-40.0, {}), fenkrez::noteToTunedHz (1.0, {}), 1e-4f); // clamped to 1
    EXPECT_NEAR (fenkrez::noteToTunedHz (std::nan (""), {}), 261.6256f, 0.01f);
}

TEST (RezPartials, SemitoneSnapHoldsItsNoteWithinTwoThirdsOfASemitone)
{
    int32_t held = -1;
    const fenkrez::Tuning t;
    EXPECT_NEAR (fenkrez::quantizeToTunedNote (445.0f, 1, 0xfff, 0.0f, held, t), 440.0f, 0.01f);
    EXPECT_EQ (held, 69);
    // 0.6 semitone above A4 is nearer A#4 but stays on A4 ...
    EXPECT_NEAR (fenkrez::quantizeToTunedNote (440.0f * std::pow (2.0f, 0.6f / 12.0f), 1, 0xfff, 0.0f, held, t), 440.0f, 0.01f);
    // ... 0.7 semitone moves on.
    EXPECT_NEAR (fenkrez::quantizeToTunedNote (440.0f * std::pow (2.0f, 0.7f / 12.0f), 1, 0xfff, 0.0f, held, t),
                 466.1638f, 0.01f);
    EXPECT_EQ (held, 70);
    // Masked pitch classes: C major triad on root C; 440 Hz (A) goes to G (392).
    held = -1;
    const uint32_t cMajor = (1u << 0) | (1u << 4) | (1u << 7);
    EXPECT_NEAR (fenkrez::quantizeToTunedNote (440.0f, 2, cMajor, 60.0f, held, t), 391.9954f, 0.01f);
    // Off and non-positive input pass through and clear the held note.
    EXPECT_FLOAT_EQ (fenkrez::quantizeToTunedNote (445.0f, 0, 0xfff, 0.0f, held, t), 445.0f);
    EXPECT_EQ (held, -1);
    EXPECT_FLOAT_EQ (fenkrez::quantizeToTunedNote (0.5f, 1, 0xfff, 0.0f, held, t), 0.5f);
}

TEST (RezPartials, SensitivitySetsTheConfidenceAndLevelGate)
{
    struct Case { float sens, confidence, level; bool valid; };
    const Case cases[] = {
        { 1.0f, 0.58f, -69.0f, true }, { 1.0f, 0.56f, -50.0f, false }, { 1.0f, 0.9f, -71.0f, false },
        { 0.0f, 0.97f, -30.0f, true }, { 0.0f, 0.96f, -10.0f, false }, { 0.0f, 0.99f, -31.0f, false },
    };
    for (const auto& c : cases)
    {
        fenkrez::VoiceTrack v;
        fenkrez::trackRezVoice (v, { 220.0f, c.confidence, c.level }, true, c.sens, 0.0f, 480, 48000.0, {}, {});
        EXPECT_EQ (v.state, c.valid ? 3 : 0) << c.sens << " " << c.confidence << " " << c.level;
        if (c.valid)
        {
            EXPECT_NEAR (std::exp2 (v.glided), 220.0, 0.01);
        }
    }
    // With glide the pitch moves by 1 - exp (-n / (sr glide)) per block.
    fenkrez::VoiceTrack v;
    fenkrez::trackRezVoice (v, { 220.0f, 1.0f, 0.0f }, true, 0.5f, 0.1f, 480, 48000.0, {}, {});
    fenkrez::trackRezVoice (v, { 440.0f, 1.0f, 0.0f }, true, 0.5f, 0.1f, 480, 48000.0, {}, {});
    EXPECT_NEAR (v.glided, std::log2 (220.0) + (1.0 - std::exp (-0.1)), 1e-6);
}

//==============================================================================
TEST (RezPartials, HeldChordsBecomeTheKeysSetAndOutliveTheRelease)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 480);
    p.setFxBypass (fenkfx::typeRezn8r, false, nullptr);
    juce::MidiBuffer midi;
    processMidi (p, midi);
    EXPECT_EQ (p.fxParams.rez.noteCount, 0);

    for (int note : { 60, 64, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    processMidi (p, midi);
    processMidi (p, midi);
    auto& rez = p.fxParams.rez;
    ASSERT_EQ (rez.noteCount, 3);
    std::vector<int> ids (rez.noteId.begin(), rez.noteId.begin() + 3);
    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (ids, (std::vector<int> { 60, 64, 67 }));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (rez.noteHz[(size_t) k], 440.0f * std::pow (2.0f, (rez.noteId[(size_t) k] - 69) / 12.0f), 0.05f);

    // Nine keys, one at a time: the first-started (60) is dropped. (The set
    // is taken before the block's MIDI, so it shows a block later.)
    for (int note : { 69, 71, 72, 74, 76, 77 })
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        processMidi (p, midi);
    }
    processMidi (p, midi);
    ASSERT_EQ (rez.noteCount, 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_NE (rez.noteId[(size_t) k], 60);

    // Every key up: the last set keeps ringing.
    for (int note : { 60, 64, 67, 69, 71, 72, 74, 76, 77 })
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    processMidi (p, midi);
    processMidi (p, midi);
    EXPECT_EQ (rez.noteCount, 8);
}

TEST (RezPartials, SideChainSineBecomesOnePartial)
{
    auto proc = makeProcessor();
    auto& p = *proc;
    setParam (p, "fxRez_mode", 4.0f);
    setParam (p, "fxRez_scglide", 0.0f);
    runSideChain (p, 220.0f, 20);
    auto& rez = p.fxParams.rez;
    ASSERT_EQ (rez.noteCount, 1);
    EXPECT_LT (centsOff (rez.noteHz[0], 220.0f), 5.0f);
    EXPECT_GE (rez.noteId[0], 3000);
    EXPECT_GT (rez.noteGain[0], 0.9f);
    EXPECT_TRUE (rez.repitch);
    EXPECT_FLOAT_EQ (rez.matchCents, 40.0f); // no glide
    EXPECT_EQ (p.rezSource.display.state, 3);

    // A new pitch is followed; with a glide the retune range widens.
    setParam (p, "fxRez_scglide", 0.05f);
    runSideChain (p, 330.0f, 40);
    ASSERT_EQ (rez.noteCount, 1);
    EXPECT_LT (centsOff (rez.noteHz[0], 330.0f), 5.0f);
    EXPECT_FLOAT_EQ (rez.matchCents, 4800.0f);

    // Snap SEMI pulls a 445 Hz input onto A4.
    setParam (p, "fxRez_snap", 1.0f);
    setParam (p, "fxRez_scglide", 0.0f);
    runSideChain (p, 445.0f, 40);
    ASSERT_EQ (rez.noteCount, 1);
    EXPECT_NEAR (rez.noteHz[0], 440.0f, 0.05f);

    // Snap SCALE keeps to the scale's pitch classes on the root: an input
    // that SEMI would put on A#4 stays on A4, which C major pentatonic has.
    setParam (p, "fxRez_snap", 2.0f);
    setParam (p, "fxRez_scale", 10.0f); // PENT MAJ: C D E G A
    setParam (p, "fxRez_root", 60.0f);
    runSideChain (p, 440.0f * std::pow (2.0f, 1.2f / 12.0f), 40); // just above A#4
    ASSERT_EQ (rez.noteCount, 1);
    EXPECT_NEAR (rez.noteHz[0], 440.0f, 0.05f); // A4, the nearer scale note (C5 is 1.8 semitones away)
}

TEST (RezPartials, MissingOrSilentSideChainGivesNoPartials)
{
    // A silent side chain.
    auto p = makeProcessor();
    setParam (*p, "fxRez_mode", 4.0f);
    runSideChain (*p, 0.0f, 10);
    EXPECT_EQ (p->fxParams.rez.noteCount, 0);
    EXPECT_EQ (p->rezSource.display.state, 0);

    // The input bus disabled (the default): the tone on the buffer's
    // channels is not a side chain.
    FenkAudioProcessor q;
    q.prepareToPlay (48000.0, 480);
    q.setFxBypass (fenkfx::typeRezn8r, false, nullptr);
    setParam (q, "fxRez_mode", 4.0f);
    runSideChain (q, 220.0f, 20);
    EXPECT_EQ (q.fxParams.rez.noteCount, 0);

    // A bypassed REZN8R tracks nothing.
    auto r = makeProcessor();
    setParam (*r, "fxRez_mode", 4.0f);
    r->setFxBypass (fenkfx::typeRezn8r, true, nullptr);
    runSideChain (*r, 220.0f, 20);
    EXPECT_EQ (r->fxParams.rez.noteCount, 0);
}

//==============================================================================
TEST (RezTracker, SteadySineIsAcceptedAndSilenceIsUnvoiced)
{
    for (const double sr : { 44100.0, 48000.0, 96000.0 })
        for (const float hz : { 82.41f, 220.0f, 1046.5f })
        {
            fenkfx::RezTracker t;
            t.prepare (sr);
            std::vector<float> x ((size_t) (0.2 * sr));
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / sr));
            t.push (x.data(), (int) x.size());
            EXPECT_LT (centsOff (t.pitch(), hz), 5.0f) << sr << " " << hz;
            EXPECT_GT (t.rawConfidence(), 0.97f);
            EXPECT_NEAR (t.level(), 20.0f * std::log10 (0.3f / std::sqrt (2.0f)), 0.5f);
            EXPECT_EQ (t.onsetCount(), 1);

            std::fill (x.begin(), x.end(), 0.0f);
            t.push (x.data(), (int) x.size());
            EXPECT_FALSE (t.voiced());
            EXPECT_FLOAT_EQ (t.rawFrequency(), 0.0f);
            EXPECT_LT (centsOff (t.pitch(), hz), 5.0f); // kept until reset
            t.reset();
            EXPECT_FLOAT_EQ (t.pitch(), 0.0f);
            EXPECT_FLOAT_EQ (t.level(), -120.0f);
        }
}

TEST (RezTracker, RangeLimitsTheLowestPitchAndTheLookahead)
{
    EXPECT_NEAR (fenkfx::rezLookaheadSeconds (0), 0.088333, 1e-6);
    EXPECT_NEAR (fenkfx::rezLookaheadSeconds (3), 0.020625, 1e-6);
    EXPECT_NEAR (fenkfx::rezLookaheadSeconds (9), 0.020625, 1e-6);
    fenkfx::RezTracker t;
    t.prepare (48000.0);
    t.setRange (3);
    std::vector<float> x (9600);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * (double) i / 48000.0));
    t.push (x.data(), (int) x.size());
    // 100 Hz lies below HIGH's 160 Hz: no 100 Hz reading.
    EXPECT_GT (centsOff (std::max (t.pitch(), 1.0f), 100.0f), 100.0f);
}

TEST (RezTracker, ChordRecognition)
{
    const float cMajor[] = { 60.0f, 64.0f, 67.0f };
    auto c = fenkfx::recogniseChord (cMajor, 3, {});
    EXPECT_TRUE (c.valid);
    EXPECT_EQ (c.root, 0);
    EXPECT_EQ (c.shape, 0);
    EXPECT_FLOAT_EQ (fenkfx::chordFitCost (cMajor, 3, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ (fenkfx::chordFitCost (cMajor, 3, 0, 5), 0.35f);
    // A minor triad nearby keeps the previous chord only within 0.3 of the best.
    const float aMinor[] = { 57.0f, 60.0f, 64.0f };
    auto d = fenkfx::recogniseChord (aMinor, 3, c);
    EXPECT_EQ (d.root, 9);
    EXPECT_EQ (d.shape, 1);
    // No pitches keep the previous result.
    auto e = fenkfx::recogniseChord (nullptr, 0, d);
    EXPECT_EQ (e.root, 9);
}
