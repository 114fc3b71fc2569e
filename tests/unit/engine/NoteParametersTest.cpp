/*
 * Checks that FenkNoteParameters fills a note block state from the processor's parameters, first
 * at their defaults and then after changes, and that its glide coefficient limits the time. One
 * bind serves both reads, as each read picks up the values current at that moment.
 */
#include <gtest/gtest.h>
#include "engine/FenkNoteParameters.h"
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"

#include <cmath>

TEST (NoteParameters, BlockStateFollowsTheParameters)
{
    FenkAudioProcessor processor;
    FenkNoteParameters params;
    params.bind (processor.parameters);

    FenkNoteBlockState defaults;
    params.read (defaults, processor.curveBank, 48000.0);
    EXPECT_EQ (defaults.glideMode, FenkNoteBlockState::glideOff);
    EXPECT_EQ (defaults.unisonVoices, 1);
    EXPECT_FLOAT_EQ (defaults.unisonDetune, 15.0f);
    EXPECT_FLOAT_EQ (defaults.unisonWidth, 0.5f);
    EXPECT_FLOAT_EQ (defaults.unisonBlend, 1.0f);
    EXPECT_FALSE (defaults.playOn);
    // A one-pole step for 0.08 s: 3840 samples at 48 kHz, so about 0.00026 per sample.
    EXPECT_NEAR (defaults.glideCoefficient, 1.0 - std::exp (-1.0 / (0.08 * 48000.0)), 1e-6);

    fenktest::setPlain (processor, "glidemode", 2.0f);
    fenktest::setPlain (processor, "univoices", 7.0f);
    fenktest::setPlain (processor, "uniphase", 1.0f);
    fenktest::setPlain (processor, "unidetune", 40.0f);
    fenktest::setPlain (processor, "uniblend", 0.25f);
    fenktest::setPlain (processor, "play_on", 1.0f);
    FenkNoteBlockState b;
    params.read (b, processor.curveBank, 48000.0);
    EXPECT_EQ (b.glideMode, FenkNoteBlockState::glideMono);
    EXPECT_EQ (b.unisonVoices, 7);
    EXPECT_EQ (b.unisonPhase, FenkNoteBlockState::phaseRandom);
    EXPECT_NEAR (b.unisonDetune, 40.0f, 1e-3f);
    EXPECT_NEAR (b.unisonBlend, 0.25f, 1e-3f);
    EXPECT_TRUE (b.playOn);
}

TEST (NoteParameters, GlideCoefficientLimitsTheTime)
{
    const double fs = 44100.0;
    // Zero seconds counts as 1 ms, 44.1 samples, giving about 0.0224; 5 s is held at 2 s.
    EXPECT_DOUBLE_EQ (FenkNoteParameters::glideCoefficient (0.0, fs), 1.0 - std::exp (-1.0 / (0.001 * fs)));
    EXPECT_DOUBLE_EQ (FenkNoteParameters::glideCoefficient (5.0, fs), 1.0 - std::exp (-1.0 / (2.0 * fs)));
    // NaN compares false with both limits, so it needs its own check: it must act as 1 ms.
    EXPECT_DOUBLE_EQ (FenkNoteParameters::glideCoefficient (std::nan (""), fs),
                      FenkNoteParameters::glideCoefficient (0.001, fs));
}
