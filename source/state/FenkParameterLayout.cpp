// The 726 host parameters in the order hosts see them. The order is part of
// the plug-in's identity for hosts (automation lanes, generic editors): a new
// parameter is appended at the end, never inserted.
#include "processor/FenkAudioProcessor.h"
#include "state/FenkParamSpec.h"

namespace fenkparams
{
SpecList allParams()
{
    return join ({
        engineParams(),               // bright .. uniphase
        modSlotParams(),              // lfo1_rate .. lfo12_playsmooth
        filterEnvOutputParams(),      // filttype .. pitch
        fxRackParams(),               // fxSat_type .. fxRez_sccut, fxmix
        postCompEqParams(),           // postComp_depth .. postEq_out
        fxVoiceCopyParams(),          // fxSat_poly .. fxDelay_key
        filterSwitchParams(),         // filtslope, filtstages, filtshift
        fxSatOversamplingParams(),    // fxSat_os
        morphBlurParams(),            // morphblur
        playMainParams(),             // play_on .. play_source
        postImageLimitParams(),       // postImg_width .. postLim_tp
        filter2FmParams(),            // f2_filttype .. fm_mode
        playSlotTransposeParams(),    // play_switch .. play_transpose
        timeRangeParams(),            // aenvtimex .. lfo12_timex, gainpos
        playThruVoiceParams(),        // play_thruvoice
        resonatorSetParams(),         // filtreso_material .. f2_filtreso_mix
        modScaleRangeParams(),        // lfo1_p1x10 .. lfo12_p2x10
        resonatorGainParams(),        // filtreso_autogain .. f2_filtreso_gain
    });
}
} // namespace fenkparams

juce::AudioProcessorValueTreeState::ParameterLayout FenkAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
    for (const auto& spec : fenkparams::allParams())
        params.push_back (fenkparams::makeParameter (spec));
    return { params.begin(), params.end() };   // the layout moves the parameters out
}
