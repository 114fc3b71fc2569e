#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "state/FenkStateKeys.h"
#include "state/FenkModTargetTable.h"

TEST (ProcessorFx, EveryEffectParameterFeedsTheSnapshot)
{
    FenkAudioProcessor p;
    for (const auto& field : fenkfx::fxParamFields())
        EXPECT_NE (p.parameters.getRawParameterValue (field.id), nullptr) << field.id;

    fenktest::setPlain (p, "fxSat_drive", 0.8f);
    fenktest::setPlain (p, "fxRez_scvoices", 2.0f);
    fenktest::setPlain (p, "fxDelay_time", 1.25f);
    const auto snap = p.snapshotFxParams();
    EXPECT_NEAR (snap.sat.drive, 0.8f, 1.0e-3f);
    EXPECT_EQ (snap.rez.scVoices, 3);
    EXPECT_NEAR (snap.delay.time, 1.25f, 1.0e-2f);
}

TEST (ProcessorFx, StateKeysReachTheRackAndFollowUndo)
{
    FenkAudioProcessor p;
    EXPECT_EQ (p.fxRackState.bypassMask(), 127u);
    EXPECT_EQ (p.fxRackState.orderWord(), 1455496u);

    p.undoManager.beginNewTransaction();
    p.setFxBypass (fenkfx::typeDelay, false, &p.undoManager);
    p.setFxOrder ({ 3, 1, 6, 0, 2, 4, 5 }, &p.undoManager);
    p.applyFxRackState();
    EXPECT_FALSE (p.fxRack.isBypassed (fenkfx::typeDelay));
    EXPECT_EQ (p.fxRack.orderSlot (0), 3);

    p.undoManager.undo();
    p.applyFxRackState();
    EXPECT_TRUE (p.fxRack.isBypassed (fenkfx::typeDelay));
    EXPECT_EQ (p.fxRack.orderSlot (0), 0);

    // A host edit of one key is followed, keeping the running order when invalid.
    p.parameters.state.setProperty (fxOrderSlotKey (0), 9, nullptr);
    EXPECT_EQ (p.fxRackState.orderWord(), 1455496u);
    p.parameters.state.setProperty ("fxMasterBypass", true, nullptr);
    p.applyFxRackState();
    EXPECT_TRUE (p.fxMasterBypassed);
}

TEST (ProcessorFx, PrepareCopiesTheRackState)
{
    FenkAudioProcessor p;
    p.setFxBypass (fenkfx::typeSaturate, false, nullptr);
    p.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (p.fxRack.isBypassed (fenkfx::typeSaturate));
    EXPECT_EQ (p.fxRack.bypassFadePosition (fenkfx::typeSaturate), 1.0f); // active at prepare: no fade
}

// The effect rows repeat, for the audio thread, what the parameter layout and
// the modulation target table say of each field: every modulated row must
// name its parameter's own target and clamp to its parameter's own range, and
// a row marked unmodulated must not be a target (a route to it would be
// silently dropped).
TEST (ProcessorFx, EveryFieldRowAgreesWithTheParameterAndTargetTables)
{
    FenkAudioProcessor p;
    for (const auto& field : fenkfx::fxParamFields())
    {
        SCOPED_TRACE (field.id);
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.parameters.getParameter (field.id));
        ASSERT_NE (parameter, nullptr);
        const int target = modTargetIndexOf (field.id);
        if (field.modTarget < 0)
        {
            EXPECT_LT (target, 0) << "a modulation target whose row is marked unmodulated";
            continue;
        }
        EXPECT_EQ (field.modTarget, target);
        EXPECT_EQ (field.kind, fenkfx::FxParamField::Kind::real);
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (field.modMin, range.start);
        EXPECT_EQ (field.modMax, range.end);
    }
}
