/*
 * Turns note events into voice state. A note-on updates the note statistics, then either hands
 * over to the MONO path or allocates one voice per unison part and sets its pitch, gain, pan,
 * envelopes and modulation. A note-off picks the matching voices and starts their release, and
 * updateBlockVoices refreshes bend and pan once per block. These steps read the settings in block,
 * so the caller must write it first. Hooks are called at fixed points, because they read voice
 * fields set just before.
 */
#include "engine/FenkNoteHandler.h"

#include "engine/FenkPanLaw.h"
#include "processor/FenkNoteTuning.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void FenkNoteHooks::setVoiceFrequencies (FenkVoice& v, double start, double target, bool glide, double fs) noexcept
{
    v.currentFrequency = start;
    v.targetFrequency = target;
    v.gliding = glide;
    if (glide)
    {
        // The floor keeps log2 finite for a frequency of zero. The logs are refreshed only for a
        // glide, so they are stale while gliding is false.
        v.logCurrent = std::log2 (std::max (start, 1.0e-6));
        v.logTarget = std::log2 (std::max (target, 1.0e-6));
    }
    // Phase runs over 2048 steps per cycle: 440 Hz at 48000 Hz advances about 18.77 steps per
    // sample.
    v.phaseIncrement = start * 2048.0 / std::max (fs, 1.0);
}

FenkNoteHandler::FenkNoteHandler (FenkVoicePool& p, const FenkNoteTuning& t, FenkNoteHooks& h) noexcept
    : pool (p), tuning (t), hooks (h)
{
}

void FenkNoteHandler::prepare() noexcept
{
    for (int c = 0; c < 16; ++c)
    {
        auto& m = mpeChannels[(size_t) c];
        m.bendRange = c == 0 ? 2.0f : 48.0f;
        // 127/127 is MIDI's null RPN, so data entry leaves the bend range alone until controllers
        // 101 and 100 have selected RPN 0.
        m.rpnMsb = m.rpnLsb = 127;
    }
    const int n = pool.count();
    for (int i = 0; i < n; ++i)
    {
        pool[i].channel = 1;
        pool[i].bendRatio = 1.0;
    }
}

//==============================================================================
int FenkNoteHandler::findHeldNote (int note) const noexcept
{
    for (int i = 0; i < heldCount; ++i)
        if (heldNotes[(size_t) i] == note)
            return i;
    return -1;
}

void FenkNoteHandler::removeHeldNote (int note) noexcept
{
    const int at = findHeldNote (note);
    if (at < 0)
        return;
    // Closes the gap without reordering, because the MONO note-off takes the last entry as the
    // newest key.
    for (int i = at; i + 1 < heldCount; ++i)
        heldNotes[(size_t) i] = heldNotes[(size_t) i + 1];
    --heldCount;
}

float FenkNoteHandler::chordRankOf (int note) const noexcept
{
    // Distinct notes among the new note and the active held voices; at most
    // 128 distinct values, so a key bitmap replaces the sort.
    std::array<bool, 128> present {};
    present[(size_t) juce::jlimit (0, 127, note)] = true;
    const int n = pool.count();
    for (int i = 0; i < n; ++i)
    {
        const auto& v = pool.voices()[i];
        if (v.isActive() && v.held && v.note >= 0 && v.note <= 127)
            present[(size_t) v.note] = true;
    }
    int distinct = 0, below = 0;
    for (int k = 0; k < 128; ++k)
        if (present[(size_t) k])
        {
            ++distinct;
            if (k < note)
                ++below;
        }
    // With 60 and 67 held, a new 64 has one of three notes below it and ranks 1 / 2 = 0.5. A lone
    // note ranks 0, which also avoids dividing by zero.
    return distinct <= 1 ? 0.0f : (float) below / (float) (distinct - 1);
}

void FenkNoteHandler::updateVoiceGainPan (FenkVoice& v) const noexcept
{
    updateVoiceGainPan (v, nullptr);
}

void FenkNoteHandler::updateVoiceGainPan (FenkVoice& v, PanMemo* memo) const noexcept
{
    const auto& b = block;
    // The per-voice case adds the offset to the unclamped value and clamps once at the end;
    // starting from the clamped value would lose any modulation beyond the range.
    const float a = b.blendPerVoice ? juce::jlimit (0.0f, 1.0f, b.unisonBlendRaw + v.blendOffset) : b.unisonBlend;
    const float w = b.widthPerVoice ? juce::jlimit (0.0f, 1.0f, b.unisonWidthRaw + v.widthOffset) : b.unisonWidth;
    const float p = v.unisonPosition;

    // With blend 0 the outermost voices drop to 10 %.
    v.gainTarget = (1.0f - std::abs (p) * (1.0f - a) * 0.9f) * v.velocityGain;
    // Maps the position -1..1 to an angle of 0 to a quarter turn. The centre gives 1 on both
    // sides, hard right gives 0 and about 1.414, and the sum of the squares stays 2.
    const double angle = ((double) p * w + 1.0) * 0.5 * juce::MathConstants<double>::halfPi;
    // Unison voices of different notes share their angles: a block's walk
    // works each angle's cosine and sine out once (keyed by its bits).
    auto factors = [angle] (PanMemo::Entry& e) noexcept
    {
        e.left = (float) (std::cos (angle) * juce::MathConstants<double>::sqrt2);
        e.right = (float) (std::sin (angle) * juce::MathConstants<double>::sqrt2);
    };
    PanMemo::Entry own;
    PanMemo::Entry* entry = &own;
    if (memo == nullptr)
        factors (own);
    else
    {
        uint64_t key;
        std::memcpy (&key, &angle, sizeof (key));
        // The top five bits of the product index the 32 entries, so the shift and the array size
        // must change together. Two angles that share an entry merely overwrite each other and are
        // worked out again.
        entry = &memo->entries[(size_t) ((((key >> 32) ^ key) * 0x9e3779b97f4a7c15ull) >> 59)];
        // The used flag is needed because angle 0.0, a voice at hard left, has all-zero bits and
        // would match the key of a blank entry.
        if (! entry->used || entry->key != key)
        {
            entry->key = key;
            entry->used = true;
            factors (*entry);
        }
    }
    v.panLeftTarget = entry->left;
    v.panRightTarget = entry->right;
    v.panPosition = p * w;
}

//==============================================================================
void FenkNoteHandler::restartVoiceState (FenkVoice& v, int poolIndex) noexcept
{
    // Filter 1 always starts clean; filter 2 only while it is in use, but
    // for its RESO channel states (every RESO channel starts clean). A voice
    // on which no note started yet is clean already.
    if (v.filterStatesUntouched)
    {
        // Only the first note on a voice takes this shortcut; clearing the flag makes later notes
        // reset the filters.
        v.filterStatesUntouched = false;
    }
    else
    {
        v.clearFilter1Channels();
        if (block.filter2Active)
        {
            v.resetFilters();
        }
        else
        {
            // Channels 2 and 3 belong to filter 2 and are reset even while it is off, since
            // callers rely on all four RESO channels being clean afterwards.
            v.resoChannels[2].reset();
            v.resoChannels[3].reset();
        }
    }
    v.clearHarmonicPeak();

    v.resetEffects();
    // Spread the per-voice CHORUS LFOs by the golden ratio of the pool index.
    v.fxChorus.setLfoPhase ((double) poolIndex * 0.618034);
    v.random.setSeed (random.nextInt64());
    v.bandDelay.markIdle();
}

// A voice that was still sounding skips the clear and is gated on from its present state.
// handleMonoNoteOn passes true because it has already cleared a silent voice itself.
void FenkNoteHandler::startEnvelopes (FenkVoice& v, bool wasActive) noexcept
{
    if (! wasActive)
    {
        v.ampEnv.clear();
        v.filterEnv.clear();
        v.filter2Env.clear();
    }
    v.ampEnv.gateOn();
    v.filterEnv.gateOn();
    v.filter2Env.gateOn();
}

void FenkNoteHandler::armReso (FenkVoice& v, bool clearChannels) noexcept
{
    for (auto& s : v.resoStrikes)
    {
        s.armed = true;
        // The strike seed is the voice's stamp, so the new stamp must be assigned before this
        // runs.
        s.seed = v.stamp;
    }
    if (clearChannels)
        for (auto& c : v.resoChannels)
            c.reset();
    v.resoCountdown = 0; // the first rendered sample sets the banks up
}

void FenkNoteHandler::handleNoteOn (int note, float velocity, int channel, int eventPosition) noexcept
{
    note = juce::jlimit (0, 127, note);
    channel = juce::jlimit (1, 16, channel);
    velocity = std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : 0.0f;

    // Refused before anything changes: such a note neither wakes the engine nor counts in the
    // statistics.
    if (! tuning.tuningAllowsNote (note, channel))
        return;

    if (engineIdle)
    {
        engineIdle = false;
        idleSampleCount = 0;
        hooks.requestForcedRegeneration();
        ++wakeCount;
    }

    alternateSign = -alternateSign;
    // The first note becomes its own predecessor, which gives an interval of 0.
    previousNote = lastNote < 0 ? note : lastNote;
    lastNote = note;
    noteOnTimes[(size_t) noteOnTimeWrite] = block.runningTime;
    // The times form a ring of eight: the write index wraps, while the fill count stops at eight.
    noteOnTimeWrite = (noteOnTimeWrite + 1) % (int) noteOnTimes.size();
    noteOnTimeFill = std::min (noteOnTimeFill + 1, (int) noteOnTimes.size());

    std::array<float, 5> playValues { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    bool playedByPlay = false;
    if (eventPosition >= 0)
    {
        // A separate array keeps the defaults intact if the lookup fails after writing some
        // values.
        std::array<float, 5> found {};
        if (hooks.findPlayNoteOn (eventPosition, note, channel, found))
        {
            playValues = found;
            playedByPlay = true;
        }
    }

    pool.playOn = block.playOn;

    // Branches off only here, so MONO notes also count in the statistics and wake the engine.
    if (block.glideMode == FenkNoteBlockState::glideMono)
    {
        handleMonoNoteOn (note, velocity, channel, playValues, playedByPlay);
        return;
    }

    const int n = pool.count();
    bool legato = false;
    // Checked before any voice is allocated; afterwards the new note's own held voices would make
    // every note look legato.
    for (int i = 0; i < n && ! legato; ++i)
        legato = pool[i].isActive() && pool[i].held && ! pool[i].killing;

    const int unison = block.unisonBypass ? 1 : juce::jlimit (1, maxUnison, block.unisonVoices);
    // A detune that is not a number would make every frequency one.
    const float detune = std::isfinite (block.unisonDetune) ? juce::jlimit (0.0f, 50.0f, block.unisonDetune) : 0.0f;

    const double f = tuning.tuneNoteToFrequency (note, channel);
    const float pitch = tuning.tunedNotePitch (note, f);

    // POLY glide starts from the nearest sounding note.
    double glideFrom = f;
    bool glide = false;
    if (block.glideMode == FenkNoteBlockState::glidePoly)
    {
        const FenkVoice* nearest = nullptr;
        for (int i = 0; i < n; ++i)
        {
            const auto& v = pool[i];
            // Voices being killed are no glide source. The strict comparison lets the lower pool
            // index win a tie.
            if (v.isActive() && ! v.killing
                && (nearest == nullptr || std::abs (v.note - note) < std::abs (nearest->note - note)))
                nearest = &v;
        }
        if (nearest != nullptr)
        {
            glideFrom = nearest->currentFrequency;
            glide = true;
        }
    }

    const int voiceIndex = pool.countSounding();
    // This bound, the voice count and the rank are taken once before the loop, so every unison
    // voice of the note gets the same values although the loop starts voices and draws stamps.
    const uint32_t stampBound = pool.noteCounter;
    const float rank = chordRankOf (note);
    // Dividing by the square root keeps the summed power steady: four voices each play at half the
    // velocity.
    const float gainPerVoice = velocity / std::sqrt ((float) unison);

    for (int j = 0; j < unison; ++j)
    {
        auto* vp = pool.allocateVoice (stampBound);
        // When no voice is available, the note goes on with the unison voices it already has.
        if (vp == nullptr)
            break;
        auto& v = *vp;
        // Read before the restart, because the envelopes and the modulation hook need to know
        // whether the voice was sounding.
        const bool wasActive = v.isActive();

        // Spreads the voices evenly over -1..1: five voices sit at -1, -0.5, 0, 0.5 and 1. A
        // single voice is centred, which avoids dividing by zero.
        const float position = unison == 1 ? 0.0f : 2.0f * (float) j / (float) (unison - 1) - 1.0f;
        const double ratio = std::exp2 ((double) position * detune / 1200.0);

        v.note = note;
        v.channel = channel;
        v.frequency = f;
        v.pitch = pitch;
        v.bendRatio = 1.0;
        v.detuneCents = v.detuneTarget = position * detune;
        v.unisonPosition = position;
        v.velocityGain = gainPerVoice;
        // Cleared before the gain and pan call below, which would otherwise add the offsets left
        // by the voice's previous note.
        v.widthOffset = v.blendOffset = 0.0f;

        updateVoiceGainPan (v);
        // The new note starts directly at its targets, not at the levels of the note that used
        // this voice before.
        v.gain = v.gainTarget;
        v.panLeft = v.panLeftTarget;
        v.panRight = v.panRightTarget;
        v.panOffset = v.panPosition;

        switch (block.unisonPhase)
        {
            case FenkNoteBlockState::phaseRandom: v.phase = random.nextDouble() * 2048.0; break;
            case FenkNoteBlockState::phaseFree:   v.phase = 0.0; break;
            // Spreads the start phases over half of the 2048-step cycle: four voices start at 0,
            // 256, 512 and 768.
            default:                              v.phase = (double) j / (double) unison * 1024.0; break;
        }
        v.fmPhase = v.fmHistory = v.fmHistoryPrevious = 0.0;
        v.airLowpass = 0.0f;

        // Start and target carry the same detune ratio, so the unison spread stays constant in
        // cents during a glide.
        hooks.setVoiceFrequencies (v, ratio * glideFrom, ratio * f, glide, sampleRate());

        v.stamp = pool.nextStamp();
        v.killing = false;
        v.killRemaining = v.killLength = 0;
        v.releaseVelocity = 0.0f;
        v.trackerDriven = false;

        restartVoiceState (v, pool.indexOf (v));
        v.resetModulationState();

        v.ampEnvParams = block.ampEnv;
        v.filterEnvParams = block.filterEnv;
        v.filter2EnvParams = block.filter2Env;
        v.envelopeCopies = {};
        startEnvelopes (v, wasActive);
        armReso (v, false); // restartVoiceState cleared the channels

        v.held = true;
        v.startTime = block.runningTime;
        v.age = 0;
        v.chordRank = { rank, rank };

        hooks.restartVoiceModulation (v, false, wasActive);

        v.playValues = playValues;
        v.playedByPlay = playedByPlay;
        hooks.latchNoteContexts (v, noteTime (note, velocity, voiceIndex));
    }

    hooks.restartGlobalModulation (legato);
}

//==============================================================================
void FenkNoteHandler::releaseEnvelopes (FenkVoice& v, float velocity) noexcept
{
    v.ampEnv.gateOff (AhdsrParams::sustainMode);
    v.filterEnv.gateOff (AhdsrParams::sustainMode);
    v.filter2Env.gateOff (AhdsrParams::sustainMode);
    v.held = false;
    v.releaseVelocity = std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : 0.0f;
    hooks.releaseVoiceModulation (v);
}

void FenkNoteHandler::releaseVoice (FenkVoice& v, float velocity) noexcept
{
    releaseEnvelopes (v, velocity);
}

void FenkNoteHandler::handleNoteOff (int note, float velocity, int channel, int source) noexcept
{
    if (block.glideMode == FenkNoteBlockState::glideMono)
    {
        handleMonoNoteOff (note, velocity, channel);
        return;
    }

    // Only MONO note-ons add to this list, but a key pressed there may be let go after the mode
    // changed; removing it here keeps a stale key from being picked up again.
    removeHeldNote (note);

    const int n = pool.count();
    auto isCandidate = [note] (const FenkVoice& v) noexcept
    {
        return v.note == note && v.isActive() && ! v.killing && ! v.trackerDriven;
    };

    // With PLAY notes kept apart, a note-off releases only voices of its own
    // kind; a PLAY note-off with no PLAY voice of the note releases nothing.
    bool restrictKind = false;
    const bool wantPlay = source == 1;
    if (source == 1 || source == 2)
    {
        for (int i = 0; i < n && ! restrictKind; ++i)
            restrictKind = isCandidate (pool[i]) && pool[i].playedByPlay == wantPlay;
        // A played note-off (source 2) that finds no voice of its own kind goes on without the
        // restriction and may release any voice of the note.
        if (! restrictKind && source == 1)
            return;
    }
    auto accept = [&] (const FenkVoice& v) noexcept
    {
        return isCandidate (v) && (! restrictKind || v.playedByPlay == wantPlay);
    };

    // Voices on the event's own channel come first; if none match, the release below ignores the
    // channel.
    if (block.mpeOn)
    {
        bool released = false;
        for (int i = 0; i < n; ++i)
            if (accept (pool[i]) && pool[i].channel == channel)
            {
                releaseVoice (pool[i], velocity);
                released = true;
            }
        if (released)
            return;
    }

    for (int i = 0; i < n; ++i)
        if (accept (pool[i]))
            releaseVoice (pool[i], velocity);
}

//==============================================================================
bool FenkNoteHandler::handleMpeChannelController (int channel, int controller, float value, int intValue) noexcept
{
    auto& m = mpeChannel (channel);
    intValue = juce::jlimit (0, 127, intValue);
    switch (controller)
    {
        case 101: m.rpnMsb = intValue; return true;
        case 100: m.rpnLsb = intValue; return true;
        case 6:
            // Data entry counts only while RPN 0, the pitch bend range, is selected, yet the
            // controller is reported as taken either way.
            if (m.rpnMsb == 0 && m.rpnLsb == 0)
                m.bendRange = (float) intValue;
            return true;
        case 38:
            // The fine part replaces any earlier fraction: a value of 64 turns a range of 48 into
            // 48.5. Controller 6 sets a whole number again, so the coarse value has to arrive
            // first.
            if (m.rpnMsb == 0 && m.rpnLsb == 0)
                m.bendRange = std::floor (m.bendRange) + (float) intValue / 128.0f;
            return true;
        case 74:
            m.slideTarget = std::isfinite (value) ? value : 0.0f;
            return true;
        default:
            return false;
    }
}

void FenkNoteHandler::updateBlockVoices() noexcept
{
    const bool mono = block.glideMode == FenkNoteBlockState::glideMono;
    const int n = pool.count();
    // Lives for one walk only, shared by the voices whose angles coincide.
    PanMemo memo;
    for (int i = 0; i < n; ++i)
    {
        auto& v = pool[i];
        if (! v.isActive())
            continue;
        // Channel 1 is no member channel, so its voices get a ratio of 1 here. On a member
        // channel, a bend of 0.5 with a range of 48 gives 24 semitones.
        if (block.mpeOn && v.channel != 1)
        {
            const auto& m = mpeChannel (v.channel);
            v.bendRatio = semitonesToRatio ((double) m.bend * m.bendRange);
        }
        else
        {
            v.bendRatio = 1.0;
        }
        if (! mono)
            updateVoiceGainPan (v, &memo);
    }
}

void FenkNoteHandler::allNotesOff() noexcept
{
    hooks.allNotesOffOutsideVoices();
    pool.silenceAllVoices();
    heldCount = 0;
    // Back to the starting values, so the next note-on flips the sign to +1 and counts as a first
    // note again.
    alternateSign = -1.0f;
    lastNote = previousNote = -1;
    noteOnTimes.fill (0.0);
    noteOnTimeWrite = noteOnTimeFill = 0;
}
